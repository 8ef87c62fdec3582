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
};

// Stands in for the backup service until it is part of the application: every action reports
// plainly that it cannot run yet.
class StandInBackupService final : public BackupService {
    Q_OBJECT

public:
    using BackupService::BackupService;

    QCoro::Task<QJsonObject> exportAllData() override;
    QCoro::Task<ExportOutcome> exportToFile(QJsonObject backup) override;
    QCoro::Task<QJsonObject> importFromFile() override;
    QCoro::Task<QJsonObject> importData(QJsonObject backup) override;

    static QString unavailableMessage();
};

extern const Provider<BackupService> backupServiceProvider;
