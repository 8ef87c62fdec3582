#include "shared/widgets/plain_text_label.h"

#include <QEvent>
#include <QStyle>

PlainTextLabel::PlainTextLabel(QWidget* parent)
    : PlainTextLabel(QString(), parent) {
}

PlainTextLabel::PlainTextLabel(const QString& text, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    applyAlignment();
}

void PlainTextLabel::setAlignment(Qt::Alignment alignment) {
    _alignment = alignment;
    applyAlignment();
}

void PlainTextLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        applyAlignment();
}

void PlainTextLabel::applyAlignment() {
    // The label would otherwise place a text by the text's own direction; an absolute side taken
    // from the widget's direction keeps the interface's order.
    Qt::Alignment alignment = _alignment;
    if (!(alignment & Qt::AlignAbsolute) && !(alignment & (Qt::AlignHCenter | Qt::AlignJustify)))
        alignment = QStyle::visualAlignment(layoutDirection(), alignment) | Qt::AlignAbsolute;
    QLabel::setAlignment(alignment);
}
