#pragma once

#include "core/services/backup_service.h"
#include "core/sync/sync_service.h"

#include <QJsonObject>
#include <QList>
#include <QQueue>
#include <QStringList>
#include <stdexcept>

// Stands in for the sync engine: answers every cycle with the outcome the test set and records
// what was asked.
class FakeSyncService final : public SyncService {
    Q_OBJECT

public:
    using SyncService::SyncService;

    SyncOutcome outcome;
    int syncCalls = 0;
    // As between a sign-in and the end of its first cycle.
    bool deferDefaultWorkspace = false;
    bool defaultWorkspaceDeferred() const override { return deferDefaultWorkspace; }
    QStringList deletes; // "model/serverId"
    // Server deletes still waiting for the server.
    int queuedDeletes = 0;
    int queuedServerDeletes() const override { return queuedDeletes; }

    // How many of the values set on two devices the user has read, in all.
    qsizetype clashesRead = 0;
    void markClashesRead(qsizetype count) override { clashesRead += count; }

    // Published before the cycle ends, as the engine publishes why it failed.
    std::optional<SyncState> endState;
    // Publishes a state at once, as the engine does while it works.
    void publish(SyncState state) { publishSyncState(std::move(state)); }

    QCoro::Task<SyncOutcome> syncNow() override {
        ++syncCalls;
        if (endState)
            publishSyncState(*endState);
        // A cycle that ends well sends the deletes it found queued.
        if (outcome.kind == SyncOutcome::Kind::Done)
            _unsent.clear();
        co_return SyncOutcome(outcome);
    }
    QCoro::Task<> deleteFromServer(QString model, QString serverId) override {
        deletes << model + QLatin1Char('/') + serverId;
        _unsent << deletes.last();
        co_return;
    }
    bool serverDeleteQueued(const QString& model, const QString& serverId) const override {
        return _unsent.contains(model + QLatin1Char('/') + serverId);
    }

private:
    // Deletes asked for since the last cycle that ended well.
    QStringList _unsent;
};

// Stands in for the backup service with scripted answers.
class FakeBackupService final : public BackupService {
    Q_OBJECT

public:
    using BackupService::BackupService;

    std::optional<QString> exportThrows;
    ExportOutcome exportOutcome;
    QJsonObject picked{{QStringLiteral("success"), false},
                       {QStringLiteral("message"), QStringLiteral("No file selected")}};
    QJsonObject imported{{QStringLiteral("success"), true}};
    QList<QJsonObject> importedBackups;

    QCoro::Task<QJsonObject> exportAllData() override {
        if (exportThrows)
            throw std::runtime_error(exportThrows->toStdString());
        co_return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0.0")}};
    }
    QCoro::Task<ExportOutcome> exportToFile(QJsonObject) override { co_return ExportOutcome(exportOutcome); }
    QCoro::Task<QJsonObject> importFromFile() override { co_return QJsonObject(picked); }
    QCoro::Task<QJsonObject> importData(QJsonObject backup) override {
        importedBackups << backup;
        co_return QJsonObject(imported);
    }
};
