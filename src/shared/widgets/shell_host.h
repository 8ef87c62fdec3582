#pragma once

class QColor;
class QWidget;

// What a page may ask of the shell it is shown in. The shell sits above the features, so pages
// reach it only through this; the shell fills it in.
class ShellHost {
public:
    // From this window width on the shell shows its rail; below it, the floating navigation.
    static constexpr int wideFrom = 768;
    // The floating navigation's pill and its gap to the window's foot; a page that lists up to
    // the foot keeps its last rows clear of it.
    static constexpr int bottomNavHeight = 64;
    static constexpr int bottomNavMargin = 16;

    virtual ~ShellHost() = default;

    // The shell `widget` is shown in, or nullptr.
    static ShellHost* of(const QWidget* widget);

    // Lays the floating navigation over `over` with the item `navIndex` selected, in the given
    // colours. `current` is one this gave earlier (or nullptr); it is updated rather than
    // replaced. Returns the navigation, which `over` owns.
    virtual QWidget* placeBottomNav(QWidget* current, int navIndex, const QColor& accentColor,
                                    const QColor& activeColor, const QColor& textColor, QWidget* over) = 0;
};
