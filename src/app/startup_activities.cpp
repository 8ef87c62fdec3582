#include "app/startup_activities.h"

#include "app/tolvane_application.h"
#include "core/managers/aes_gcm.h"
#include "core/managers/notification_manager.h"
#include "core/providers/registry.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/workspace_screen.h"

#include <QBackingStore>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <functional>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {
// A start grows the UI thread's heap by a few megabytes.
constexpr std::size_t kStartHeap = 3 << 20;

// Makes the pages of a hidden window's backing store present on a thread of its own. A child of
// the window: the thread is joined when the window is about to show (its show event comes before
// anything is painted) or, unshown, when the window goes, whose children go before its store.
// Until then nothing paints, resizes or replaces the store of a hidden window.
class FirstFrameMemory final : public QObject {
public:
    FirstFrameMemory(QWidget* window, const void* bits, std::size_t length)
        : QObject(window)
        , _thread([bits, length] { StartupActivities::makePagesPresent(bits, length); }) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            _thread.join();
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    std::jthread _thread;
};

// Long enough after the workspace list delivers for its tiles to be laid out and painted first.
constexpr int kAfterListMs = 300;

// Runs the first opening's steps (5) one per turn of the window thread's event loop, from a little
// after the workspace list first delivers. A child of the root view: it goes with the view, and
// ends itself once the steps are done.
class FirstOpenSteps final : public QObject {
public:
    FirstOpenSteps(Registry& registry, QWidget* rootView)
        : QObject(rootView)
        , _registry(registry)
        , _rootView(rootView) {
        _turn.setInterval(0);
        connect(&_turn, &QTimer::timeout, this, &FirstOpenSteps::next);
        if (!listDelivered())
            connect(registry.read(workspaceListProvider), &HolderBase::changed, this,
                    &FirstOpenSteps::listChanged);
        else
            listChanged();
    }

private:
    bool listDelivered() const { return !_registry.read(workspaceListProvider)->state().isEmpty(); }

    void listChanged() {
        if (_waiting || !listDelivered())
            return;
        _waiting = true;
        disconnect(_registry.read(workspaceListProvider), nullptr, this, nullptr);
        QTimer::singleShot(kAfterListMs, this, &FirstOpenSteps::begin);
    }

    void begin() {
        // Hidden: what the steps make is never shown, laid out or reached by the keys.
        _host = new QWidget(_rootView);
        _host->setObjectName(QStringLiteral("firstOpenSteps"));
        _host->hide();
        _steps = WorkspaceScreen::firstOpenSteps(_registry, _host);
        _turn.start();
    }

    void next() {
        if (_done < _steps.size()) {
            _steps.at(_done++)();
            return;
        }
        _turn.stop();
        delete _host;
        deleteLater();
    }

    Registry& _registry;
    QWidget* _rootView;
    QWidget* _host = nullptr;
    bool _waiting = false;
    QList<std::function<void()>> _steps;
    qsizetype _done = 0;
    QTimer _turn;
};
} // namespace

bool StartupActivities::makePagesPresent(const void* begin, std::size_t length) {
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
    : _instance(QFileInfo(storePath).absolutePath()) {
    if (void* block = std::malloc(kStartHeap)) {
        _startHeap = std::jthread([block] {
            makePagesPresent(block, kStartHeap);
            std::free(block);
        });
    }
}

StartupActivities::~StartupActivities() = default;

SingleInstance::Start StartupActivities::becomeTheRunningInstance() {
    return _instance.start();
}

void StartupActivities::startBesideTheWindow(const AssetLoader& assets) {
    // Not sooner: reading them while the toolkit starts slowed the toolkit's own start.
    _systemFiles = std::jthread([] {
        FcInit();
        AesGcm::prepare();
        NotificationManager::readSystemTimeZone();
    });
    setApplicationIdentity(assets);
}

bool StartupActivities::prepareFirstFrame(QWidget* window) {
    if (!window || !window->isWindow() || window->isVisible())
        return false;
    // The native window, and with it the store, made at the window's size now rather than at
    // the first frame.
    window->winId();
    QBackingStore* store = window->backingStore();
    if (!store)
        return false;
    if (store->size() != window->size())
        store->resize(window->size());
    // Where the frame will be painted: an image on every raster platform.
    store->beginPaint(QRegion());
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    const void* bits = image && !image->isNull() ? image->constBits() : nullptr;
    const auto length = std::size_t(image ? image->sizeInBytes() : 0);
    store->endPaint();
    if (!bits)
        return false;
    new FirstFrameMemory(window, bits, length);
    return true;
}

void StartupActivities::prepareFirstOpen(Registry& registry, QWidget* rootView) {
    if (rootView)
        new FirstOpenSteps(registry, rootView);
}
