#pragma once

#include <QFont>
#include <QString>

class QLabel;

// Small section headings ("PINNED", "PERSONALIZACIÓN") in every language.
namespace HeadingStyle {
// Whether the text is written in a script whose letters join (Arabic, Persian, Syriac, N'Ko,
// Mongolian…): letter spacing would tear such words apart.
bool joinsLetters(const QString& text);
// The font with the letter spacing given, unless the text joins its letters.
QFont spaced(QFont font, const QString& text, QFont::SpacingType type, qreal spacing);
// How many pixels the text's marks (an accent or tilde over a capital) reach above the font's
// ascent, which a label's height does not count; 0 when they stay within it.
int markOverhang(const QFont& font, const QString& text);
// Gives the label its text with the spacing above (unless the script joins) and room at the
// top for marks over capitals, so neither the words nor their accents are cut.
void apply(QLabel* label, const QString& text, QFont::SpacingType type, qreal spacing);
} // namespace HeadingStyle
