#include "shared/widgets/elided_text.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QTextLayout>

QStringList elidedLines(const QFont& font, const QString& text, int width, int maxLines) {
    QStringList lines;
    if (text.isEmpty() || width <= 0 || maxLines <= 0)
        return lines;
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
            lines << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QFont fittedFont(QFont font, const QString& text, int width, qreal minPointSize) {
    // Pixel sizes are turned into point sizes first so that both kinds shrink the same way.
    if (font.pixelSize() > 0)
        font.setPointSizeF(QFontInfo(font).pointSizeF());
    while (font.pointSizeF() > minPointSize && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPointSizeF(qMax(minPointSize, font.pointSizeF() * 0.9));
    return font;
}
