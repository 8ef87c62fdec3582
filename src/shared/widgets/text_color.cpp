/*
 * Changes a copy of the palette, since the widget takes up new colours through setPalette.
 */
#include "shared/widgets/text_color.h"

#include <QPalette>
#include <QWidget>

void setWindowTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}
