#include "core/utils/text_caps.h"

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
    return kLine;
}

qsizetype capOfColumn(QStringView column) {
    return capsOfColumn(column).taken;
}

QString overCap(QStringView column, QStringView text) {
    const qsizetype cap = capOfColumn(column);
    if (text.size() <= cap)
        return QString();
    const QLocale english(QLocale::English);
    return QStringLiteral("%1 characters, more than the %2 this field holds")
        .arg(english.toString(qint64(text.size())), english.toString(qint64(cap)));
}

} // namespace TextCaps
