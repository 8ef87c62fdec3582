/*
 * Keeps the full text apart from the shown one and cuts it again when the text or the width
 * changes. reflow gets the lines from elidedLines, joins them with line breaks and fixes the
 * height to their number; the size hints count those breaks.
 */
#include "features/dashboard/widgets/elided_label.h"

#include "shared/widgets/elided_text.h"

#include <QFontMetrics>
#include <QResizeEvent>

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : PlainTextLabel(parent)
    , m_full(text)
    , m_maxLines(std::max(1, maxLines)) {
    // The width comes from the layout alone, so a long text cannot widen the card.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setToolTip(text);
    reflow();
}

void ElidedLabel::setFullText(const QString& text) {
    m_full = text;
    setToolTip(text);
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
    // reflow changes the height itself, so reacting to the width alone keeps its own resize from
    // starting it again.
    if (event->size().width() != event->oldSize().width())
        reflow();
}

void ElidedLabel::reflow() {
    const int w = std::max(20, width());
    const QStringList lines = elidedLines(font(), m_full, w, m_maxLines);
    const QString shown = lines.join(QLatin1Char('\n'));
    if (shown != text()) {
        setText(shown);
        setFixedHeight(QFontMetrics(font()).lineSpacing() * std::max<qsizetype>(1, lines.size()));
        updateGeometry();
    }
}
