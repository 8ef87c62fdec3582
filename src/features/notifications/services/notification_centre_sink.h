#pragma once

#include "core/managers/in_app_notification_sink.h"

class Registry;

// Puts the reminder facade's notes first in the registry's notification centre, as unread
// system notes kept on this device only.
class NotificationCentreSink final : public InAppNotificationSink {
public:
    explicit NotificationCentreSink(Registry& registry)
        : _registry(registry) {}

    void add(InAppNote note) override;

private:
    Registry& _registry;
};
