#pragma once

#include "core/services/backup_service.h"

#include <QPointer>

class AppDatabase;
class FileDialogs;

// Writes every workspace with its records, and the custom themes, to one backup file, and merges
// such a file back into the store. Reading, encoding, decoding and checking run off the UI thread;
// the import writes in one store transaction after the whole file has been checked, so a file
// that fails half-way changes nothing. Records the store already has (by id or server id) are
// never overwritten: they are skipped and counted.
class ExportImportService final : public BackupService {
    Q_OBJECT

public:
    ExportImportService(AppDatabase& db, FileDialogs& dialogs, QObject* parent = nullptr);

    QCoro::Task<QJsonObject> exportAllData() override;
    QCoro::Task<ExportOutcome> exportToFile(QJsonObject backup) override;
    QCoro::Task<QJsonObject> importFromFile() override;
    QCoro::Task<QJsonObject> importData(QJsonObject backup) override;

private:
    AppDatabase& _db;
    FileDialogs& _dialogs;
};
