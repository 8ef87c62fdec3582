#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <stdexcept>

// A post element of the feed that cannot be read (a key of the wrong JSON type).
class CommunityPostFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One public note or page of the community feed.
struct CommunityPost {
    QString id;
    QString contentType;
    QString title;
    QString excerpt;
    std::optional<QString> coverImage;
    std::optional<QString> paperColor;
    QString author;
    QString authorId;
    // Without it the post cannot be opened.
    std::optional<QString> publicToken;
    QDateTime createdAt;
    int views = 0;
    int likes = 0;
    bool communityVisible = true;

    bool isPage() const { return contentType == QLatin1String("page"); }

    // Absent or null keys take their defaults; a present key of another JSON type throws
    // CommunityPostFormatError.
    static CommunityPost fromJson(const QJsonObject& json);
    // The same keys, in the same order as the server writes them.
    QByteArray toJson() const;

    bool operator==(const CommunityPost&) const = default;
};

// Relative date of a post: "Just now", "5m ago", "3h ago", "2d ago", else d/M/yyyy of the
// time as given.
QString formatPostDate(const QDateTime& time, const QDateTime& now);
