#pragma once

#include "core/router/navigation_rules.h"
#include "shared/widgets/shell_host.h"

#include <QPointer>
#include <QWidget>

class AppRouter;
class DesktopLayout;
class MobileLayout;
class ShellEnvironment;
class QVBoxLayout;

// The frame around every page of the shell: the title bar on top and, below it, the suspension
// notice for a banned user, else the wide layout from 768 pixels on, else the narrow one.
class MainShell final : public QWidget, public ShellHost {
    Q_OBJECT

public:
    enum class Mode { Banned, Desktop, Mobile };
    static constexpr int wideFrom = ShellHost::wideFrom;

    MainShell(QWidget* child, AppRouter* router, ShellEnvironment& env, QWidget* parent = nullptr);
    ~MainShell() override;

    Mode mode() const { return _mode; }
    QWidget* titleBar() const { return _titleBar; }
    QWidget* body() const { return _body; }
    QWidget* syncStatus() const { return _syncStatus; }

    QWidget* placeBottomNav(QWidget* current, int navIndex, const QColor& accentColor,
                            const QColor& activeColor, const QColor& textColor, QWidget* over) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    Mode modeFor(bool banned) const;
    void replaceTitleBar(const NavigationRules::ShellColors& colors);
    void replaceBody(Mode mode, const NavigationRules::ShellColors& colors, int navIndex);
    QWidget* takeChildBack();

    QWidget* _child;
    QPointer<AppRouter> _router;
    ShellEnvironment& _env;
    QVBoxLayout* _column;
    QWidget* _titleBar = nullptr;
    QWidget* _body = nullptr;
    QWidget* _syncStatus = nullptr;
    Mode _mode = Mode::Desktop;
    bool _built = false;
    NavigationRules::ShellColors _colors;
};
