#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"

#include <QString>
#include <optional>

// The member filter of the workspace screens: the user id whose records they show, or none for
// all members. Kept for the life of the registry; nothing clears it on sign-out.
using SelectedUserIdHolder = StateHolder<std::optional<QString>>;
extern const Provider<SelectedUserIdHolder> selectedUserIdProvider;
