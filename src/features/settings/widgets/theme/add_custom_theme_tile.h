#pragma once

#include "shared/widgets/settings_ui.h"

// The tile that opens the editor for a new custom theme.
class AddCustomThemeTile final : public RoundedPanel {
    Q_OBJECT

public:
    AddCustomThemeTile(const QColor& panel, const QColor& text, std::function<void()> onTap,
                       QWidget* parent = nullptr);
};
