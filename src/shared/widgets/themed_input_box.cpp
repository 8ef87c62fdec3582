#include "shared/widgets/themed_input_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ThemedInputBox::ThemedInputBox(const QString& label, const QColor& backgroundColor,
                               const QColor& focusedBackgroundColor, const QColor& textColor, QWidget* parent)
    : QFrame(parent)
    , m_label(label)
    , m_background(backgroundColor)
    , m_focusedBackground(focusedBackgroundColor)
    , m_text(textColor)
    , m_floating(new QLabel(this))
    , m_row(new QHBoxLayout) {
    m_floating->setTextFormat(Qt::PlainText);
    QFont small = m_floating->font();
    small.setPixelSize(12);
    m_floating->setFont(small);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 8, 6);
    column->setSpacing(0);
    column->addWidget(m_floating);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(4);
    column->addLayout(m_row);
    setColors(backgroundColor, focusedBackgroundColor, textColor);
}

void ThemedInputBox::setInput(QWidget* input) {
    m_input = input;
    input->installEventFilter(this);
    m_row->insertWidget(0, input, 1);
    setFocusProxy(input);
    input->setAccessibleName(m_label);
    refreshLabel();
}

void ThemedInputBox::setColors(const QColor& backgroundColor, const QColor& focusedBackgroundColor,
                               const QColor& textColor) {
    m_background = backgroundColor;
    m_focusedBackground = focusedBackgroundColor;
    m_text = textColor;
    m_floating->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(withOpacity(textColor, 0.7))));
    colorsChanged();
    update();
}

void ThemedInputBox::setLabel(const QString& label) {
    m_label = label;
    // The label is what a screen reader names the field by, also while it is shown as a hint.
    if (m_input)
        m_input->setAccessibleName(label);
    refreshLabel();
}

void ThemedInputBox::refreshLabel() {
    // The row keeps its height while empty, so the box never jumps when the label moves.
    const bool floats = labelFloats() || m_focused;
    m_floating->setText(floats ? m_label : QStringLiteral(" "));
    labelPlaced(floats);
}

bool ThemedInputBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_focused = event->type() == QEvent::FocusIn;
        refreshLabel();
        update();
    }
    return QFrame::eventFilter(watched, event);
}

void ThemedInputBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(m_text, 0.3), 1));
    painter.setBrush(currentBackground());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
