/*
 * Turns the stored texts and dates of a workspace into what a view shows, with a fallback for each
 * input that cannot be used directly. The functions keep no state apart from constant tables built
 * on first use.
 */
#include "features/workspaces/models/workspace_model.h"

#include "core/utils/color_utils.h"

#include <QHash>
#include <algorithm>

QColor workspaceColorOf(const QString& text) {
    return readHexColor(text).value_or(QColor::fromRgba(kWorkspaceFallbackColor));
}

QString workspaceIconText(const QString& icon) {
    static const QString folder = QStringLiteral("📁");
    // Trimming and lower-casing serve only the lookup: " Home" finds "home", while text that is no
    // key is returned exactly as stored.
    const QString key = icon.trimmed().toLower();
    if (key.isEmpty())
        return folder;
    // A key consists solely of ASCII letters, digits, "_" and "-". One other character, such as an
    // emoji or an inner space, makes the whole text display as it is.
    const bool isKey = std::all_of(key.cbegin(), key.cend(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
               c == QLatin1Char('-');
    });
    if (!isKey)
        return icon;
    // The keys must be written in lower case, since the text looked up has been lower-cased.
    static const QHash<QString, QString> glyphs{
        {QStringLiteral("home"), QStringLiteral("🏠")},
        {QStringLiteral("house"), QStringLiteral("🏠")},
        {QStringLiteral("briefcase"), QStringLiteral("💼")},
        {QStringLiteral("work"), QStringLiteral("💼")},
        {QStringLiteral("business"), QStringLiteral("💼")},
        {QStringLiteral("folder"), folder},
        {QStringLiteral("rocket"), QStringLiteral("🚀")},
        {QStringLiteral("school"), QStringLiteral("📚")},
        {QStringLiteral("book"), QStringLiteral("📚")},
        {QStringLiteral("calendar"), QStringLiteral("📅")},
        {QStringLiteral("star"), QStringLiteral("⭐")},
        {QStringLiteral("favorite"), QStringLiteral("❤️")},
        {QStringLiteral("heart"), QStringLiteral("❤️")},
        {QStringLiteral("person"), QStringLiteral("👤")},
        {QStringLiteral("settings"), QStringLiteral("⚙️")},
        {QStringLiteral("code"), QStringLiteral("💻")},
        {QStringLiteral("computer"), QStringLiteral("💻")},
        {QStringLiteral("music"), QStringLiteral("🎵")},
        {QStringLiteral("fitness"), QStringLiteral("💪")},
        {QStringLiteral("travel"), QStringLiteral("✈️")},
        {QStringLiteral("flight"), QStringLiteral("✈️")},
        {QStringLiteral("money"), QStringLiteral("💰")},
        {QStringLiteral("idea"), QStringLiteral("💡")},
        {QStringLiteral("lightbulb"), QStringLiteral("💡")},
        {QStringLiteral("public"), QStringLiteral("🌐")},
        {QStringLiteral("language"), QStringLiteral("🌐")},
    };
    return glyphs.value(key, folder);
}

qint64 workspaceAgeDays(const QDateTime& createdAt, const QDateTime& now) {
    const qint64 ms = createdAt.msecsTo(now);
    // 36 hours are 129,600,000 ms and give 1; a creation time ahead of the clock gives 0.
    return ms <= 0 ? 0 : ms / 86'400'000;
}
