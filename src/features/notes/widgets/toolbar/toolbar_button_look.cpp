#include "features/notes/widgets/toolbar/toolbar_button_look.h"

#include "core/utils/color_utils.h"
#include "core/utils/material_scheme.h"

#include <QPalette>
#include <QWidget>

namespace ToolbarButtonLook {
QString glyphButtonStyle(const QColor& fill, const QColor& text, bool bold) {
    return QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 8px;"
                          " min-width: 34px; min-height: 34px; font-size: %4px; font-weight: %3; }"
                          "QToolButton:hover { background: rgba(255,255,255,0.18); }"
                          "QToolButton:focus { border: 2px solid %2; }")
        .arg(fill.isValid() ? fill.name(QColor::HexArgb) : QStringLiteral("transparent"), text.name(),
             bold ? QStringLiteral("bold") : QStringLiteral("normal"))
        .arg(glyphPixels);
}

// White on a faint white fill when the style is on, grey when it is off, as on a dark toolbar;
// each moved towards black only as far as it takes to read (4.5:1) on the toolbar under it, so
// that on a light toolbar too both read and the fill tells them apart. The colours are the
// toolbar's (the nearest parent that paints its own background), not the button's own, which
// its style sheet sets.
QString styleButtonLook(const QWidget* button, bool active) {
    const QWidget* bar = button->parentWidget() ? button->parentWidget() : button;
    while (!bar->autoFillBackground() && bar->parentWidget())
        bar = bar->parentWidget();
    const QColor back = bar->palette().color(QPalette::Window);
    if (active) {
        const QColor fill = withOpacity(readableOn(back, Qt::white), 0.18);
        // A little over 4.5:1: the fill's alpha is rounded to 8 bits in the style sheet.
        return glyphButtonStyle(fill, readableOn(composited(fill, back), Qt::white, 4.7), true);
    }
    return glyphButtonStyle(QColor(), readableOn(back, QColor(0x9E, 0x9E, 0x9E)), true);
}
} // namespace ToolbarButtonLook
