#include "shared/widgets/field_ink.h"

#include "core/utils/color_utils.h"

#include <QWidget>

void setFieldInk(QWidget* field, const QList<QColor>& grounds, const QColor& text, const QColor& hint,
                 double hintRatio) {
    QPalette palette = field->palette();
    const QColor ink = readableOn(grounds, text);
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(role, ink);
    palette.setColor(QPalette::PlaceholderText, readableOn(grounds, hint, hintRatio));
    field->setPalette(palette);
}
