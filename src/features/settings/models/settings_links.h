#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The outside addresses of the settings list, as the build was configured.
namespace SettingsLinks {
// A page of the product website, e.g. website("docs/"); the home page for an empty path.
QUrl website(const QString& path = QString());
QUrl webApp();
QUrl contactMail();
QString contactEmail();

struct SocialChannel {
    QString name; // as the interface's language writes it
    QString id;   // the same in every language
    QString handle;
    QUrl address;
};
// YouTube, Instagram, TikTok, X (Twitter), GitHub, Reddit.
QList<SocialChannel> socialChannels();
} // namespace SettingsLinks
