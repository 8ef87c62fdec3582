/*
 * Keeps the whole text apart from the cut text on show, and cuts it anew when the text, width,
 * font or height mode changes. Each such change ends in reflow, which sets the shown lines and the
 * height. keepToTextWidth must come after setHeightMode, which sets the horizontal policy back to
 * Ignored.
 */
#include "shared/widgets/elided_label.h"

#include "shared/widgets/elided_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : PlainTextLabel(parent)
    , _maxLines(std::max(1, maxLines)) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    _full = text;
    setToolTip(text);
    setAccessibleName(text);
    reflow();
}

void ElidedLabel::setHeightMode(Height mode) {
    _height = mode;
    setSizePolicy(QSizePolicy::Ignored, mode == Height::Lines ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    // In Lines mode setFixedHeight also set the maximum, which would go on holding the label down.
    if (mode == Height::AtLeastLines)
        setMaximumHeight(QWIDGETSIZE_MAX);
    reflow();
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics fm(font());
    // Counted from the shown text: two line breaks at a line spacing of 16 give 48 px.
    return {20, fm.lineSpacing() * std::max(1, int(text().count(QLatin1Char('\n'))) + 1)};
}

void ElidedLabel::keepToTextWidth() {
    _toTextWidth = true;
    setSizePolicy(QSizePolicy::Maximum, sizePolicy().verticalPolicy());
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
    QSize hint = minimumSizeHint();
    if (_toTextWidth) {
        const QMargins m = contentsMargins();
        hint.setWidth(std::max(hint.width(), QFontMetrics(font()).horizontalAdvance(_full) + m.left() +
                                                 m.right() + 2 * margin() + 1));
    }
    return hint;
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    PlainTextLabel::resizeEvent(event);
    // reflow can change the height and so bring another resize event; answering to width alone
    // ends that round.
    if (event->size().width() != event->oldSize().width())
        reflow();
}

void ElidedLabel::changeEvent(QEvent* event) {
    PlainTextLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        reflow();
        updateGeometry();
    }
}

void ElidedLabel::reflow() {
    const QStringList lines = elidedLines(font(), _full, std::max(20, contentsRect().width()), _maxLines);
    const QString shown = lines.join(QLatin1Char('\n'));
    if (shown != text())
        setText(shown);
    // An empty text gives no lines but keeps the height of one.
    const int height = QFontMetrics(font()).lineSpacing() * std::max<int>(1, int(lines.size()));
    if (_height == Height::Lines)
        setFixedHeight(height);
    else
        setMinimumHeight(height);
    updateGeometry();
}
