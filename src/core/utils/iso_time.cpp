/*
 * Matches the trimmed text against one pattern, then checks date, time and offset in turn, with
 * none returned at the first failure; the zone part decides between local time, UTC and a fixed
 * offset.
 */
#include "core/utils/iso_time.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace IsoTime {

std::optional<QDateTime> parse(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?(Z|z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        // Padding, then cutting to three digits, truncates without rounding: "5" becomes 500 ms,
        // "1239" becomes 123 ms.
        const int ms = m.hasCaptured(7) ? (m.captured(7) + QStringLiteral("00")).left(3).toInt() : 0;
        // Seconds left out are captured as empty text, which toInt() reads as 0.
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
        if (!time.isValid())
            return std::nullopt;
    }
    const QString zone = m.captured(8);
    QDateTime moment;
    if (zone.isEmpty()) {
        moment = QDateTime(date, time);
    } else if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0) {
        moment = QDateTime(date, time, QTimeZone::utc());
    } else {
        // With sign and colon gone, "+05:30" becomes "0530": 5 hours and 30 minutes, or 19800
        // seconds east of UTC.
        const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        moment = QDateTime(date, time, QTimeZone(sign * (hours * 3600 + minutes * 60)));
    }
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

} // namespace IsoTime
