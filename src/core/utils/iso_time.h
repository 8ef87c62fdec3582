#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace IsoTime {

// Reads the ISO 8601 forms that servers and files write: a date alone (local midnight), a date and
// time without a zone (local time), or with "Z" or an offset of ±hh, ±hhmm or ±hh:mm. A fraction of
// a second (after "." or ",") is read to the millisecond. Anything else, days and times that do not
// exist among them, gives none.
std::optional<QDateTime> parse(const QString& text);

} // namespace IsoTime
