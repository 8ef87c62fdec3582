#include "features/events/services/event_reminders.h"

const Provider<EventReminders> eventRemindersProvider(QStringLiteral("eventRemindersProvider"),
                                                      [](Registry&) { return new EventReminders; });
