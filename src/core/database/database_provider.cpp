/*
 * Gives the registry a factory that allocates the store on request.
 */
#include "core/database/database_provider.h"

const Provider<AppDatabase> databaseProvider(QStringLiteral("databaseProvider"),
                                             [](Registry&) { return new AppDatabase(openConnection()); });
