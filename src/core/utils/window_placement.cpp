/*
 * Turns a window's place into one line of text and back, and fits rectangles onto screens. Text
 * that does not parse gives no placement, and place() then falls back to a centred window. Both
 * place() and keptOnScreen() go through fitInto(), which shrinks first and moves second.
 */
#include "core/utils/window_placement.h"

#include <QStringList>
#include <algorithm>

QString WindowPlacement::toText() const {
    return QStringLiteral("%1,%2,%3,%4,%5")
        .arg(normal.x())
        .arg(normal.y())
        .arg(normal.width())
        .arg(normal.height())
        .arg(maximized ? 1 : 0);
}

std::optional<WindowPlacement> WindowPlacement::fromText(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 5)
        return std::nullopt;
    int values[5];
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Only the size must be positive: x and y may be negative, as on a screen to the left of the
    // primary one.
    if (values[2] <= 0 || values[3] <= 0 || (values[4] != 0 && values[4] != 1))
        return std::nullopt;
    return WindowPlacement{QRect(values[0], values[1], values[2], values[3]), values[4] == 1};
}

namespace WindowPlacementRules {

QSize minimumOn(const QRect& available, QSize wanted) {
    if (available.isEmpty())
        return wanted;
    return wanted.boundedTo(available.size());
}

namespace {
QRect fitInto(QRect rect, const QRect& screen, QSize minimum) {
    // The minimum is cut to the screen first, so expanding to it cannot make the rectangle larger
    // than the screen and the clamps below keep valid bounds.
    const QSize floor = minimumOn(screen, minimum);
    rect.setSize(rect.size().boundedTo(screen.size()).expandedTo(floor));
    // right() is the last pixel inside, hence the + 1: on a screen from 0 to 1919 a window 800
    // wide may start at 1120 at most.
    rect.moveLeft(std::clamp(rect.left(), screen.left(), screen.right() - rect.width() + 1));
    rect.moveTop(std::clamp(rect.top(), screen.top(), screen.bottom() - rect.height() + 1));
    return rect;
}
} // namespace

QRect place(const std::optional<QRect>& saved, const QList<QRect>& screens, QSize preferred, QSize minimum) {
    if (screens.isEmpty())
        return QRect(QPoint(0, 0), saved ? saved->size() : preferred);
    if (saved && saved->isValid()) {
        // The title bar is where the window is taken by the mouse: its middle must be on a screen.
        const QPoint grip(saved->center().x(), saved->top() + 16);
        // The first screen holding the grip wins. If none does, the saved size is dropped along
        // with the saved place.
        for (const QRect& screen : screens) {
            if (screen.contains(grip))
                return fitInto(*saved, screen, minimum);
        }
    }
    const QRect& primary = screens.first();
    QRect centred(QPoint(0, 0), preferred);
    // The size is settled before centring, since shrinking keeps the top left corner and would
    // leave the window off centre.
    centred = fitInto(centred, primary, minimum);
    centred.moveCenter(primary.center());
    return fitInto(centred, primary, minimum);
}

QRect keptOnScreen(const QRect& rect, const QRect& screen) {
    // A default QSize is -1 by -1, so it sets no lower limit on the size.
    return screen.isEmpty() ? rect : fitInto(rect, screen, QSize());
}

} // namespace WindowPlacementRules
