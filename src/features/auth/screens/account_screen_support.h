#pragma once

#include "core/providers/registry.h"

#include <QString>

class QWidget;

// Steps the account screens share.
namespace AccountScreens {
// Sets the title bar's text (a fixed English text in every language).
void setTitle(Registry& registry, const QString& title);
// After the frame in which a screen saw the user signed in: on to the workspaces.
void leaveForWorkspaces(QWidget* screen);
// Puts `next` in the place of `screen` in the account flow.
void replaceWith(QWidget* screen, QWidget* next);
} // namespace AccountScreens
