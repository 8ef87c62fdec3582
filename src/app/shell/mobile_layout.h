#pragma once

#include "app/shell/floating_bottom_nav.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class AppRouter;
class ShellEnvironment;

// The narrow layout: the routed content fills the area; on the four top-level locations the
// floating bottom navigation lies over it.
class MobileLayout final : public QWidget {
    Q_OBJECT

public:
    MobileLayout(QWidget* child, int navIndex, const QColor& accentColor, const QColor& activeColor,
                 const QColor& textColor, AppRouter* router, ShellEnvironment& env,
                 QWidget* parent = nullptr);

    void setState(int navIndex, const QColor& accentColor, const QColor& activeColor,
                  const QColor& textColor);
    QWidget* takeChild();
    // The bottom navigation while it is shown, else nullptr.
    FloatingBottomNav* bottomNav() const { return _nav; }

private:
    void refresh();

    QWidget* _child;
    int _navIndex;
    QColor _accent;
    QColor _active;
    QColor _text;
    QPointer<AppRouter> _router;
    ShellEnvironment& _env;
    QPointer<FloatingBottomNav> _nav;
};
