#include "core/platform/ui/backing_store_prefault.h"

#include <QBackingStore>
#include <QImage>
#include <QThreadPool>
#include <QWidget>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

void prefaultBackingStoreMeanwhile(QWidget* window) {
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    QBackingStore* store = window ? window->backingStore() : nullptr;
    if (!store || !window->isVisible())
        return;
    if (store->size() != window->size())
        store->resize(window->size());
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    if (!image || image->isNull())
        return;
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const auto begin = quintptr(image->constBits()) & ~(page - 1);
    const auto end = quintptr(image->constBits()) + quintptr(image->sizeInBytes());
    // Populating only maps the pages: should the store go meanwhile, the call fails and nothing
    // else happens.
    QThreadPool::globalInstance()->start(
        [begin, end] { madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE); });
#else
    Q_UNUSED(window);
#endif
}
