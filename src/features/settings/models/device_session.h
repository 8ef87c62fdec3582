#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

// A failed load of the session list; what() is the text the devices page shows.
class DeviceLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit DeviceLoadError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// One session of the signed-in account as the server reports it. Named apart from the store's
// DeviceSession row: two classes of one name in one program would share their inline members.
struct AccountDeviceSession {
    QString id;
    QString deviceName;
    QString platform;
    std::optional<QString> osVersion;
    std::optional<QString> ipAddress;
    QDateTime lastActive;

    // Throws DeviceLoadError when a key holds a value of the wrong type or a date that cannot be
    // read.
    static AccountDeviceSession fromJson(const QJsonObject& json);
    friend bool operator==(const AccountDeviceSession&, const AccountDeviceSession&) = default;
};

namespace DeviceSessions {
// The sessions of a devices answer, newest activity first. Throws DeviceLoadError for a status
// other than 200, a body that is no JSON array, or a session that cannot be read.
QList<AccountDeviceSession> parseResponse(int statusCode, const QByteArray& body);

// The session of this installation: the one whose id is the id this device registered with;
// none when that id is unknown or the list does not hold it.
std::optional<QString> currentSessionId(const QList<AccountDeviceSession>& sessions,
                                        const std::optional<QString>& registeredDeviceId);

// An ISO-8601 date-time, in local time unless asked to keep the zone it was written in; invalid
// when the text cannot be read.
QDateTime parseIsoDateTime(const QString& text, bool toLocalTime = true);
} // namespace DeviceSessions
