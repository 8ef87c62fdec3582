#pragma once

#include "core/database/app_database.h"
#include "support/test_home.h"

#include <memory>

namespace TestSupport {
// A plain note of workspace "ws1" for tests that only need rows in the store.
NotesCompanion plainNote(const QString& id, const QString& content = QStringLiteral("body"));
} // namespace TestSupport

// A store over a fresh temporary documents folder, the way the application opens its own.
class TestStore {
public:
    TestStore();
    ~TestStore();

    AppDatabase& db() { return *_db; }
    AppDatabase* operator->() { return _db.get(); }
    QString filePath() const;
    // Closes the store (its worker finishes first), e.g. to open the same file again.
    void close();
    void reopen();

private:
    TestHome _home;
    std::unique_ptr<AppDatabase> _db;
};
