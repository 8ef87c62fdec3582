/*
 * Drives the falling icons from a coarse timer: tick() drops finished icons, asks for a repaint of
 * the old and new places and starts the icons that are due, and paintEvent() works out the
 * positions from the clock again. Pictures come by a separate path: _spawnIcon() and
 * paletteChanged() call requestPicture(), whose coroutine fills _pictures later, and an icon falls
 * undrawn until its picture is there. _drawn links one frame to the next: painting records where
 * the icons stood, and the following tick() has those places repainted. The timer is started by
 * showEvent() and stopped by hideEvent().
 */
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

// A duration of zero or less counts as finished at once, which also avoids a division by zero.
// With a start at 1000 and a duration of 20000, the moment 6000 gives 0.25; a moment before the
// start gives 0.
double FallingIcon::progressAt(qint64 nowMs) const {
    if (durationMs <= 0)
        return 1.0;
    return std::clamp(double(nowMs - startMs) / double(durationMs), 0.0, 1.0);
}

IconRain::IconRain(Registry& registry, int iconSize, double speed, QStringList icons, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _iconSize(iconSize)
    , _speed(speed)
    , _icons(std::move(icons))
    , _random(QRandomGenerator::securelySeeded())
    , _frames(new QTimer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _frames->setInterval(kFrameMs);
    _frames->setTimerType(Qt::CoarseTimer);
    connect(_frames, &QTimer::timeout, this, &IconRain::tick);
    connect(registry.read(currentPaletteHexProvider), &HolderBase::changed, this, &IconRain::paletteChanged);
}

IconRain::~IconRain() {
    _frames->stop();
}

bool IconRain::isAnimating() const {
    return _frames->isActive();
}

double IconRain::opacityAt(double animationValue) {
    return std::clamp(1.0 - animationValue, 0.0, 1.0);
}

// For a 36-pixel icon, top -36 gives 0, top 0 gives 36 / 72 = 0.5 and top 36 gives 1.
double IconRain::entryOpacity(int top, int iconSize) {
    if (iconSize <= 0)
        return 1.0;
    return std::clamp(double(top + iconSize) / double(2 * iconSize), 0.0, 1.0);
}

// The range of t makes a fall begin and end out of sight. At height 600 and icon size 36, the
// first value, -0.1, gives 636 * -0.1 - 36, about -100, and the last, 1.1, gives about 664.
QRect IconRain::iconRect(const FallingIcon& icon, qint64 nowMs) const {
    const double t = animationValue(icon.progressAt(nowMs));
    const double half = _iconSize / 2.0;
    const int left = int(std::lround(icon.fraction * width() - half));
    const int top = int(std::lround((height() + _iconSize) * t - _iconSize));
    return QRect(left, top, _iconSize, _iconSize);
}

QRegion IconRain::occupied(qint64 nowMs) const {
    QRegion region;
    for (const FallingIcon& icon : _falling)
        region += iconRect(icon, nowMs);
    return region;
}

void IconRain::requestPicture(const QString& assetPath) {
    if (_pictures.contains(assetPath) || _loading.contains(assetPath))
        return;
    _loading.insert(assetPath);
    spawn(loadPicture(assetPath, _registry.read(currentPaletteHexProvider)->state()),
          QStringLiteral("IconRain.loadPicture"));
}

QCoro::Task<> IconRain::loadPicture(QString assetPath, PaletteHex hex) {
    QPointer<IconRain> self(this);
    const int version = _paletteVersion;
    IconStyleManager* manager = _registry.read(iconStyleManagerProvider);
    const std::optional<QString> svg =
        co_await manager->getColoredSvg(assetPath, hex, std::nullopt, kIconStyle);
    // The widget may be gone after the wait, so self is tested before a member is read. A load
    // begun under an older palette leaves _loading alone: paletteChanged() has emptied it, and an
    // entry found there now belongs to a newer load.
    if (!self || version != _paletteVersion)
        co_return;
    _loading.remove(assetPath);
    // The asset is now neither ready nor loading, so the next icon that uses it asks again.
    if (!svg)
        co_return;
    QSvgRenderer renderer(svg->toUtf8());
    const qreal dpr = devicePixelRatioF();
    // At a device pixel ratio of 2, a 36-pixel icon gets a 72 by 72 pixmap while the painter still
    // works in 36 logical units.
    QPixmap picture(QSize(_iconSize, _iconSize) * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, _iconSize, _iconSize));
    }
    _pictures.insert(assetPath, picture);
    update(occupied(Clock::current().nowMs()));
}

