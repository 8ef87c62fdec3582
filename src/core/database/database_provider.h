#pragma once

#include "core/database/app_database.h"
#include "core/providers/registry.h"

// The one store object of the process, built on first read over openConnection(); the file
// opens with the first operation.
extern const Provider<AppDatabase> databaseProvider;
