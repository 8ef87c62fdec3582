/*
 * Turns one post object of the feed's JSON into a CommunityPost and writes it back. Reading goes
 * through small helpers that treat a missing key like a null one, give that case a default, and
 * throw through wrongPostType when the key holds another type. The first bad key ends fromJson, so
 * a caller gets a complete post or an exception. toJson writes unset optional fields as null and
 * the rest with the values they hold, defaults included.
 */
#include "features/community/models/community_post.h"

#include "core/utils/clock.h"
#include "core/utils/json_writer.h"
#include "core/utils/relative_date.h"
#include "features/settings/models/device_session.h"

#include <QJsonValue>

namespace {
// Being noreturn lets postIdText end on this call without a return of its own.
[[noreturn]] void wrongPostType(const QString& key, const char* expected) {
    throw CommunityPostFormatError(
        QStringLiteral("\"%1\" is not %2").arg(key, QLatin1String(expected)).toStdString());
}

// Folds a missing key into null, so the helpers below need one test for both. An empty string is
// neither and is kept as it is.
QJsonValue valueOrNull(const QJsonObject& json, const QString& key) {
    const QJsonValue value = json.value(key);
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

QString text(const QJsonObject& json, const QString& key, const QString& fallback) {
    const QJsonValue value = valueOrNull(json, key);
    if (value.isNull())
        return fallback;
    if (!value.isString())
        wrongPostType(key, "a string");
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject& json, const QString& key) {
    const QJsonValue value = valueOrNull(json, key);
    if (value.isNull())
        return std::nullopt;
    if (!value.isString())
        wrongPostType(key, "a string");
    return value.toString();
}

// Ids are held as text whichever JSON type they come in: 42 and "42" both give "42", and toJson
// writes either back as a string.
QString postIdText(const QJsonObject& json, const QString& key) {
    const QJsonValue value = valueOrNull(json, key);
    if (value.isNull())
        return QString();
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers take the integer path because QString::number on a double keeps six
        // significant digits: 1234567 would become "1.23457e+06".
        if (number == double(qint64(number)))
            return QString::number(qint64(number));
        return QString::number(number);
    }
    wrongPostType(key, "a number or a string");
}

int integer(const QJsonObject& json, const QString& key) {
    const QJsonValue value = valueOrNull(json, key);
    if (value.isNull())
        return 0;
    // JSON has one number type, so whole values are told apart by a round trip through qint64: 3.0
    // passes, 3.5 throws.
    if (!value.isDouble() || value.toDouble() != double(qint64(value.toDouble())))
        wrongPostType(key, "an integer");
    return int(value.toInteger());
}
} // namespace

CommunityPost CommunityPost::fromJson(const QJsonObject& json) {
    CommunityPost post;
    post.id = postIdText(json, QStringLiteral("id"));
    post.contentType = text(json, QStringLiteral("content_type"), QStringLiteral("note"));
    post.title = text(json, QStringLiteral("title"), QString());
    post.excerpt = text(json, QStringLiteral("excerpt"), QString());
    post.coverImage = optionalText(json, QStringLiteral("cover_image"));
    post.paperColor = optionalText(json, QStringLiteral("paper_color"));
    post.author = text(json, QStringLiteral("author"), QStringLiteral("Unknown"));
    post.authorId = postIdText(json, QStringLiteral("author_id"));
    post.publicToken = optionalText(json, QStringLiteral("public_token"));
    const std::optional<QString> created = optionalText(json, QStringLiteral("created_at"));
    if (created) {
        post.createdAt = DeviceSessions::parseIsoDateTime(*created, false);
        // A date that is given but does not parse throws; only a missing or null one falls back to
        // the current time below.
        if (!post.createdAt.isValid())
            throw CommunityPostFormatError(
                QStringLiteral("Invalid date format: %1").arg(*created).toStdString());
    } else {
        post.createdAt = Clock::current().now();
    }
    post.views = integer(json, QStringLiteral("views"));
    post.likes = integer(json, QStringLiteral("likes"));
    const QJsonValue visible = valueOrNull(json, QStringLiteral("community_visible"));
    // The type is checked first because toBool on a value that is not a boolean would quietly give
    // false.
    if (!visible.isNull() && !visible.isBool())
        wrongPostType(QStringLiteral("community_visible"), "a boolean");
    post.communityVisible = visible.isNull() ? true : visible.toBool();
    return post;
}

QByteArray CommunityPost::toJson() const {
    JsonWriter w;
    const auto optional = [&w](const char* key, const std::optional<QString>& value) {
        w.key(key);
        if (value)
            w.value(*value);
        else
            w.null();
    };
    w.beginObject();
    w.key("id").value(id);
    w.key("content_type").value(contentType);
    w.key("title").value(title);
    w.key("excerpt").value(excerpt);
    optional("cover_image", coverImage);
    optional("paper_color", paperColor);
    w.key("author").value(author);
    w.key("author_id").value(authorId);
    optional("public_token", publicToken);
    w.key("created_at").value(createdAt.toString(Qt::ISODateWithMs));
    w.key("views").value(views);
    w.key("likes").value(likes);
    w.key("community_visible").value(communityVisible);
    w.endObject();
    return w.take();
}

QString formatPostDate(const QDateTime& time, const QDateTime& now) {
    return relativeDate(time, now);
}
