#pragma once

#include "core/providers/registry.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <qcorotask.h>

// How writing a backup file ended: written, cancelled by the user in both dialogs, or failed
// (with the reason), so that a failure is never shown as a cancellation.
struct ExportOutcome {
    enum class Kind { Written, Cancelled, Failed };
    Kind kind = Kind::Written;
    QString message;
};

// The backup of all workspaces and custom themes, as the settings screen uses it.
class BackupService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The complete backup object; throws when the store cannot be read.
    virtual QCoro::Task<QJsonObject> exportAllData() = 0;
    virtual QCoro::Task<ExportOutcome> exportToFile(QJsonObject backup) = 0;
    // {"success": true, "data": backup} or {"success": false, "message": why}. Never throws.
    virtual QCoro::Task<QJsonObject> importFromFile() = 0;
    // {"success": true, "message": summary, ...} or {"success": false, "message": why}. Never throws.
    virtual QCoro::Task<QJsonObject> importData(QJsonObject backup) = 0;

Q_SIGNALS:
    // How far reading the picked file (importFromFile) or checking it (importData) has come, in
    // percent; may be emitted from a worker thread.
    void importProgress(int percent);
};

// The application's backup service (ExportImportService over the store and the file dialogs).
extern const Provider<BackupService> backupServiceProvider;
