#include "app/ringing_handler.h"

#include "core/router/redirects.h"
#include "core/router/ui/root_navigator.h"

#include <QPointer>
#include <QTimer>

void showRingingPage(const QString& payload, const std::optional<QString>& ringtonePath) {
    RootNavigator* navigator = navigatorKey().currentNavigator();
    if (!navigator)
        return;
    // The navigator as context: the call is dropped if it goes away before the next frame.
    QTimer::singleShot(0, navigator, [navigator, location = ringingLocation(payload, ringtonePath)] {
        navigator->push(location);
    });
}
