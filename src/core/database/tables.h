#pragma once

// Every table declaration of the store.
#include "core/database/tables/boards.h"
#include "core/database/tables/chat_invitations_devices.h"
#include "core/database/tables/events_alarms.h"
#include "core/database/tables/goals_summaries.h"
#include "core/database/tables/notes_pages.h"
#include "core/database/tables/themes_home_logs_sync.h"
#include "core/database/tables/timer.h"
#include "core/database/tables/timings_timelines.h"
#include "core/database/tables/workspaces.h"
