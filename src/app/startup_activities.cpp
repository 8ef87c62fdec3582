#include "app/startup_activities.h"

#include "app/tolvane_application.h"
#include "core/managers/aes_gcm.h"
#include "core/managers/notification_manager.h"
#include "core/managers/secret_protector.h"
#include "core/managers/token_storage.h"
#include "core/platform/local_notifications_dbus.h"
#include "core/utils/spawn.h"

#include <QFile>
#include <QFileInfo>
#include <fontconfig/fontconfig.h>

StartupActivities::StartupActivities(const QString& storePath)
    : _instance(QFileInfo(storePath).absolutePath())
    , _locked(std::async(std::launch::async, [this] { return _instance.takeLock(); })) {
}

StartupActivities::~StartupActivities() {
    if (_locked.valid())
        _locked.wait();
}

bool StartupActivities::becomeTheRunningInstance() {
    if (!_locked.get())
        return false;
    _instance.listen();
    return true;
}

void StartupActivities::startBesideTheWindow(const AssetLoader& assets) {
    // Not sooner: reading them while the toolkit starts slowed the toolkit's own start.
    _systemFiles = std::jthread([] {
        FcInit();
        AesGcm::prepare();
        NotificationManager::readSystemTimeZone();
    });
    if (QFile::exists(TokenStorage::defaultFilePath())) {
        spawn([]() -> QCoro::Task<> { co_await SecretProtector::platformDefault()->hasKey(); }(),
              QStringLiteral("secret store key"));
    }
    FreedesktopNotifications::connectSessionBusMeanwhile();
    setApplicationIdentity(assets);
}
