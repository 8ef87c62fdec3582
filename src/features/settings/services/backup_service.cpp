/*
 * Answers each backup action with one fixed refusal text, in the shape the interface promises its
 * callers. Exporting the data throws, writing a file ends as Failed with the text as its reason,
 * and both imports return the same object with "success" false.
 */
#include "features/settings/services/backup_service.h"

#include <stdexcept>

namespace {
QJsonObject refused() {
    return QJsonObject{{QStringLiteral("success"), false},
                       {QStringLiteral("message"), StandInBackupService::unavailableMessage()}};
}
} // namespace

QString StandInBackupService::unavailableMessage() {
    return QStringLiteral("Backup files are not available in this version.");
}

QCoro::Task<QJsonObject> StandInBackupService::exportAllData() {
    // The co_return below is never reached, but it makes this function a coroutine: the exception
    // is kept in the task and meets the caller at its co_await, not at the call.
    throw std::runtime_error(unavailableMessage().toStdString());
    co_return QJsonObject();
}

QCoro::Task<ExportOutcome> StandInBackupService::exportToFile(QJsonObject backup) {
    Q_UNUSED(backup)
    co_return ExportOutcome{ExportOutcome::Kind::Failed, unavailableMessage()};
}

QCoro::Task<QJsonObject> StandInBackupService::importFromFile() {
    co_return refused();
}

QCoro::Task<QJsonObject> StandInBackupService::importData(QJsonObject backup) {
    Q_UNUSED(backup)
    co_return refused();
}

const Provider<BackupService> backupServiceProvider(QStringLiteral("backupServiceProvider"),
                                                    [](Registry&) -> BackupService* {
                                                        return new StandInBackupService;
                                                    });
