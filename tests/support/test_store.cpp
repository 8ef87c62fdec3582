#include "support/test_store.h"

#include <QDir>

TestStore::TestStore() {
    reopen();
}

TestStore::~TestStore() = default;

QString TestStore::filePath() const {
    return QDir(m_home.documents()).filePath(QStringLiteral("tolvane_db.db"));
}

void TestStore::close() {
    m_db.reset();
}

void TestStore::reopen() {
    m_db = std::make_unique<AppDatabase>(openConnection());
}
