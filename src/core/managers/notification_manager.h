#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>

class Registry;

// The one place where reminders meet the platform and the ringing screen. Static only: start-up
// installs the registry and the ringing callback before the first frame.
class NotificationManager final {
public:
    using RingingHandler =
        std::function<void(const QString& payload, const std::optional<QString>& ringtonePath)>;

    NotificationManager() = delete;

    // The time zone and the local-notifications service. The zone comes from the system; a
    // failure to read it keeps the default zone.
    static QCoro::Task<> init();

    static Registry* rootContainer;
    static RingingHandler ringingScreenHandler;
    static void setRingingHandler(RingingHandler handler);

    // Opens the ringing screen through the installed callback; without one, nothing happens.
    static void showRingingScreen(const QString& payload, const std::optional<QString>& ringtonePath);
    // Adds an in-app notification to the notification centre once it exists; until then, and
    // before start-up installed the registry, nothing happens.
    static void addInAppNotification(const QString& title, const QString& body, const QString& payload);
};
