#pragma once

#include <QString>

// "HH:MM:SS" of a number of whole seconds. Hours are not wrapped at 24 and may have more than
// two digits (360000 s is "100:00:00"); a negative count is shown as zero.
QString formatDuration(qint64 seconds);

// Short amounts of time with the interface language's units: "2h", "45m", "1h 30m", "3d" in
// English. Numbers keep ASCII digits in every language, as every number put into a text does.
namespace UnitText {
QString hours(qint64 hours);
QString minutes(qint64 minutes);
QString days(qint64 days);
// Hours and minutes of whole seconds; only the minutes under an hour ("45m").
QString hoursAndMinutes(qint64 seconds);
// Hours with their minutes on a clock face ("1:05h"); only the minutes under an hour.
QString clockHours(qint64 seconds);
} // namespace UnitText
