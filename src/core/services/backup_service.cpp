/*
 * Makes the backup service from the database and the file dialogs in the registry, passed by
 * reference as its constructor asks.
 */
#include "core/services/backup_service.h"

#include "core/database/database_provider.h"
#include "core/platform/file_dialogs.h"
#include "core/services/export_import_service.h"

const Provider<BackupService>
backupServiceProvider(QStringLiteral("backupServiceProvider"), [](Registry& registry) -> BackupService* {
    return new ExportImportService(*registry.read(databaseProvider), *registry.read(fileDialogsProvider));
});
