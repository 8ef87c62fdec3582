/*
 * Turns a plain text label into a heading by changing only the size and weight of its font.
 */
#include "features/settings/widgets/theme/section_title.h"

#include "shared/widgets/settings_ui.h"

SectionTitle::SectionTitle(const QString& title, const QColor& color, QWidget* parent)
    : PlainTextLabel(title, parent) {
    QFont f = font();
    f.setPixelSize(18);
    f.setWeight(QFont::Bold);
    setFont(f);
    setLabelColor(this, color);
}
