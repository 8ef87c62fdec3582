/*
 * Paints one row of the numbered list by hand. The constructor and setSummary store the summary
 * and its number, and paintEvent works out every position from the current size and layout
 * direction, so a change needs only a repaint. The badge and the stripe share the importance
 * colour, which importanceColor picks by the exact stored text.
 */
#include "features/summaries/widgets/summary_card.h"

#include "core/utils/color_utils.h"
#include "shared/widgets/elided_text.h"

#include <QPainter>

SummaryCard::SummaryCard(const SummaryModel& summary, int number, bool isSelected, const Colors& colors,
                         QWidget* parent)
    : ColoredCard(isSelected, colors, parent)
    , _summary(summary)
    , _number(number) {
    setFixedHeight(kHeight);
    setAccessibleName(QString::number(number) + QStringLiteral(". ") + summary.title);
}

QColor SummaryCard::importanceColor(const QString& importance) {
    if (importance == QLatin1String("Spotlight"))
        return QColor(0xF6, 0xC8, 0x4C);
    if (importance == QLatin1String("Side Quest"))
        return QColor(0xF5, 0x9E, 0x0B);
    return QColor(0xC9, 0xD6, 0xE3);
}

void SummaryCard::setSummary(const SummaryModel& summary, int number) {
    // Equal content ends here, so filling a card again with what it already shows costs no
    // repaint.
    if (summary == _summary && number == _number)
        return;
    _summary = summary;
    _number = number;
    setAccessibleName(QString::number(number) + QStringLiteral(". ") + summary.title);
    update();
}

void SummaryCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box is one pixel smaller on each side because the focus outline is 2 wide and centred on
    // the edge; without the inset its outer half would be cut off.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The palette's text colour may be meant for its dark pages; on a light card it gives way.
    const QColor text = readableOn(backgroundColor(), colors().text);
    p.setPen(hasFocus() ? QPen(text, 2, Qt::DashLine) : Qt::NoPen);
    p.setBrush(backgroundColor());
    p.drawRoundedRect(box, 12, 12);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QColor accent = badgeColor();
    const int badgeSide = 46;
    const int top = (height() - badgeSide) / 2;
    QRect badge(12, top, badgeSide, badgeSide);
    QRect stripe(badge.right() + 10, 10, 4, height() - 20);
    // QRect::right() is left + width - 1. At a width of 400 the badge ends at 57, the stripe spans
    // 67 to 70 and the title starts at 82 with a width of 304, which leaves 14 free at the end.
    QRect title(stripe.right() + 12, 6, width() - stripe.right() - 12 - 14, height() - 12);
    if (rtl) {
        // The badge moves first because the stripe is placed from its new left edge; all widths
        // stay the same.
        badge.moveRight(width() - 12);
        stripe.moveRight(badge.left() - 10);
        title.moveLeft(14);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(badge, 10, 10);
    p.drawRoundedRect(stripe, 2, 2);
    QFont numberFont = font();
    numberFont.setBold(true);
    numberFont.setPixelSize(18);
    p.setFont(numberFont);
    p.setPen(textOnTint(accent));
    p.drawText(badge, Qt::AlignCenter, QString::number(_number));

    QFont titleFont = font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::Medium);
    p.setFont(titleFont);
    p.setPen(text);
    const QStringList lines = elidedLines(titleFont, _summary.title, title.width(), 2);
    const int lineHeight = QFontMetrics(titleFont).lineSpacing();
    // Centres the lines as one block: with a line height of 20, one line starts at 25 and two
    // start at 15.
    int y = title.top() + (title.height() - lineHeight * int(lines.size())) / 2;
    for (const QString& line : lines) {
        p.drawText(QRect(title.left(), y, title.width(), lineHeight),
                   (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}
