#include "core/platform/ui/qt_audio_loop.h"

#include <QSoundEffect>
#include <QUrl>

QtAudioLoop::QtAudioLoop(QObject* parent)
    : AudioLoop(parent) {
}

QtAudioLoop::~QtAudioLoop() {
    if (m_effect)
        m_effect->stop();
}

void QtAudioLoop::play(const QString& path) {
    // A new player per sound: a failure of the previous one must not reach the next.
    if (m_effect) {
        m_effect->disconnect(this);
        m_effect->stop();
        m_effect->deleteLater();
    }
    m_effect = new QSoundEffect(this);
    QSoundEffect* effect = m_effect;
    connect(effect, &QSoundEffect::statusChanged, this, [this, effect] {
        if (effect->status() == QSoundEffect::Error) {
            effect->disconnect(this);
            Q_EMIT failed();
        }
    });
    effect->setLoopCount(QSoundEffect::Infinite);
    effect->setSource(QUrl::fromLocalFile(path));
    effect->play();
}

void QtAudioLoop::stop() {
    if (m_effect)
        m_effect->stop();
}
