#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// One calendar event of a workspace as listed.
struct EventModel {
    QString id;
    QString title;
    std::optional<QString> description;
    // Local date and time (whole seconds in the store).
    QDateTime date;
    // "none", "daily", "weekly", "monthly" or "custom"; stored, synced and shown only.
    QString recurrence;
    // Days between occurrences for "custom".
    std::optional<int> customInterval;
    // 0 or none: no reminder.
    std::optional<int> reminderMinutesBefore;
    bool isCompleted = false;

    bool operator==(const EventModel&) const = default;
};
