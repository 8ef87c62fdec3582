#include "shared/widgets/elided_label.h"

#include "shared/widgets/elided_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : PlainTextLabel(parent)
    , m_maxLines(std::max(1, maxLines)) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    m_full = text;
    setToolTip(text);
    setAccessibleName(text);
    reflow();
}

void ElidedLabel::setHeightMode(Height mode) {
    m_height = mode;
    setSizePolicy(QSizePolicy::Ignored, mode == Height::Lines ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    if (mode == Height::AtLeastLines)
        setMaximumHeight(QWIDGETSIZE_MAX);
    reflow();
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics fm(font());
    return {20, fm.lineSpacing() * std::max(1, int(text().count(QLatin1Char('\n'))) + 1)};
}

QSize ElidedLabel::sizeHint() const {
    return minimumSizeHint();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    PlainTextLabel::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        reflow();
}

void ElidedLabel::changeEvent(QEvent* event) {
    PlainTextLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        reflow();
}

void ElidedLabel::reflow() {
    const QStringList lines = elidedLines(font(), m_full, std::max(20, contentsRect().width()), m_maxLines);
    const QString shown = lines.join(QLatin1Char('\n'));
    if (shown != text())
        setText(shown);
    const int height = QFontMetrics(font()).lineSpacing() * std::max<int>(1, int(lines.size()));
    if (m_height == Height::Lines)
        setFixedHeight(height);
    else
        setMinimumHeight(height);
    updateGeometry();
}
