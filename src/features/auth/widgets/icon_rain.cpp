#include "features/auth/widgets/icon_rain.h"

#include "core/managers/icon_style_manager.h"
#include "core/providers/theme_provider.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"

#include <QEasingCurve>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
const QString kIconFolder = QStringLiteral("assets/icons/ui-multi/");
const QString kIconStyle = QStringLiteral("icon_rain");
} // namespace

double FallingIcon::progressAt(qint64 nowMs) const {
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
    m_frames->setTimerType(Qt::CoarseTimer);
    connect(m_frames, &QTimer::timeout, this, &IconRain::tick);
    connect(registry.read(currentPaletteHexProvider), &HolderBase::changed, this, &IconRain::paletteChanged);
}

IconRain::~IconRain() {
    m_frames->stop();
}

bool IconRain::isAnimating() const {
    return m_frames->isActive();
}

double IconRain::opacityAt(double animationValue) {
    return std::clamp(1.0 - animationValue, 0.0, 1.0);
}

double IconRain::entryOpacity(int top, int iconSize) {
    if (iconSize <= 0)
        return 1.0;
    return std::clamp(double(top + iconSize) / double(2 * iconSize), 0.0, 1.0);
}

QRect IconRain::iconRect(const FallingIcon& icon, qint64 nowMs) const {
    const double t = animationValue(icon.progressAt(nowMs));
    const double half = m_iconSize / 2.0;
    const int left = int(std::lround(icon.fraction * width() - half));
    const int top = int(std::lround((height() + m_iconSize) * t - m_iconSize));
    return QRect(left, top, m_iconSize, m_iconSize);
}

QRegion IconRain::occupied(qint64 nowMs) const {
    QRegion region;
    for (const FallingIcon& icon : m_falling)
        region += iconRect(icon, nowMs);
    return region;
}

void IconRain::requestPicture(const QString& assetPath) {
    if (m_pictures.contains(assetPath) || m_loading.contains(assetPath))
        return;
    m_loading.insert(assetPath);
    spawn(loadPicture(assetPath, m_registry.read(currentPaletteHexProvider)->state()),
          QStringLiteral("IconRain.loadPicture"));
}

QCoro::Task<> IconRain::loadPicture(QString assetPath, PaletteHex hex) {
    QPointer<IconRain> self(this);
    const int version = m_paletteVersion;
    IconStyleManager* manager = m_registry.read(iconStyleManagerProvider);
    const std::optional<QString> svg =
        co_await manager->getColoredSvg(assetPath, hex, std::nullopt, kIconStyle);
    if (!self || version != m_paletteVersion)
        co_return;
    m_loading.remove(assetPath);
    if (!svg)
        co_return;
    QSvgRenderer renderer(svg->toUtf8());
    const qreal dpr = devicePixelRatioF();
    QPixmap picture(QSize(m_iconSize, m_iconSize) * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, m_iconSize, m_iconSize));
    }
    m_pictures.insert(assetPath, picture);
    update(occupied(Clock::current().nowMs()));
}

void IconRain::paletteChanged() {
    // Pictures are drawn in the palette's colours: draw them again.
    ++m_paletteVersion;
    m_pictures.clear();
    m_loading.clear();
    for (const FallingIcon& icon : std::as_const(m_falling))
        requestPicture(icon.assetPath);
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
    m_drawn = QRegion();
    update();
}

void IconRain::paintEvent(QPaintEvent* event) {
    const qint64 now = Clock::current().nowMs();
    QPainter painter(this);
    painter.setClipRegion(event->region());
    QRegion drawn;
    // Older icons first, so a newer icon passes in front.
    for (const FallingIcon& icon : std::as_const(m_falling)) {
        const QRect where = iconRect(icon, now);
        drawn += where;
        const auto picture = m_pictures.constFind(icon.assetPath);
        if (picture == m_pictures.cend() || !event->region().intersects(where))
            continue;
        painter.setOpacity(std::min(opacityAt(animationValue(icon.progressAt(now))),
                                    entryOpacity(where.top(), m_iconSize)));
        painter.drawPixmap(where.topLeft(), *picture);
    }
    m_drawn = drawn;
}

void IconRain::tick() {
    const qint64 now = Clock::current().nowMs();
    for (int i = int(m_falling.size()) - 1; i >= 0; --i) {
        if (m_falling.at(i).completedAt(now))
            removeIcon(i);
    }
    // Only where the icons were and where they are now.
    update(m_drawn + occupied(now));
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
    FallingIcon icon;
    const QString name = m_icons.isEmpty() ? QString() : m_icons.at(m_random.bounded(int(m_icons.size())));
    icon.assetPath = kIconFolder + name + QStringLiteral(".svg");
    icon.fraction = 0.05 + 0.9 * m_random.generateDouble();
    const int n = int(m_random.bounded(3000));
    icon.durationMs = int(std::lround((7000 + n) / m_speed));
    icon.startMs = nowMs;
    m_falling.append(icon);
    requestPicture(icon.assetPath);
    update(iconRect(icon, nowMs));
}

void IconRain::removeIcon(int index) {
    m_falling.removeAt(index);
}
