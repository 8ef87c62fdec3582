#pragma once

#include <QObject>
#include <QRect>

class QMenu;

// Keeps every pop-up menu opened from a control inside that control's window (and its screen):
// a "⋮" at a window's right edge opens its menu leftwards instead of past the edge. Submenus keep
// the toolkit's own placement beside their menu.
class MenuPlacement final : public QObject {
    Q_OBJECT

public:
    // Once per application; later calls do nothing.
    static void install();
    // The menu's place moved just far enough to lie inside `bounds` (its top left corner kept
    // inside when it is larger).
    static QRect keptInside(const QRect& menu, const QRect& bounds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MenuPlacement(QObject* parent);
};
