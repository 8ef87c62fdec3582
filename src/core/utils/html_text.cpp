/*
 * Turns HTML into one plain string in two steps: tags go first, then entities are decoded, so an
 * escaped "&lt;b&gt;" survives as the visible text "<b>" instead of being removed as a tag.
 */
#include "core/utils/html_text.h"

#include <QRegularExpression>
#include <array>
#include <utility>

QString stripHtml(const QString& html) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.remove(tag);

    static const std::array<std::pair<QLatin1String, QLatin1Char>, 6> entities{{
        {QLatin1String("&nbsp;"), QLatin1Char(' ')},
        {QLatin1String("&amp;"), QLatin1Char('&')},
        {QLatin1String("&lt;"), QLatin1Char('<')},
        {QLatin1String("&gt;"), QLatin1Char('>')},
        {QLatin1String("&quot;"), QLatin1Char('"')},
        {QLatin1String("&#39;"), QLatin1Char('\'')},
    }};
    // One left-to-right pass: a decoded "&" never starts another entity.
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        bool replaced = false;
        if (text.at(i) == QLatin1Char('&')) {
            for (const auto& [entity, ch] : entities) {
                // The match is exact and case-sensitive; an entity outside the table keeps its "&"
                // and is copied on as written, one character at a time.
                if (QStringView(text).mid(i).startsWith(entity)) {
                    out.append(ch);
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out.append(text.at(i++));
    }
    return out.trimmed();
}