void IconRain::paletteChanged() {
    // Pictures are drawn in the palette's colours: draw them again.
    ++_paletteVersion;
    // _loading is cleared as well, or requestPicture() would skip an asset whose older load is
    // still waiting and will drop its result.
    _pictures.clear();
    _loading.clear();
    for (const FallingIcon& icon : std::as_const(_falling))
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
    if (!_started) {
        _started = true;
        _spawnIcon(now);
        _nextSpawnMs = now + kSpawnEveryMs;
    } else if (now > _nextSpawnMs) {
        // Back on screen after being covered: the loop goes on from here, without a burst.
        _nextSpawnMs = now;
    }
    _frames->start();
}

void IconRain::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Covered by another page: nothing to draw until it shows again.
    _frames->stop();
}

// Icon positions depend on the width and height, so the recorded region no longer fits and the
// whole widget is repainted.
void IconRain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _drawn = QRegion();
    update();
}

void IconRain::paintEvent(QPaintEvent* event) {
    const qint64 now = Clock::current().nowMs();
    QPainter painter(this);
    painter.setClipRegion(event->region());
    QRegion drawn;
    // Older icons first, so a newer icon passes in front.
    for (const FallingIcon& icon : std::as_const(_falling)) {
        const QRect where = iconRect(icon, now);
        // Recorded before the skip below, so _drawn covers all the icons and not just those
        // painted this time.
        drawn += where;
        const auto picture = _pictures.constFind(icon.assetPath);
        if (picture == _pictures.cend() || !event->region().intersects(where))
            continue;
        painter.setOpacity(
            std::min(opacityAt(animationValue(icon.progressAt(now))), entryOpacity(where.top(), _iconSize)));
        painter.drawPixmap(where.topLeft(), *picture);
    }
    _drawn = drawn;
}

void IconRain::tick() {
    const qint64 now = Clock::current().nowMs();
    // Runs backwards because removing an entry shifts the later ones down.
    for (int i = int(_falling.size()) - 1; i >= 0; --i) {
        if (_falling.at(i).completedAt(now))
            removeIcon(i);
    }
    // Only where the icons were and where they are now.
    update(_drawn + occupied(now));
    if (_started && isVisible()) {
        // One icon per period even when a slow frame skipped a beat.
        while (now >= _nextSpawnMs) {
            // If a start was due at 3750 and this frame comes at 7600, two icons start now and the
            // next is due at 11250.
            _spawnIcon(now);
            _nextSpawnMs += kSpawnEveryMs;
        }
    }
}

void IconRain::_spawnIcon(qint64 nowMs) {
    if (_falling.size() > 8) {
        for (int i = int(_falling.size()) - 1; i >= 0; --i) {
            if (_falling.at(i).completedAt(nowMs))
                removeIcon(i);
        }
    }
    FallingIcon icon;
    const QString name = _icons.isEmpty() ? QString() : _icons.at(_random.bounded(int(_icons.size())));
    icon.assetPath = kIconFolder + name + QStringLiteral(".svg");
    icon.fraction = 0.05 + 0.9 * _random.generateDouble();
    const int n = int(_random.bounded(3000));
    // At speed 0.4 a fall lasts from 7000 / 0.4 = 17500 ms to just under 25000 ms.
    icon.durationMs = int(std::lround((7000 + n) / _speed));
    icon.startMs = nowMs;
    _falling.append(icon);
    requestPicture(icon.assetPath);
    update(iconRect(icon, nowMs));
}

void IconRain::removeIcon(int index) {
    _falling.removeAt(index);
}
