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
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fontconfig/fontconfig.h>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {
// A start grows the UI thread's heap by a few megabytes.
constexpr std::size_t kStartHeap = 3 << 20;
} // namespace

bool StartupActivities::makePagesPresent(void* begin, std::size_t length) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = std::uintptr_t(begin) & ~(page - 1);
    const std::uintptr_t end = std::uintptr_t(begin) + length;
    if (length == 0)
        return false;
    // A piece at a time: while the kernel maps a piece, the process's other threads cannot map
    // or unmap memory (a thread's start does), so they wait for one piece at most.
    constexpr std::uintptr_t kPiece = 256 * 1024;
    for (std::uintptr_t at = first; at < end; at += kPiece) {
        if (madvise(reinterpret_cast<void*>(at), std::min(kPiece, end - at), MADV_POPULATE_WRITE) != 0)
            return false;
    }
    for (std::uintptr_t p = std::max(first, std::uintptr_t(begin)); p < end; p = (p & ~(page - 1)) + page)
        (void)*reinterpret_cast<const volatile char*>(p);
    return true;
#else
    (void)begin;
    (void)length;
    return false;
#endif
}

StartupActivities::StartupActivities(const QString& storePath)
    : _instance(QFileInfo(storePath).absolutePath())
    , _locked(std::async(std::launch::async, [this] { return _instance.takeLock(); })) {
    if (void* block = std::malloc(kStartHeap)) {
        _startHeap = std::jthread([block] {
            makePagesPresent(block, kStartHeap);
            std::free(block);
        });
    }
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
