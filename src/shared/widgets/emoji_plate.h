#pragma once

#include <QColor>
#include <QPixmap>
#include <QPushButton>
#include <QString>

class QFont;

// An emoji that is all a button shows is the button's icon. Its colours are its own and cannot
// follow the palette: where they do not stand out from the ground the button sits on, the button
// lays a plate under it, the ground moved just far enough (groundUnderPicture) for half of the
// emoji's body to read 3:1 on it.
//
// The plate for `emoji` drawn `pixelSize` pixels high on `ground`: `ground` itself where the
// emoji reads on it as it is, and for a glyph drawn in the pen's colour (which is no picture).
QColor plateUnderEmoji(const QString& emoji, int pixelSize, const QColor& ground);
// The style sheet rule of a widget of `type` (a tool button, a label) that lays that plate, rounded,
// empty where none is needed.
QString emojiPlateRule(const QString& emoji, int pixelSize, const QColor& ground,
                       const QString& type = QStringLiteral("QToolButton"));

// The emoji that opens a button's label ("📊 Dashboard") as the button's icon, drawn once for the
// process, font, scale and direction: a colour font's glyphs are pictures, decoded again whenever
// a text that holds one is measured or drawn. Null where the emoji is drawn as a glyph in the
// pen's colour (no colour font has it): that one belongs in the text, in the text's colour.
QPixmap emojiLabelIcon(const QString& emoji, const QFont& font, qreal devicePixelRatio,
                       Qt::LayoutDirection direction);

// An emoji shown alone (a header's, a button's), drawn once in the same way, as large as the text
// would be; null as above.
QPixmap emojiPicture(const QString& emoji, const QFont& font, qreal devicePixelRatio);

// How many emoji pictures (the two kinds above) the process has drawn so far: what was not found
// drawn already.
int emojiPicturesDrawn();

// A button that reads "emoji label" and looks as if that were its text, with the emoji drawn once
// (emojiLabelIcon), so that measuring and painting the button costs what its label alone costs.
class EmojiLabelButton final : public QPushButton {
public:
    EmojiLabelButton(QString emoji, QString label, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void picture();

    QString _emoji;
    QString _label;
};
