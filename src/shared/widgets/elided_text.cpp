#include "shared/widgets/elided_text.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QTextLayout>
#include <utility>

namespace {
// The lines of `text` as elidedLines gives them; `complete` tells whether they are the lines of a
// longer text that starts with this one as well (the text ran past the last line).
QStringList linesLaidOut(const QFont& font, const QString& text, int width, int maxLines, bool* complete) {
    QStringList lines;
    *complete = false;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const QFontMetrics metrics(font);
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            // What is left is wider than the line: the elided line ends at the same place
            // whatever follows it.
            *complete = metrics.horizontalAdvance(rest) > width;
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}
} // namespace

QStringList elidedLines(const QFont& font, const QString& text, int width, int maxLines) {
    if (text.isEmpty() || width <= 0 || maxLines <= 0)
        return {};
    // A long text (a note's body on its card) is laid out and measured only as far as the lines
    // can reach: a beginning of it some times longer than the lines hold gives the same lines, at
    // a fraction of the cost. When that beginning runs out before the last line is full, the
    // whole text is laid out after all.
    const qsizetype reach = qMax<qsizetype>(256, qsizetype(maxLines + 1) * width / 2);
    if (text.size() > reach) {
        bool complete = false;
        QStringList lines = linesLaidOut(font, text.left(reach), width, maxLines, &complete);
        if (complete)
            return lines;
    }
    bool complete = false;
    return linesLaidOut(font, text, width, maxLines, &complete);
}

namespace {
// Pixel sizes are turned into point sizes, so that both kinds scale the same way.
QFont inPoints(QFont font) {
    if (font.pixelSize() > 0)
        font.setPointSizeF(QFontInfo(font).pointSizeF());
    return font;
}
} // namespace

QFont fittedFont(QFont font, const QString& text, int width, qreal minPointSize) {
    font = inPoints(std::move(font));
    while (font.pointSizeF() > minPointSize && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPointSizeF(qMax(minPointSize, font.pointSizeF() * 0.9));
    return font;
}

QFont workspaceIconFont(QFont font) {
    font = inPoints(std::move(font));
    font.setPointSizeF(font.pointSizeF() * 1.6);
    return font;
}
