/*
 * Opens the application's database inside a temporary home, which is built before the database and
 * outlives it, so HOME already points there on the first open.
 */
#include "support/test_store.h"

#include <QDir>

NotesCompanion TestSupport::plainNote(const QString& id, const QString& content) {
    NotesCompanion c;
    c.id = id;
    c.workspaceId = QStringLiteral("ws1");
    c.title = QStringLiteral("Title");
    c.content = content;
    c.deltaJson = QStringLiteral("[]");
    c.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000);
    return c;
}

TestStore::TestStore() {
    reopen();
}

TestStore::~TestStore() = default;

QString TestStore::filePath() const {
    return QDir(_home.documents()).filePath(QStringLiteral("tolvane_db.db"));
}

void TestStore::close() {
    _db.reset();
}

// The new database is built before the assignment drops an old one, so close() comes first when
// the same file is opened again.
void TestStore::reopen() {
    _db = std::make_unique<AppDatabase>(openConnection());
}
