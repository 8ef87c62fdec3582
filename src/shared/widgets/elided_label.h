#pragma once

#include "shared/widgets/plain_text_label.h"

// A plain-text label that shows at most maxLines lines of its text at its current width, wrapped
// at word boundaries, the last line cut with an ellipsis. The whole text stays readable as its
// tooltip and for screen readers.
class ElidedLabel final : public PlainTextLabel {
    Q_OBJECT

public:
    // Exactly as high as the lines shown, or at least that high when the layout gives it more
    // (the text then sits centred in the height).
    enum class Height { Lines, AtLeastLines };

    ElidedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

    const QString& fullText() const { return _full; }
    void setFullText(const QString& text);
    void setHeightMode(Height mode);
    // As wide as its whole text where the row has room for it, narrower (the text cut) where it
    // has not: a mark or badge after it in a row stays beside it.
    void keepToTextWidth();
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void reflow();

    QString _full;
    int _maxLines;
    Height _height = Height::Lines;
    bool _toTextWidth = false;
};
