/*
 * Scales the label's own font, so 10 pt text gets a 12 pt heading; markup in it shows literally.
 */
#include "shared/widgets/dialog_heading.h"

#include <QLabel>

QLabel* dialogHeading(const QString& text, QWidget* parent) {
    auto* heading = new QLabel(text, parent);
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    return heading;
}
