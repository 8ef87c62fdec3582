/*
 * Answers the shell's questions about colours, texts, the user and workspaces from the registry,
 * and builds the widgets the shell asks for. Values are looked up at each call and not cached
 * here, so a caller that was told of a change has to ask again. Changes of palette and language
 * reach the shell through two counters, whose numbers carry no meaning beyond having moved. The
 * registry is held by reference and must outlive this object.
 */
#include "app/shell/app_shell_environment.h"

#include "core/providers/theme_provider.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/spawn.h"
#include "features/auth/screens/ban_screen.h"
#include "features/settings/widgets/sign_out.h"
#include "features/workspaces/screens/workspace_add_edit_page.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/global_title_bar.h"
#include "shared/widgets/themed_svg_icon.h"

AppShellEnvironment::AppShellEnvironment(Registry& registry, UserSource user)
    : _registry(registry)
    , _user(std::move(user)) {
    // Makes a slot that raises the given counter by one, say from 0 to 1, so each signal sets a
    // value different from the last. The counter is captured by reference; the connections below
    // also name it as their context object, so they end when it is destroyed.
    const auto tick = [](StateHolder<int>& counter) {
        return [&counter] { counter.set(counter.state() + 1); };
    };
    // Three sources feed one counter because the colour getters read both the view palette and the
    // theme data. A switch that changes several of them ticks once for each.
    QObject::connect(registry.read(allPalettesProvider), &HolderBase::changed, &_paletteChanged,
                     tick(_paletteChanged));
    QObject::connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, &_paletteChanged,
                     tick(_paletteChanged));
    QObject::connect(registry.read(themeDataProvider), &HolderBase::changed, &_paletteChanged,
                     tick(_paletteChanged));
    QObject::connect(&LocaleSettings::current(), &LocaleSettings::localeChanged, &_textsChanged,
                     tick(_textsChanged));
}

namespace {
AppShellEnvironment::UserSource authUser(Registry& registry) {
    // The notifier serves both as the change signal and as the source read afterwards, so the two
    // cannot drift apart.
    AuthNotifier* auth = registry.read(authProvider);
    return {auth,
            [auth] {
                const AuthState& state = auth->state();
                return ShellUser{state.isBanned, state.banReason, state.banUntil, state.username};
            },
            [&registry](QWidget* asker) { spawn(signOut(registry, asker), QStringLiteral("signOut")); }};
}
} // namespace

// Delegates, so the connections are made in one place and only once.
AppShellEnvironment::AppShellEnvironment(Registry& registry)
    : AppShellEnvironment(registry, authUser(registry)) {
}

std::optional<QColor> AppShellEnvironment::token(const QString& name) const {
    return currentViewPalette(_registry).colors.value(name);
}

QColor AppShellEnvironment::secondaryContainer() const {
    return _registry.read(themeDataProvider)->state().colorScheme.secondaryContainer;
}

QColor AppShellEnvironment::primaryContainer() const {
    return _registry.read(themeDataProvider)->state().colorScheme.primaryContainer;
}

QString AppShellEnvironment::text(const QString& key) const {
    const TextLookupResult result = t()[key];
    if (const QString* text = std::get_if<QString>(&result))
        return *text;
    // A result that is not a plain string falls back to the key: "logout" would then show as
    // "logout" instead of an empty label.
    return key;
}

WorkspaceNotifier* AppShellEnvironment::workspaces() {
    return _registry.read(workspaceListProvider);
}

SelectedWorkspaceIdHolder* AppShellEnvironment::selectedWorkspaceId() {
    return _registry.read(selectedWorkspaceIdProvider);
}

QWidget* AppShellEnvironment::createTitleBar(bool isDesktop, const QColor& background, const QColor& text) {
    // No parent is passed, here or in the other create methods, so the caller has to place the
    // widget or delete it.
    return new GlobalTitleBar(_registry, isDesktop, background, text);
}

SyncService* AppShellEnvironment::sync() {
    return _registry.read(syncServiceProvider);
}

QWidget* AppShellEnvironment::createBanScreen(const std::optional<QString>& reason,
                                              const std::optional<QDateTime>& until) {
    return new BanScreen(_registry, reason, until);
}

QWidget* AppShellEnvironment::createIcon(const QString& asset, const QHash<QString, QString>& colors,
                                         const QSize& size) {
    ColorOverrides overrides;
    // Only these three colours are passed on; an entry under another name is dropped, and one
    // missing from the caller's map gets no override.
    for (const char* token : {"color-primary-700", "color-primary-600", "color-text-primary"}) {
        const QString name = QString::fromLatin1(token);
        if (colors.contains(name))
            overrides.insert(name, colors.value(name));
    }
    // The icon's size comes from the width alone: 24 by 24 passes 24.0.
    return new ThemedSvgIcon(_registry, asset, qreal(size.width()), overrides);
}

QWidget* AppShellEnvironment::createWorkspaceEditor(const QString& workspaceId) {
    return new WorkspaceAddEditPage(_registry, workspaceId);
}
