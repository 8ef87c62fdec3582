/*
 * Compiles the listed operations by expanding the list without a prefix.
 */
#include "core/database/app_database.h"

TOLVANE_DB_ALL_OPS()
