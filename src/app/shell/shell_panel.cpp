/*
 * Paints flat colour areas and removes widgets that may still be handling an event.
 */
#include "app/shell/shell_panel.h"

#include <QPainter>

void ShellPanel::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), _color);
}

void retire(QWidget* widget) {
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}
