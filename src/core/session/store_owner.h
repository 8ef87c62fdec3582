#pragma once

#include <QString>
#include <qcorotask.h>

// Whose records the local store holds. "Nobody" is known only when it was recorded: after a new
// store was created, or after a sign-out emptied it. A missing or unreadable record is "unknown",
// never "nobody", because the store may still hold an account's records.
struct StoreOwner {
    enum class Kind { Unknown, Nobody, User };
    Kind kind = Kind::Unknown;
    QString userId;

    static StoreOwner unknown() { return StoreOwner(); }
    static StoreOwner nobody() { return StoreOwner{Kind::Nobody, QString()}; }
    static StoreOwner user(const QString& id) { return StoreOwner{Kind::User, id}; }

    bool isUser(const QString& id) const { return kind == Kind::User && userId == id; }
    bool operator==(const StoreOwner&) const = default;
};

// The record is the saved preference "store_owner_id": the user's id, or an empty text for
// nobody. Unknown is recorded by removing it.
namespace StoreOwnerRecord {
inline const QString kKey = QStringLiteral("store_owner_id");
QCoro::Task<StoreOwner> load();
// False (and logged) when the record could not be written.
QCoro::Task<bool> save(StoreOwner owner);
} // namespace StoreOwnerRecord
