#pragma once

#include "app/shell/shell_environment.h"
#include "core/providers/registry.h"

#include <functional>

// The shell's environment in the application: the registry's palette, workspace and title-bar
// holders, the current language's texts, and the user's state.
class AppShellEnvironment final : public ShellEnvironment {
public:
    struct UserSource {
        HolderBase* changed = nullptr;
        std::function<ShellUser()> read;
        std::function<void(QWidget* asker)> logout;
    };

    AppShellEnvironment(Registry& registry, UserSource user);
    // The user's state of the registry's authProvider; signing out asks first when changes
    // would be lost.
    explicit AppShellEnvironment(Registry& registry);

    HolderBase* userChanged() override { return _user.changed; }
    ShellUser user() const override { return _user.read(); }
    void logout(QWidget* asker) override { _user.logout(asker); }

    HolderBase* paletteChanged() override { return &_paletteChanged; }
    std::optional<QColor> token(const QString& name) const override;
    QColor secondaryContainer() const override;
    QColor primaryContainer() const override;

    HolderBase* textsChanged() override { return &_textsChanged; }
    QString text(const QString& key) const override;

    WorkspaceNotifier* workspaces() override;
    SelectedWorkspaceIdHolder* selectedWorkspaceId() override;

    QWidget* createTitleBar(bool isDesktop, const QColor& background, const QColor& text) override;
    QWidget* createBanScreen(const std::optional<QString>& reason,
                             const std::optional<QDateTime>& until) override;
    QWidget* createIcon(const QString& asset, const QHash<QString, QString>& colors,
                        const QSize& size) override;
    QWidget* createWorkspaceEditor(const QString& workspaceId) override;
    SyncService* sync() override;

private:
    Registry& _registry;
    UserSource _user;
    // Counters that tick on every change of what they stand for.
    StateHolder<int> _paletteChanged{0};
    StateHolder<int> _textsChanged{0};
};
