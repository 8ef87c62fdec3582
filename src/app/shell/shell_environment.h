#pragma once

#include "core/providers/state_holder.h"
#include "features/workspaces/providers/workspace_providers.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QSize>
#include <QString>
#include <optional>

class QWidget;
class SyncService;

// What the shell shows of the signed-in user.
struct ShellUser {
    bool isBanned = false;
    std::optional<QString> banReason;
    std::optional<QDateTime> banUntil;
    std::optional<QString> username;
};

// Everything the shell, its layouts and the bottom navigation read from the rest of the
// application. The application's own environment reads the registry; tests give fakes.
class ShellEnvironment {
public:
    virtual ~ShellEnvironment() = default;

    // The user's state; `userChanged` emits on every change.
    virtual HolderBase* userChanged() = 0;
    virtual ShellUser user() const = 0;
    // Starts signing the user out; questions that come first are asked over `asker`, and the
    // user may still decline them.
    virtual void logout(QWidget* asker) = 0;

    // The current palette; `paletteChanged` emits when the palette or the theme changes.
    virtual HolderBase* paletteChanged() = 0;
    virtual std::optional<QColor> token(const QString& name) const = 0;
    virtual QColor secondaryContainer() const = 0;
    virtual QColor primaryContainer() const = 0;

    // Interface texts by key; `textsChanged` emits when the language changes.
    virtual HolderBase* textsChanged() = 0;
    virtual QString text(const QString& key) const = 0;

    virtual WorkspaceNotifier* workspaces() = 0;
    virtual SelectedWorkspaceIdHolder* selectedWorkspaceId() = 0;

    virtual QWidget* createTitleBar(bool isDesktop, const QColor& background, const QColor& text) = 0;
    virtual QWidget* createBanScreen(const std::optional<QString>& reason,
                                     const std::optional<QDateTime>& until) = 0;
    // An icon asset drawn at `size` with the given colour tokens replaced.
    virtual QWidget* createIcon(const QString& asset, const QHash<QString, QString>& colors,
                                const QSize& size) = 0;
    virtual QWidget* createWorkspaceEditor(const QString& workspaceId) = 0;
    // The sync engine whose failures and notices the shell shows; none in shells without sync.
    virtual SyncService* sync() { return nullptr; }
};
