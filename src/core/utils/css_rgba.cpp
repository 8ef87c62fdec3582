/*
 * Formats the alpha through QString::number, so its decimal point stays a point in every locale.
 */
#include "core/utils/css_rgba.h"

QString cssRgba(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 2));
}
