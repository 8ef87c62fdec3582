/*
 * Builds a NewsletterModel from one JSON object and produces the short texts shown for it: the
 * preview and the local dates. The checks in fromJson treat an absent key and a JSON null alike,
 * and the field then keeps its default, except for the publication time, which has to be there. A
 * value that a check rejects throws, so the caller gets a whole model or none.
 */
#include "features/newsletters/models/newsletter_model.h"

#include "core/utils/json_text.h"

#include <QJsonValue>
#include <QRegularExpression>

namespace {
[[noreturn]] void wrongNewsletterType(const char* key, const char* expected) {
    throw NewsletterFormatError(std::string("newsletter field \"") + key + "\" is not " + expected);
}

QString textOr(const QJsonObject& json, const char* key, const QString& fallback) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isString())
        wrongNewsletterType(key, "text");
    return v.toString();
}

// Gives nullopt only for an absent or null value that is not required. A text that is present but
// cannot be parsed throws even when the field is optional.
std::optional<QDateTime> dateTime(const QJsonObject& json, const char* key, bool required) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) {
        if (required)
            throw NewsletterFormatError(std::string("newsletter field \"") + key + "\" is missing");
        return std::nullopt;
    }
    if (!v.isString())
        wrongNewsletterType(key, "a date-time text");
    QDateTime parsed = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        wrongNewsletterType(key, "an ISO-8601 date-time");
    return parsed;
}
} // namespace

NewsletterModel NewsletterModel::fromJson(const QJsonObject& json) {
    NewsletterModel m;
    m.id = jsonValueText(json.value(QStringLiteral("id")));
    m.title = textOr(json, "title", QString());
    m.excerpt = textOr(json, "excerpt", QString());
    m.htmlBody = textOr(json, "html_body", QString());
    const QJsonValue cover = json.value(QStringLiteral("cover_image"));
    if (!cover.isUndefined() && !cover.isNull()) {
        if (!cover.isString())
            wrongNewsletterType("cover_image", "text");
        m.coverImage = cover.toString();
    }
    // With required set, dateTime either returns a value or throws, so the optional is never empty
    // when dereferenced.
    m.publishedAt = *dateTime(json, "published_at", true);
    const QJsonValue read = json.value(QStringLiteral("is_read"));
    if (!read.isUndefined() && !read.isNull()) {
        if (!read.isBool())
            wrongNewsletterType("is_read", "a boolean");
        m.isRead = read.toBool();
    }
    // Read for their form only.
    dateTime(json, "expires_at", false);
    dateTime(json, "read_at", false);
    const QJsonValue global = json.value(QStringLiteral("is_global"));
    if (!global.isUndefined() && !global.isNull() && !global.isBool())
        wrongNewsletterType("is_global", "a boolean");
    return m;
}

QString NewsletterModel::preview() const {
    if (!excerpt.isEmpty())
        return excerpt;
    // Tags go before the cut, so markup does not use up the 100 characters: "<p>Hi</p>" gives
    // "Hi".
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = htmlBody;
    text.remove(tags);
    return text.left(100);
}

QString newsletterDay(const QDateTime& moment) {
    // The conversion comes before the date is taken, because the day can differ: 23:30 UTC on 5
    // March is 6/3 at UTC+1.
    const QDate day = moment.toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

QString newsletterDayAndTime(const QDateTime& moment) {
    const QDateTime local = moment.toLocalTime();
    // Hour and minute are padded to two digits, so 9:07 gives "09:07". The day and month stay
    // unpadded.
    return QStringLiteral("%1 at %2:%3")
        .arg(newsletterDay(local))
        .arg(local.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'));
}
