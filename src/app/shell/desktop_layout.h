#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class AppRouter;
class ShellEnvironment;
class ShellPanel;
class WorkspaceRail;
class QHBoxLayout;

// The wide layout: the main rail (logo, the three top-level places, settings and the avatar),
// the workspace rail, and the routed content.
class DesktopLayout final : public QWidget {
    Q_OBJECT

public:
    DesktopLayout(QWidget* child, const QColor& accentColor, const QColor& textColor, int navIndex,
                  AppRouter* router, ShellEnvironment& env, QWidget* parent = nullptr);

    static constexpr int railWidth = 64;

    void setState(const QColor& accentColor, const QColor& textColor, int navIndex);
    // Gives the content back to the caller before the layout goes.
    QWidget* takeChild();

private:
    void refresh();
    void nameControls();
    void openAvatarMenu(QWidget* anchor);
    // A rail switch: through the navigator, so pages opened on top close too.
    void goTo(const QString& location);

    QWidget* _child;
    QColor _accent;
    QColor _text;
    int _navIndex;
    QPointer<AppRouter> _router;
    ShellEnvironment& _env;
    ShellPanel* _mainRail;
    WorkspaceRail* _workspaceRail;
    ShellPanel* _content;
    QList<QWidget*> _railButtons;
    QWidget* _avatar;
};
