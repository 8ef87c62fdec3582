#pragma once

#include <QString>
#include <optional>

// One summary of a workspace as listed.
struct SummaryModel {
    QString id;
    QString title;
    // "Standard", "Spotlight" or "Side Quest", stored in English whatever the language; a value
    // that arrived from elsewhere is kept as it is.
    QString importance;
    std::optional<QString> description;

    bool operator==(const SummaryModel&) const = default;
};
