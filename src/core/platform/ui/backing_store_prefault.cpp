#include "core/platform/ui/backing_store_prefault.h"

#include "core/utils/page_prefault.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QThreadPool>
#include <QWidget>

namespace {
// The image the store paints into, made at the window's size; null where there is none.
const QImage* storeImage(QWidget* window) {
    QBackingStore* store = window->backingStore();
    if (!store)
        return nullptr;
    if (store->size() != window->size())
        store->resize(window->size());
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    return image && !image->isNull() ? image : nullptr;
}
} // namespace

BackingStorePrefault::BackingStorePrefault(QWidget* window)
    : _window(window) {
    if (!_window || _window->isVisible())
        return;
    // The native window, and with it the store.
    _window->winId();
    const QImage* image = storeImage(_window);
    if (!image)
        return;
    _prepared = image->constBits();
    _preparedSize = _window->size();
    _window->installEventFilter(this);
    _thread = std::thread([bits = image->constBits(), size = std::size_t(image->sizeInBytes())] {
        makePagesPresent(bits, size);
    });
}

BackingStorePrefault::~BackingStorePrefault() {
    waitForThread();
}

bool BackingStorePrefault::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && event->type() == QEvent::Show)
        waitForThread();
    return false;
}

void BackingStorePrefault::waitForThread() {
    if (_thread.joinable())
        _thread.join();
}

void BackingStorePrefault::afterShow() {
    if (!_window || !_window->isVisible())
        return;
    const QImage* image = storeImage(_window);
    if (!image || (image->constBits() == _prepared && _window->size() == _preparedSize))
        return;
    // Only mapped: the store is in use now and may go meanwhile.
    QThreadPool::globalInstance()->start(
        [bits = image->constBits(), size = std::size_t(image->sizeInBytes())] { mapPages(bits, size); });
}
