#include "core/database/store_changes.h"

#include "core/database/app_database.h"

#include <QPointer>
#include <QTimer>
#include <memory>

namespace {
// How often a busy reader is asked again whether it is done.
constexpr int kIdleCheckMs = 50;

// Runs `reload` in a later turn once `busy` is false and no long write of the store is under
// way; `due` holds one such wait at a time.
void reloadWhenIdle(QPointer<AppDatabase> store, QObject* context, std::shared_ptr<bool> due,
                    std::function<bool()> busy, std::function<void()> reload, int delayMs) {
    QTimer::singleShot(delayMs, context, [store, context, due, busy, reload] {
        if (!store)
            return;
        if (store->longWriteUnderWay()) {
            // Read once it is done: a read now would wait behind it and be made again for its
            // report, which a pull of many records makes a long stall of the window.
            QObject::connect(
                store, &AppDatabase::longWriteEnded, context,
                [store, context, due, busy, reload] { reloadWhenIdle(store, context, due, busy, reload, 0); },
                Qt::SingleShotConnection);
            return;
        }
        if (busy && busy()) {
            reloadWhenIdle(store, context, due, busy, reload, kIdleCheckMs);
            return;
        }
        *due = false;
        reload();
    });
}
} // namespace

namespace StoreChanges {

void followWhenIdle(AppDatabase* store, TableMask tables, QObject* context, std::function<bool()> busy,
                    std::function<void()> reload) {
    if (!store)
        return;
    auto due = std::make_shared<bool>(false);
    QObject::connect(
        store, &AppDatabase::tablesChanged, context,
        [store, tables, context, due, busy = std::move(busy), reload = std::move(reload)](TableMask changed) {
            if (!(changed & tables) || *due)
                return;
            *due = true;
            reloadWhenIdle(store, context, due, busy, reload, 0);
        });
}

void follow(AppDatabase* store, TableMask tables, QObject* context, std::function<void()> reload) {
    followWhenIdle(store, tables, context, {}, std::move(reload));
}

} // namespace StoreChanges
