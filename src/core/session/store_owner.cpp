/*
 * Maps the three owner kinds onto one preference: load tells a missing value from an empty one,
 * and save writes a text or removes the preference's file.
 */
#include "core/session/store_owner.h"

#include "core/persistence/preferences.h"

#include <QFile>

namespace StoreOwnerRecord {

QCoro::Task<StoreOwner> load() {
    const std::optional<QString> saved = co_await Preferences::load(kKey);
    if (!saved)
        co_return StoreOwner::unknown();
    co_return saved->isEmpty() ? StoreOwner::nobody() : StoreOwner::user(*saved);
}

QCoro::Task<bool> save(StoreOwner owner) {
    // A user's id must not be empty here, as load would give it back as nobody.
    if (owner.kind != StoreOwner::Kind::Unknown) {
        // Named, not a temporary inside the co_await: GCC 12 destroys those twice.
        const QString value = owner.kind == StoreOwner::Kind::User ? owner.userId : QString();
        const QString key = kKey;
        const WholeFile::Result saved = co_await Preferences::save(key, value);
        co_return saved.ok;
    }
    const QString path = co_await Preferences::_getFile(kKey);
    // No path or no file counts as success.
    if (path.isEmpty() || !QFile::exists(path) || QFile::remove(path))
        co_return true;
    qWarning("The store owner record could not be removed");
    co_return false;
}

} // namespace StoreOwnerRecord
