#pragma once

#include <QString>
#include <optional>

// Time as it travels between the device and the server.
namespace WireTime {
// Whole Unix seconds as UTC ISO-8601 with milliseconds: "2024-05-10T08:30:00.000Z".
QString utcText(qint64 seconds);
// The local calendar day of the instant: "2024-05-10". The store keeps days as local midnight,
// so the local day is the one the user picked, on every machine.
QString localDay(qint64 seconds);
// Reads an ISO-8601 date-time with an optional fraction and an optional "Z" or +hh:mm offset
// (none: local time), or a date alone (local midnight), into whole Unix seconds.
std::optional<qint64> parseSeconds(const QString& text);
} // namespace WireTime
