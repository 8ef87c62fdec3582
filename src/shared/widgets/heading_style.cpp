/*
 * Fits a label for its heading: apply() takes the font from spaced(), which leaves joined scripts
 * unspread, then measures that same font and text for the top margin.
 */
#include "shared/widgets/heading_style.h"

#include <QFontMetrics>
#include <QLabel>

namespace HeadingStyle {

bool joinsLetters(const QString& text) {
    for (const QChar c : text) {
        switch (c.script()) {
        case QChar::Script_Arabic:
        case QChar::Script_Syriac:
        case QChar::Script_Nko:
        case QChar::Script_Mongolian:
        case QChar::Script_Mandaic:
        case QChar::Script_PhagsPa:
        case QChar::Script_Thaana:
            return true;
        default:
            break;
        }
    }
    return false;
}

QFont spaced(QFont font, const QString& text, QFont::SpacingType type, qreal spacing) {
    // Setting 100 per cent, rather than leaving the font alone, clears spacing an earlier text put
    // on the label.
    if (joinsLetters(text))
        font.setLetterSpacing(QFont::PercentageSpacing, 100);
    else
        font.setLetterSpacing(type, spacing);
    return font;
}

int markOverhang(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    const QRect ink = metrics.tightBoundingRect(text);
    // The ink's top is measured from the baseline, upwards negative.
    return qMax(0, -ink.top() - metrics.ascent());
}

void apply(QLabel* label, const QString& text, QFont::SpacingType type, qreal spacing) {
    const QFont font = spaced(label->font(), text, type, spacing);
    label->setFont(font);
    label->setText(text);
    // The top margin is replaced, not added to, so repeated calls don't pile up: ink 14 above the
    // baseline with an ascent of 12 gives 2 + 1 = 3 pixels.
    const QMargins margins = label->contentsMargins();
    label->setContentsMargins(margins.left(), markOverhang(font, text) + 1, margins.right(),
                              margins.bottom());
}

} // namespace HeadingStyle
