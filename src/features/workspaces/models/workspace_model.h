#pragma once

#include <QString>

// One workspace as listed.
struct WorkspaceModel {
    QString id;
    QString name;
    // An emoji, possibly empty.
    QString icon;
    // "#RRGGBB".
    QString color;

    bool operator==(const WorkspaceModel&) const = default;
};
