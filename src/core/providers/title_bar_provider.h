#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"

#include <QString>

// The text of the title bar. Screens assign it after their first frame; it keeps the last text
// assigned for the life of the registry.
class TitleBarNotifier final : public StateHolder<QString> {
    Q_OBJECT

public:
    explicit TitleBarNotifier(QObject* parent = nullptr)
        : StateHolder<QString>(initialTitle(), parent) {}

    // The text before any screen assigned one.
    static QString initialTitle() { return QStringLiteral("Tolvane"); }
};

extern const Provider<TitleBarNotifier> titleBarProvider;
