#include "core/platform/ui/qt_audio_loop.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QDebug>
#include <QDir>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

QtAudioLoop::QtAudioLoop(QObject* parent)
    : AudioLoop(parent) {
    // Also here for processes that never ran main(), such as tests: the back end is chosen when
    // the first player is made, and the GStreamer one can crash where GStreamer is incomplete.
    SystemAudio::selectFfmpegBackend();
}

QtAudioLoop::~QtAudioLoop() {
    if (_player)
        _player->stop();
}

void QtAudioLoop::play(const QString& path) {
    // A new player per sound: a failure of the previous one must not reach the next.
    if (_player) {
        _player->disconnect(this);
        _player->stop();
        _player->deleteLater();
        if (_output)
            _output->deleteLater();
    }
    _player = new QMediaPlayer(this);
    // Without an output device the FFmpeg back end of Qt 6.4 writes to a sink that never
    // opened and crashes; the page then rings without sound.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        qWarning() << "No audio output device: the alarm rings without sound";
        _output = nullptr;
    } else {
        _output = new QAudioOutput(device, this);
        _player->setAudioOutput(_output);
    }
    QMediaPlayer* player = _player;
    const auto fail = [this, player, path](const QString& why) {
        player->disconnect(this);
        qWarning().noquote()
            << QStringLiteral("Alarm sound %1 cannot be played: %2").arg(QDir::toNativeSeparators(path), why);
        Q_EMIT failed();
    };
    connect(player, &QMediaPlayer::errorOccurred, this,
            [fail](QMediaPlayer::Error, const QString& message) { fail(message); });
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [fail](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia)
            fail(QStringLiteral("the file is not a sound the player can decode"));
    });
    player->setLoops(QMediaPlayer::Infinite);
    player->setSource(QUrl::fromLocalFile(path));
    player->play();
}

void QtAudioLoop::stop() {
    if (_player)
        _player->stop();
}

qint64 QtAudioLoop::duration() const {
    return _player ? _player->duration() : 0;
}
