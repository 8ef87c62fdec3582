#include "core/utils/weekday_text.h"

#include <QLocale>

namespace WeekdayText {

QString shortName(int isoDay) {
    if (isoDay < 1 || isoDay > 7)
        return QString();
    return QLocale().dayName(isoDay, QLocale::ShortFormat);
}

QString compactName(int isoDay) {
    const QString name = shortName(isoDay);
    const QLocale::Language language = QLocale().language();
    // Two letters tell English days apart; other languages' short names are short already, and
    // cutting them could leave two days alike.
    if (language == QLocale::English || language == QLocale::C)
        return name.left(2);
    return name;
}

} // namespace WeekdayText
