#include "core/sync/wire_time.h"

#include "core/utils/iso_time.h"

#include <QDateTime>

namespace WireTime {

QString utcText(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODateWithMs);
}

QString localDay(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds).date().toString(Qt::ISODate);
}

std::optional<qint64> parseSeconds(const QString& text) {
    const std::optional<QDateTime> moment = IsoTime::parse(text);
    if (!moment)
        return std::nullopt;
    // The fraction is below a second: stored times are whole seconds.
    const qint64 ms = moment->toMSecsSinceEpoch();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

} // namespace WireTime
