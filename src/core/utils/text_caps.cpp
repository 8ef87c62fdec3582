/*
 * Sorts a column name into one of three size classes and measures text against the larger cap of
 * that class. A text over the cap becomes an Overrun, which is put into words directly or through
 * an OverrunError, whose stored place and lengths can be worded again in another language.
 */
#include "core/utils/text_caps.h"

#include "i18n/translations.h"

#include <QLocale>

namespace TextCaps {

Caps capsOfColumn(QStringView column) {
    static constexpr QStringView documents[] = {u"content", u"delta_json", u"html_content", u"colors_json"};
    static constexpr QStringView texts[] = {u"description", u"cover_image"};
    for (const QStringView name : documents) {
        if (column == name)
            return kDocument;
    }
    for (const QStringView name : texts) {
        if (column == name)
            return kText;
    }
    // A name in neither list gets the tightest caps, so a column for longer text has to be listed
    // above.
    return kLine;
}

qsizetype capOfColumn(QStringView column) {
    return capsOfColumn(column).taken;
}

std::optional<Overrun> overrun(QStringView column, QStringView text) {
    const qsizetype cap = capOfColumn(column);
    // The cap itself still fits: a title of 32,767 characters passes, one of 32,768 gives an
    // Overrun.
    if (text.size() <= cap)
        return std::nullopt;
    return Overrun{column.toString(), text.size(), cap};
}

QString overrunText(const Overrun& over, const Translations& texts) {
    const QLocale numbers(languageCode(texts.locale()));
    return texts.textTooLong(numbers.toString(qint64(over.size)), numbers.toString(qint64(over.cap)));
}

static QString placedOverrunText(const QString& place, const Overrun& over, const Translations& texts) {
    return place + QStringLiteral(": ") + overrunText(over, texts);
}

// The base class is initialised before the members, so `over` is still whole when the message is
// built and is moved from only afterwards.
OverrunError::OverrunError(const QString& place, Overrun over)
    : std::runtime_error(placedOverrunText(place, over, Translations()).toStdString())
    , _place(place)
    , _over(std::move(over)) {
}

QString OverrunError::text(const Translations& texts) const {
    return placedOverrunText(_place, _over, texts);
}

} // namespace TextCaps
