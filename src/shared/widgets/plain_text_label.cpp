#include "shared/widgets/plain_text_label.h"

PlainTextLabel::PlainTextLabel(QWidget* parent)
    : PlainTextLabel(QString(), parent) {
}

PlainTextLabel::PlainTextLabel(const QString& text, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
}
