/*
 * Turns the server's JSON into notification records and makes changed copies of records and of the
 * centre's state. fromJson() reads each field through small helpers that treat a missing key and a
 * JSON null alike, and that throw through badField() when a value has another type. One bad field
 * therefore rejects the whole record.
 */
#include "features/notifications/models/notification_model.h"

#include <QJsonValue>

namespace {
[[noreturn]] void badField(const QString& key) {
    throw std::invalid_argument(
        QStringLiteral("Notification field \"%1\" has an unexpected type").arg(key).toStdString());
}

bool hasValue(const QJsonObject& json, const QString& key) {
    return json.contains(key) && !json.value(key).isNull();
}

// An empty string counts as a value, so a "type" of "" stays empty and does not fall back to
// "system".
std::optional<QString> optionalText(const QJsonObject& json, const QString& key) {
    if (!hasValue(json, key))
        return std::nullopt;
    const QJsonValue value = json.value(key);
    if (!value.isString())
        badField(key);
    return value.toString();
}

// Absent or null means false; 1 or "true" is not converted but throws.
bool flag(const QJsonObject& json, const QString& key) {
    if (!hasValue(json, key))
        return false;
    const QJsonValue value = json.value(key);
    if (!value.isBool())
        badField(key);
    return value.toBool();
}

// Text that is no ISO date throws as well, with the same message as a wrong type. The result is in
// local time: "10:00:00Z" becomes 12:00 on a device two hours ahead of UTC.
QDateTime instant(const QString& text, const QString& key) {
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        badField(key);
    return parsed.toLocalTime();
}
} // namespace

NotificationModel NotificationModel::fromJson(const QJsonObject& json) {
    NotificationModel model;
    // Accepts text or a number, so 42 is stored as "42". Without an id the field stays empty.
    // isLocalOnly is not read from the JSON, so a parsed record keeps its default of false.
    if (hasValue(json, QStringLiteral("id"))) {
        const QJsonValue id = json.value(QStringLiteral("id"));
        if (id.isString())
            model.id = id.toString();
        else if (id.isDouble())
            model.id = QString::number(id.toInteger());
        else
            badField(QStringLiteral("id"));
    }
    model.title = optionalText(json, QStringLiteral("title")).value_or(QString());
    model.body = optionalText(json, QStringLiteral("body")).value_or(QString());
    model.type = optionalText(json, QStringLiteral("type")).value_or(QStringLiteral("system"));
    model.icon = optionalText(json, QStringLiteral("icon"));
    model.actionLabel = optionalText(json, QStringLiteral("action_label"));
    if (hasValue(json, QStringLiteral("action_data"))) {
        const QJsonValue data = json.value(QStringLiteral("action_data"));
        if (!data.isObject())
            badField(QStringLiteral("action_data"));
        model.actionData = data.toObject().toVariantMap();
    }
    model.isRead = flag(json, QStringLiteral("is_read"));
    model.isBroadcast = flag(json, QStringLiteral("is_broadcast"));
    const std::optional<QString> created = optionalText(json, QStringLiteral("created_at"));
    if (!created)
        throw std::invalid_argument("Notification without \"created_at\"");
    model.createdAt = instant(*created, QStringLiteral("created_at"));
    if (const std::optional<QString> expires = optionalText(json, QStringLiteral("expires_at")))
        model.expiresAt = instant(*expires, QStringLiteral("expires_at"));
    return model;
}

NotificationModel NotificationModel::copyWith() const {
    NotificationModel copy = *this;
    copy.isRead = true;
    return copy;
}

NotificationState NotificationState::copyWith(std::optional<QList<NotificationModel>> items_,
                                              std::optional<int> totalCount_, std::optional<int> currentPage_,
                                              std::optional<bool> isLoading_, std::optional<bool> hasMore_,
                                              std::optional<QString> error_) const {
    // An argument left out keeps the old value, but error is assigned as given. Any copy made
    // without an error, such as one that only replaces the items, therefore clears the message.
    NotificationState next;
    next.items = items_ ? *items_ : items;
    next.totalCount = totalCount_.value_or(totalCount);
    next.currentPage = currentPage_.value_or(currentPage);
    next.isLoading = isLoading_.value_or(isLoading);
    next.hasMore = hasMore_.value_or(hasMore);
    next.error = std::move(error_);
    return next;
}
