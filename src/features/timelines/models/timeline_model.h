#pragma once

#include <QString>
#include <optional>

// One timeline as listed in a workspace; the fields mirror the stored row.
struct TimelineModel {
    QString id;
    QString title;
    // Free text, or the path of a file chosen in the editor.
    std::optional<QString> timeToSpendIn;
    std::optional<QString> description;
    // "HH:MM:SS".
    std::optional<QString> timeExpect;

    bool operator==(const TimelineModel&) const = default;
};
