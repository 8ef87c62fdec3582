#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <stdexcept>

// Raised when a newsletter sent by the server cannot be read.
class NewsletterFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One newsletter as the server publishes it. Read only: nothing of it is stored or sent back.
struct NewsletterModel {
    QString id;
    QString title;
    QString excerpt;
    QString htmlBody;
    std::optional<QString> coverImage;
    QDateTime publishedAt;
    bool isRead = false;

    // Throws NewsletterFormatError for a value of the wrong type or a missing or unreadable
    // "published_at".
    static NewsletterModel fromJson(const QJsonObject& json);

    // The two lines under a tile's title: the excerpt, or else the body's first 100 characters
    // without its tags.
    QString preview() const;

    bool operator==(const NewsletterModel&) const = default;
};

// Server times are shown in the user's time zone: "5/3/2024" and "5/3/2024 at 09:07".
QString newsletterDay(const QDateTime& moment);
QString newsletterDayAndTime(const QDateTime& moment);
