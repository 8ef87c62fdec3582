#pragma once

#include "shared/widgets/plain_text_label.h"

// A plain-text label that shows at most maxLines lines of its text at its current width, the
// last one cut with an ellipsis.
class ElidedLabel final : public PlainTextLabel {
    Q_OBJECT

public:
    ElidedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);
    const QString& fullText() const { return m_full; }
    void setFullText(const QString& text);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reflow();

    QString m_full;
    int m_maxLines;
};
