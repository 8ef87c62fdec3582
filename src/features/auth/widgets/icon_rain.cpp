#include "features/auth/widgets/icon_rain.h"

#include "core/utils/clock.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
const QString kIconFolder = QStringLiteral("assets/icons/ui-multi/");
const QString kIconStyle = QStringLiteral("icon_rain");
constexpr int kFrameMs = 16;
} // namespace

double _FallingIcon::progressAt(qint64 nowMs) const {
    if (durationMs <= 0)
        return 1.0;
    return std::clamp(double(nowMs - startMs) / double(durationMs), 0.0, 1.0);
}

IconRain::IconRain(Registry& registry, int iconSize, double speed, QStringList icons, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_iconSize(iconSize)
    , m_speed(speed)
    , m_icons(std::move(icons))
    , m_random(QRandomGenerator::securelySeeded())
    , m_frames(new QTimer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frames->setInterval(kFrameMs);
    connect(m_frames, &QTimer::timeout, this, &IconRain::tick);
}

IconRain::~IconRain() {
    m_frames->stop();
    while (!m_falling.isEmpty())
        removeIcon(int(m_falling.size()) - 1);
}

QStringList IconRain::defaultIcons() {
    return {
        QStringLiteral("icon-calendar"),     QStringLiteral("icon-timer"),   QStringLiteral("icon-goal"),
        QStringLiteral("icon-note"),         QStringLiteral("icon-summary"), QStringLiteral("icon-timeline"),
        QStringLiteral("icon-timing"),       QStringLiteral("icon-lock"),    QStringLiteral("icon-profile"),
        QStringLiteral("icon-color-pallet"), QStringLiteral("icon-setting"), QStringLiteral("icon-home")};
}

double IconRain::animationValue(double progress) {
    // The standard "ease-in" cubic: slow at the top, quicker as it falls.
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(1.0, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return -0.1 + 1.2 * curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

void IconRain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const qint64 now = Clock::current().nowMs();
    if (!m_started) {
        m_started = true;
        _spawnIcon(now);
        m_nextSpawnMs = now + kSpawnEveryMs;
    } else if (now > m_nextSpawnMs) {
        // Back on screen after being covered: the loop goes on from here, without a burst.
        m_nextSpawnMs = now;
    }
    m_frames->start();
}

void IconRain::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Covered by another page: nothing to draw until it shows again.
    m_frames->stop();
}

void IconRain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const qint64 now = Clock::current().nowMs();
    for (const _FallingIcon& icon : std::as_const(m_falling))
        place(icon, now);
}

void IconRain::tick() {
    const qint64 now = Clock::current().nowMs();
    for (int i = int(m_falling.size()) - 1; i >= 0; --i) {
        if (m_falling.at(i).completedAt(now))
            removeIcon(i);
    }
    for (const _FallingIcon& icon : std::as_const(m_falling))
        place(icon, now);
    if (m_started && isVisible()) {
        // One icon per period even when a slow frame skipped a beat.
        while (now >= m_nextSpawnMs) {
            _spawnIcon(now);
            m_nextSpawnMs += kSpawnEveryMs;
        }
    }
}

void IconRain::_spawnIcon(qint64 nowMs) {
    if (m_falling.size() > 8) {
        for (int i = int(m_falling.size()) - 1; i >= 0; --i) {
            if (m_falling.at(i).completedAt(nowMs))
                removeIcon(i);
        }
    }
    _FallingIcon icon;
    const QString name = m_icons.isEmpty() ? QString() : m_icons.at(m_random.bounded(int(m_icons.size())));
    icon.assetPath = kIconFolder + name + QStringLiteral(".svg");
    icon.fraction = 0.05 + 0.9 * m_random.generateDouble();
    const int n = int(m_random.bounded(3000));
    icon.durationMs = int(std::lround((7000 + n) / m_speed));
    icon.startMs = nowMs;
    auto* view =
        new ThemedSvgIcon(m_registry, icon.assetPath, qreal(m_iconSize), std::nullopt, kIconStyle, this);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->setFixedSize(m_iconSize, m_iconSize);
    view->setGraphicsEffect(new QGraphicsOpacityEffect(view));
    icon.view = view;
    m_falling.append(icon);
    place(icon, nowMs);
    // Newer icons pass in front of older ones.
    view->raise();
    view->show();
}

void IconRain::removeIcon(int index) {
    const _FallingIcon icon = m_falling.takeAt(index);
    delete icon.view.data();
}

void IconRain::place(const _FallingIcon& icon, qint64 nowMs) {
    if (!icon.view)
        return;
    const double t = animationValue(icon.progressAt(nowMs));
    const double half = m_iconSize / 2.0;
    const int left = int(std::lround(icon.fraction * width() - half));
    const int top = int(std::lround((height() + m_iconSize) * t - m_iconSize));
    icon.view->move(left, top);
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(icon.view->graphicsEffect()))
        effect->setOpacity(std::clamp(1.0 - t, 0.0, 1.0));
}
