#pragma once

#include "core/providers/registry.h"

#include <QObject>

// Keeps the application's Qt palette and style sheet in step with the toolkit theme of the
// current palette. Created once by the root view.
class ThemeApplier final : public QObject {
    Q_OBJECT

public:
    explicit ThemeApplier(Registry& registry, QObject* parent = nullptr);

private:
    void apply();
    Registry& _registry;
};
