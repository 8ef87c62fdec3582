#include "support/ui/fake_shell_environment.h"

#include "shared/widgets/placeholder_screen.h"

#include <QLabel>

FakeShellEnvironment::FakeShellEnvironment() = default;

void FakeShellEnvironment::setUser(const ShellUser& user, bool signedIn) {
    _user = user;
    _signedIn = signedIn;
    // The number itself carries nothing; it differs each time, so setting the same user again
    // still counts as a change.
    _userHolder.set(_userHolder.state() + 1);
}

// Signs out at once, without asking; the count tells a logout from a user set directly.
void FakeShellEnvironment::logout(QWidget*) {
    ++_logoutCalls;
    setUser(ShellUser{}, false);
}

void FakeShellEnvironment::setToken(const QString& name, const QColor& color) {
    _tokens.insert(name, color);
    _paletteHolder.set(_paletteHolder.state() + 1);
}

// An unset token answers nullopt rather than an invalid colour, so the caller can tell that it is
// missing.
std::optional<QColor> FakeShellEnvironment::token(const QString& name) const {
    if (!_tokens.contains(name))
        return std::nullopt;
    return _tokens.value(name);
}

QString FakeShellEnvironment::text(const QString& key) const {
    static const QHash<QString, QString> english{{QStringLiteral("settings"), QStringLiteral("Settings")},
                                                 {QStringLiteral("community"), QStringLiteral("COMMUNITY")},
                                                 {QStringLiteral("spaces"), QStringLiteral("Spaces")},
                                                 {QStringLiteral("analytics"), QStringLiteral("Analytics")},
                                                 {QStringLiteral("logout"), QStringLiteral("Log Out")}};
    // An unknown key comes back as itself: "settings" gives "Settings", but "foo" gives "foo".
    return english.value(key, key);
}

QWidget* FakeShellEnvironment::createTitleBar(bool isDesktop, const QColor& background, const QColor& text) {
    // Made without a parent, so the caller has to place it or own it.
    auto* bar = new QLabel(QStringLiteral("Tolvane"));
    bar->setObjectName(QStringLiteral("titleBar"));
    bar->setFixedHeight(56);
    bar->setProperty("isDesktop", isDesktop);
    bar->setProperty("background", background);
    bar->setProperty("textColor", text);
    return bar;
}

QWidget* FakeShellEnvironment::createBanScreen(const std::optional<QString>& reason,
                                               const std::optional<QDateTime>& until) {
    auto* screen = new PlaceholderScreen(QStringLiteral("BanScreen"), reason.value_or(QString()));
    // A ban without an end leaves an empty string here.
    screen->setProperty("until", until ? until->toString(Qt::ISODate) : QString());
    return screen;
}

QWidget* FakeShellEnvironment::createIcon(const QString& asset, const QHash<QString, QString>& colors,
                                          const QSize& size) {
    auto* icon = new QWidget;
    icon->setFixedSize(size);
    icon->setProperty("asset", asset);
    QStringList pairs;
    for (auto it = colors.cbegin(); it != colors.cend(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value();
    // QHash iterates in no fixed order, so the pairs are sorted to compare reliably: {b: 2, a: 1}
    // gives "a=1", "b=2".
    pairs.sort();
    icon->setProperty("colors", pairs);
    return icon;
}

QWidget* FakeShellEnvironment::createWorkspaceEditor(const QString& workspaceId) {
    return new PlaceholderScreen(QStringLiteral("WorkspaceAddEditPage"), workspaceId);
}
