#pragma once

#include "app/shell/shell_environment.h"
#include "core/providers/state_holder.h"

#include <QHash>
#include <QStringList>

// A shell environment with plain values the test sets: a user, a palette, English texts, the
// workspace holders, and simple stand-ins for the title bar, the suspension notice, icons and
// the workspace editor.
class FakeShellEnvironment final : public ShellEnvironment {
public:
    FakeShellEnvironment();

    // The user's state: every set publishes a change, like the real holder.
    void setUser(const ShellUser& user, bool signedIn);
    bool signedIn() const { return _signedIn; }
    StateHolder<int>& userHolder() { return _userHolder; }
    int logoutCalls() const { return _logoutCalls; }

    void setToken(const QString& name, const QColor& color);

    HolderBase* userChanged() override { return &_userHolder; }
    ShellUser user() const override { return _user; }
    void logout(QWidget* asker) override;

    HolderBase* paletteChanged() override { return &_paletteHolder; }
    std::optional<QColor> token(const QString& name) const override;
    QColor secondaryContainer() const override { return QColor(0x44, 0x44, 0x55); }
    QColor primaryContainer() const override { return QColor(0x55, 0x55, 0x99); }

    HolderBase* textsChanged() override { return &_textsHolder; }
    QString text(const QString& key) const override;

    WorkspaceNotifier* workspaces() override { return &_workspaces; }
    SelectedWorkspaceIdHolder* selectedWorkspaceId() override { return &_selected; }

    QWidget* createTitleBar(bool isDesktop, const QColor& background, const QColor& text) override;
    QWidget* createBanScreen(const std::optional<QString>& reason,
                             const std::optional<QDateTime>& until) override;
    QWidget* createIcon(const QString& asset, const QHash<QString, QString>& colors,
                        const QSize& size) override;
    QWidget* createWorkspaceEditor(const QString& workspaceId) override;

private:
    ShellUser _user;
    bool _signedIn = false;
    int _logoutCalls = 0;
    StateHolder<int> _userHolder{0};
    StateHolder<int> _paletteHolder{0};
    StateHolder<int> _textsHolder{0};
    QHash<QString, QColor> _tokens;
    WorkspaceNotifier _workspaces;
    SelectedWorkspaceIdHolder _selected;
};
