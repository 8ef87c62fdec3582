#pragma once

#include "core/database/database_provider.h"
#include "core/providers/theme_provider.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

// What the feature view tests stand on: a registry over a temporary store, a fake sync engine, a
// fixed clock (7 March 2025, 09:30 unless told otherwise) and a window in the theme's palette
// whose layout takes the view under test.
struct ViewFixture {
    explicit ViewFixture(const QSize& windowSize,
                         const QDateTime& now = QDateTime(QDate(2025, 3, 7), QTime(9, 30)))
        : clock(now) {
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".view"))));
        registry.override<SyncService>(syncServiceProvider, sync);
        window.resize(windowSize);
        window.setPalette(registry.read(themeDataProvider)->state().palette);
        window.setAutoFillBackground(true);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    AppDatabase* db() { return registry.read(databaseProvider); }
    // The signed-in user the holders are given, owner of the seeded rows.
    static std::optional<QString> signedInUser() { return QStringLiteral("u1"); }

    FakeClock clock;
    TestStore store;
    Registry registry;
    FakeSyncService* sync = new FakeSyncService;
    QWidget window;
    QVBoxLayout* layout = nullptr;
};
