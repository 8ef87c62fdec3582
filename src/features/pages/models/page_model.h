#pragma once

#include <QString>
#include <optional>

// One HTML page of a workspace as listed.
struct PageModel {
    QString id;
    QString title;
    QString htmlContent;
    bool isPublic = false;
    // Assigned by the server once the page is public and synced.
    std::optional<QString> publicToken;
    bool communityVisible = true;
    std::optional<QString> templateId;

    bool operator==(const PageModel&) const = default;
};
