#pragma once

#include "features/notes/widgets/toolbar/style_button.h"

// A list kind ("ordered", "bullet", "unchecked"): white while the selection's line is in any
// list.
class ListButton final : public StyleButton {
    Q_OBJECT

public:
    ListButton(RichTextController* controller, const QString& kind, const QString& glyph,
               const QString& accessibleName, QWidget* parent = nullptr)
        : StyleButton(controller, QStringLiteral("list"), kind, glyph, accessibleName, parent) {}
};
