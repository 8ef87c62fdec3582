/*
 * Turns the server's devices answer into a sorted list of sessions. The status is checked first,
 * then the JSON, then each object is read field by field; the first failure throws
 * DeviceLoadError, so one unreadable session fails the whole load and no partial list is returned.
 * Finding this device's own session is a separate step on the finished list. The date parser
 * differs from the other readers in that it reports failure through an invalid QDateTime and
 * leaves the throwing to its caller.
 */
#include "features/settings/models/device_session.h"

#include "core/managers/json_body.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <algorithm>

namespace {
QString typeError(const char* key, const char* expected) {
    return QStringLiteral("The session field \"%1\" is not %2.")
        .arg(QLatin1String(key), QLatin1String(expected));
}

// Absent and null both give none, while an empty text is returned as a value. The fallbacks in
// fromJson therefore replace a missing device name but not an empty one.
std::optional<QString> optionalText(const QJsonObject& json, const char* key) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw DeviceLoadError(typeError(key, "text"));
    return v.toString();
}

void checkBool(const QJsonObject& json, const char* key) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (!v.isUndefined() && !v.isNull() && !v.isBool())
        throw DeviceLoadError(typeError(key, "a truth value"));
}

// Absent and null count as missing here. The result is in local time, since the parser is called
// with its default.
QDateTime requiredDate(const QJsonObject& json, const char* key) {
    const std::optional<QString> text = optionalText(json, key);
    if (!text)
        throw DeviceLoadError(QStringLiteral("The session field \"%1\" is missing.").arg(QLatin1String(key)));
    const QDateTime moment = DeviceSessions::parseIsoDateTime(*text);
    if (!moment.isValid())
        throw DeviceLoadError(QStringLiteral("Invalid date format: %1").arg(*text));
    return moment;
}

// Ids may come as numbers or texts and are brought to one text form, because currentSessionId
// compares them as texts: 42 and "42" both become "42". An absent id does not throw but becomes
// "null".
QString sessionIdText(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        // Whole numbers are tried first because QString::number on a double keeps six significant
        // digits: 12345678 would turn into "1.23457e+07" and match no registered id.
        if (const std::optional<qint64> whole = JsonText::wholeNumber(v))
            return QString::number(*whole);
        return QString::number(v.toDouble());
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QStringLiteral("null");
    }
}
} // namespace

AccountDeviceSession AccountDeviceSession::fromJson(const QJsonObject& json) {
    AccountDeviceSession s;
    s.id = sessionIdText(json.value(QStringLiteral("id")));
    s.deviceName = optionalText(json, "device_name").value_or(QStringLiteral("Unknown Device"));
    s.platform = optionalText(json, "platform").value_or(QStringLiteral("unknown"));
    s.osVersion = optionalText(json, "os_version");
    s.ipAddress = optionalText(json, "ip_address");
    // The values are dropped and the calls matter only for their checks: a number under "model"
    // still fails the load.
    optionalText(json, "model");
    optionalText(json, "manufacturer");
    optionalText(json, "user_agent");
    checkBool(json, "is_active");
    checkBool(json, "is_trusted");
    s.lastActive = requiredDate(json, "last_active");
    // Not stored, yet it must be present and readable, or the session is refused.
    requiredDate(json, "created_at");
    return s;
}

namespace DeviceSessions {

QList<AccountDeviceSession> parseResponse(int statusCode, const QByteArray& body) {
    // Checked before the body is parsed, so an error answer is reported by its status and not as
    // unreadable JSON.
    if (statusCode != 200)
        throw DeviceLoadError(QStringLiteral("Exception: Failed to load devices: %1").arg(statusCode));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw DeviceLoadError(
            QStringLiteral("The server's answer cannot be read: %1").arg(error.errorString()));
    if (!doc.isArray())
        throw DeviceLoadError(QStringLiteral("The server's answer is not a list of devices."));
    QList<AccountDeviceSession> sessions;
    for (const QJsonValue& item : doc.array()) {
        if (!item.isObject())
            throw DeviceLoadError(QStringLiteral("A device in the server's answer is not an object."));
        sessions << AccountDeviceSession::fromJson(item.toObject());
    }
    // The stable sort leaves sessions with the same last activity in the server's order.
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const AccountDeviceSession& a, const AccountDeviceSession& b) {
                         return a.lastActive > b.lastActive;
                     });
    return sessions;
}

std::optional<QString> currentSessionId(const QList<AccountDeviceSession>& sessions,
                                        const std::optional<QString>& registeredDeviceId) {
    // An empty id counts as not registered; without this check it would match a session whose own
    // id is empty.
    if (!registeredDeviceId || registeredDeviceId->isEmpty())
        return std::nullopt;
    for (const AccountDeviceSession& s : sessions) {
        if (s.id == *registeredDeviceId)
            return s.id;
    }
    return std::nullopt;
}

QDateTime parseIsoDateTime(const QString& text, bool toLocalTime) {
    const QString trimmed = text.trimmed();
    // Each later reading is tried only when the one before failed. The second cuts a longer
    // fraction to three digits, so "10:00:00.123456Z" is read as "10:00:00.123Z"; the digits are
    // cut off, not rounded.
    QDateTime moment = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!moment.isValid()) {
        // Servers often send microseconds; keep the milliseconds.
        static const QRegularExpression fraction(QStringLiteral("(\\.\\d{3})\\d+"));
        QString shortened = trimmed;
        shortened.replace(fraction, QStringLiteral("\\1"));
        moment = QDateTime::fromString(shortened, Qt::ISODateWithMs);
    }
    if (!moment.isValid()) {
        // A bare day ("2025-03-07") is a moment too.
        const QDate day = QDate::fromString(trimmed, Qt::ISODate);
        // A bare day has no zone, so it becomes the start of that day in local time.
        if (day.isValid())
            moment = day.startOfDay();
    }
    if (!moment.isValid())
        return QDateTime();
    return toLocalTime ? moment.toLocalTime() : moment;
}

} // namespace DeviceSessions
