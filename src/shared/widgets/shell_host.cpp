/*
 * Climbs from a widget's parent to the nearest ancestor that is a ShellHost, skipping the widget
 * itself.
 */
#include "shared/widgets/shell_host.h"

#include <QWidget>

ShellHost* ShellHost::of(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* host = dynamic_cast<ShellHost*>(w))
            return host;
    }
    return nullptr;
}
