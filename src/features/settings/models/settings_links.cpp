/*
 * Hands out the outside addresses and the contact address from macros fixed at build time.
 * QStringLiteral needs each of these macros to be a string literal. Only the channel names depend
 * on run time, through the current translations.
 */
#include "features/settings/models/settings_links.h"

#include "i18n/locale_settings.h"

namespace SettingsLinks {

QUrl website(const QString& path) {
    QString base = QStringLiteral(TOLVANE_WEBSITE_URL);
    // The base may be configured with or without its closing slash. The path should not begin with
    // one, as it is appended unchanged and the slash would be doubled.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QUrl(base + path);
}

QUrl webApp() {
    return QUrl(QStringLiteral(TOLVANE_WEB_APP_URL));
}

QString contactEmail() {
    return QStringLiteral(TOLVANE_CONTACT_EMAIL);
}

QUrl contactMail() {
    return QUrl(QStringLiteral("mailto:") + contactEmail());
}

// Built anew on each call, so a list kept across a language change holds the old names; the id is
// the field to compare by.
QList<SocialChannel> socialChannels() {
    // Named as the interface's language writes them; Reddit has no entry of its own in the text
    // tables and stays as it is.
    const Translations& texts = t();
    return {
        {texts.youtube(), QStringLiteral("YouTube"), QStringLiteral(TOLVANE_YOUTUBE_HANDLE),
         QUrl(QStringLiteral(TOLVANE_YOUTUBE_URL))},
        {texts.instagram(), QStringLiteral("Instagram"), QStringLiteral(TOLVANE_INSTAGRAM_HANDLE),
         QUrl(QStringLiteral(TOLVANE_INSTAGRAM_URL))},
        {texts.tiktok(), QStringLiteral("TikTok"), QStringLiteral(TOLVANE_TIKTOK_HANDLE),
         QUrl(QStringLiteral(TOLVANE_TIKTOK_URL))},
        {texts.twitter(), QStringLiteral("X (Twitter)"), QStringLiteral(TOLVANE_X_HANDLE),
         QUrl(QStringLiteral(TOLVANE_X_URL))},
        {texts.github(), QStringLiteral("GitHub"), QStringLiteral(TOLVANE_GITHUB_HANDLE),
         QUrl(QStringLiteral(TOLVANE_GITHUB_URL))},
        {QStringLiteral("Reddit"), QStringLiteral("Reddit"), QStringLiteral(TOLVANE_REDDIT_HANDLE),
         QUrl(QStringLiteral(TOLVANE_REDDIT_URL))},
    };
}

} // namespace SettingsLinks
