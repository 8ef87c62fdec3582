#include "features/settings/models/settings_links.h"

namespace SettingsLinks {

QUrl website(const QString& path) {
    QString base = QStringLiteral(TOLVANE_WEBSITE_URL);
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

QList<SocialChannel> socialChannels() {
    return {
        {QStringLiteral("YouTube"), QStringLiteral(TOLVANE_YOUTUBE_HANDLE),
         QUrl(QStringLiteral(TOLVANE_YOUTUBE_URL))},
        {QStringLiteral("Instagram"), QStringLiteral(TOLVANE_INSTAGRAM_HANDLE),
         QUrl(QStringLiteral(TOLVANE_INSTAGRAM_URL))},
        {QStringLiteral("TikTok"), QStringLiteral(TOLVANE_TIKTOK_HANDLE),
         QUrl(QStringLiteral(TOLVANE_TIKTOK_URL))},
        {QStringLiteral("X (Twitter)"), QStringLiteral(TOLVANE_X_HANDLE),
         QUrl(QStringLiteral(TOLVANE_X_URL))},
        {QStringLiteral("GitHub"), QStringLiteral(TOLVANE_GITHUB_HANDLE),
         QUrl(QStringLiteral(TOLVANE_GITHUB_URL))},
        {QStringLiteral("Reddit"), QStringLiteral(TOLVANE_REDDIT_HANDLE),
         QUrl(QStringLiteral(TOLVANE_REDDIT_URL))},
    };
}

} // namespace SettingsLinks
