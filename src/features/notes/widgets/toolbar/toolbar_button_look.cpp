#include "features/notes/widgets/toolbar/toolbar_button_look.h"

#include "core/utils/color_utils.h"
#include "core/utils/material_scheme.h"

#include <QPalette>
#include <QWidget>

namespace ToolbarButtonLook {
QString glyphButtonStyle(const QColor& fill, const QColor& text, bool bold) {
    return QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 8px;"
                          " min-width: 34px; min-height: 34px; font-size: 15px; font-weight: %3; }"
                          "QToolButton:hover { background: rgba(255,255,255,0.18); }"
                          "QToolButton:focus { border: 2px solid %2; }")
        .arg(fill.isValid() ? fill.name(QColor::HexArgb) : QStringLiteral("transparent"), text.name(),
             bold ? QStringLiteral("bold") : QStringLiteral("normal"));
}

// The toolbar's own text colour on a light fill when the style is on; a softer text colour,
// still 3:1 against the toolbar, when it is off. A fixed grey and white read on the dark
// palettes only.
QString styleButtonLook(const QWidget* button, bool active) {
    const QColor text = button->palette().color(QPalette::WindowText);
    const QColor back = button->palette().color(QPalette::Window);
    if (active)
        return glyphButtonStyle(withOpacity(text, 0.2), text, true);
    const QColor soft = blendColors(back, text, 0.4);
    return glyphButtonStyle(QColor(), contrastRatio(soft, back) >= 3.0 ? soft : text, true);
}
} // namespace ToolbarButtonLook
