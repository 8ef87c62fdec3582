/*
 * Cuts the operations of a Delta into lines at each "\n" and tells from a line's attributes which
 * kind of block it is; the HTML writer groups its lines by that kind.
 */
#include "core/richtext/delta_lines.h"

#include "core/richtext/delta_attributes.h"

QList<DeltaLine> deltaLines(const Delta& delta) {
    QList<DeltaLine> lines;
    DeltaLine current;
    for (const DeltaOp& op : delta.ops()) {
        if (op.isEmbed()) {
            current.runs.append(op);
            continue;
        }
        qsizetype start = 0;
        // For "a\n\nb" the passes give a line holding "a", a line without runs, and then "b",
        // which stays in current until a later "\n" or the end of the document closes it.
        while (start <= op.text.size()) {
            const qsizetype newline = op.text.indexOf(QLatin1Char('\n'), start);
            const qsizetype end = newline < 0 ? op.text.size() : newline;
            if (end > start)
                current.runs.append(DeltaOp::textRun(op.text.mid(start, end - start), op.attributes));
            if (newline < 0)
                break;
            current.attributes = op.attributes;
            lines.append(std::move(current));
            // A moved-from line has no dependable content, so the next one starts from a new
            // object.
            current = DeltaLine();
            start = newline + 1;
        }
    }
    if (!current.runs.isEmpty())
        lines.append(std::move(current));
    return lines;
}

LineKind lineKind(const QJsonObject& a) {
    namespace A = DeltaAttributes;
    const QString list = a.value(QLatin1String(A::kList)).toString();
    if (list == QLatin1String("ordered") || list == QLatin1String("bullet") ||
        list == QLatin1String("checked") || list == QLatin1String("unchecked"))
        return LineKind::List;
    if (A::isOn(a.value(QLatin1String(A::kCodeBlock))))
        return LineKind::Code;
    if (A::headerLevel(a.value(QLatin1String(A::kHeader))))
        return LineKind::Header;
    if (A::isOn(a.value(QLatin1String(A::kBlockquote))))
        return LineKind::Quote;
    return LineKind::Paragraph;
}
