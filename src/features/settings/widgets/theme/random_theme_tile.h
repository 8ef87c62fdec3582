#pragma once

#include "shared/widgets/settings_ui.h"

class Registry;

// The tile that picks a palette at random.
class RandomThemeTile final : public RoundedPanel {
    Q_OBJECT

public:
    RandomThemeTile(Registry& registry, const QColor& panel, const QColor& accent, const QColor& text,
                    std::function<void()> onTap, QWidget* parent = nullptr);
};
