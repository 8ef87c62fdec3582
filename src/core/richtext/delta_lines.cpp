#include "core/richtext/delta_lines.h"

QList<DeltaLine> deltaLines(const Delta& delta) {
    QList<DeltaLine> lines;
    DeltaLine current;
    for (const DeltaOp& op : delta.ops()) {
        if (op.isEmbed()) {
            current.runs.append(op);
            continue;
        }
        qsizetype start = 0;
        while (start <= op.text.size()) {
            const qsizetype newline = op.text.indexOf(QLatin1Char('\n'), start);
            const qsizetype end = newline < 0 ? op.text.size() : newline;
            if (end > start)
                current.runs.append(DeltaOp::textRun(op.text.mid(start, end - start), op.attributes));
            if (newline < 0)
                break;
            current.attributes = op.attributes;
            lines.append(std::move(current));
            current = DeltaLine();
            start = newline + 1;
        }
    }
    if (!current.runs.isEmpty())
        lines.append(std::move(current));
    return lines;
}
