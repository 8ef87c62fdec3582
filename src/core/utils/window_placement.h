#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

// Where the main window opens and how its place is remembered. All sizes are in the screen's
// logical pixels (what the toolkit measures after the system's scale factor), so a scale factor
// of 2 simply makes the available areas half as large.
struct WindowPlacement {
    QRect normal; // the frame's place and size while not maximised
    bool maximized = false;

    // "x,y,width,height,maximised(0|1)"; nullopt for anything else (the default place applies).
    QString toText() const;
    static std::optional<WindowPlacement> fromText(const QString& text);
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

namespace WindowPlacementRules {
// The smallest the window may become on a screen whose available area is `available`: the
// wanted minimum, but never more than the screen can show.
QSize minimumOn(const QRect& available, QSize wanted);

// The rectangle to open at. A saved rectangle keeps its place when its title bar's middle lies
// on one of the screens, shrunk to fit that screen and moved inside it; otherwise (no saved
// place, a screen that is gone, a saved size larger than every screen) the window opens at
// `preferred` size, shrunk to fit, centred on the first (primary) screen. Every edge of the
// result lies on one screen, so the window buttons are always reachable. `screens` are the
// screens' available areas, primary first; without any, `preferred` at the origin.
QRect place(const std::optional<QRect>& saved, const QList<QRect>& screens, QSize preferred, QSize minimum);
// A dialog's or sheet's rectangle kept on the screen's available area `screen`: shrunk to fit it
// and moved inside it. An empty screen leaves it as it is.
QRect keptOnScreen(const QRect& rect, const QRect& screen);
} // namespace WindowPlacementRules
