#pragma once

#include <QObject>
#include <QSize>
#include <thread>

class QWidget;

// The first frame of a large window writes every page of its backing store, and each page's
// first write stops for the page to be made present: on a virtual machine that is milliseconds
// to tens of milliseconds of the UI thread. This makes the window's store at its size while the
// window is still hidden and has a thread of its own make the store's pages present
// (core/utils/page_prefault.h); the content is not touched.
//
// A hidden window's store is not painted, resized or destroyed, so the thread may read it; the
// object waits for the thread when the window is about to show (its show event, before anything
// is painted) and when the object goes, which must be before the window does. Should the store
// be another at show (another size), afterShow() has a worker map the new one's pages, which is
// safe while the store is in use. Nothing happens where the platform does not say where the
// store's memory is.
class BackingStorePrefault final : public QObject {
public:
    explicit BackingStorePrefault(QWidget* window);
    ~BackingStorePrefault() override;

    void afterShow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void waitForThread();

    QWidget* _window;
    const void* _prepared = nullptr;
    QSize _preparedSize;
    std::thread _thread;
};
