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

    Mode mode() const { return m_mode; }
    QWidget* titleBar() const { return m_titleBar; }
    QWidget* body() const { return m_body; }
    QWidget* syncStatus() const { return m_syncStatus; }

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

    QWidget* m_child;
    QPointer<AppRouter> m_router;
    ShellEnvironment& m_env;
    QVBoxLayout* m_column;
    QWidget* m_titleBar = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_syncStatus = nullptr;
    Mode m_mode = Mode::Desktop;
    bool m_built = false;
    NavigationRules::ShellColors m_colors;
};
