#include "shared/widgets/plain_text_label.h"

#include "shared/widgets/label_direction.h"

#include <QEvent>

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
    QLabel::setAlignment(LabelDirection::placedFor(layoutDirection(), _alignment));
}
