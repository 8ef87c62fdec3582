#pragma once

#include <QString>
#include <optional>

// One planned timing of a day as listed in a workspace; the fields mirror the stored row.
struct TimingModel {
    QString id;
    // Day key, "2025-03-07".
    QString date;
    QString title;
    std::optional<QString> timeToSpendIn;
    // "RRGGBB", upper case, no "#".
    std::optional<QString> color;
    std::optional<QString> description;
    std::optional<QString> timeExpect;
    // "HH:MM:SS".
    std::optional<QString> timeStart;
    std::optional<QString> timeStop;
    bool slotted = false;
    // Grid columns covered, both inclusive.
    int startSlot = 0;
    int endSlot = 0;

    bool operator==(const TimingModel&) const = default;
};
