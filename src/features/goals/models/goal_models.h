#pragma once

#include <QString>

// One goal book of a workspace: a titled list of goals.
struct GoalBookModel {
    QString id;
    QString workspaceId;
    QString title;

    bool operator==(const GoalBookModel&) const = default;
};

// One goal of a goal book: a line of text with a done flag.
struct GoalModel {
    QString id;
    QString description;
    bool completed = false;

    bool operator==(const GoalModel&) const = default;
};
