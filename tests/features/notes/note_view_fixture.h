#pragma once

#include "core/database/database_provider.h"
#include "core/platform/clipboard.h"
#include "core/providers/selected_user_provider.h"
#include "core/providers/theme_provider.h"
#include "features/notes/providers/note_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"
#include "support/fake_sync_service.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QVBoxLayout>

// A registry over a temporary store with the notes holder, a fake sync engine, a fake clipboard,
// a fixed clock and an open workspace.
struct NoteViewFixture {
    NoteViewFixture() {
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".view"))));
        registry.override<SyncService>(syncServiceProvider, sync);
        registry.override<Clipboard>(clipboardProvider, clipboard);
        registry.override(notesProvider, new NotesNotifier(registry.read(databaseProvider), sync,
                                                           registry.read(selectedUserIdProvider), [] {
                                                               return std::optional<QString>(QStringLiteral("u1"));
                                                           }));
        registry.read(selectedWorkspaceIdProvider)->set(QStringLiteral("ws_1"));
        window.resize(1000, 760);
        window.setPalette(registry.read(themeDataProvider)->state().palette);
        window.setAutoFillBackground(true);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    AppDatabase* db() { return registry.read(databaseProvider); }
    NotesNotifier* notes() { return registry.read(notesProvider); }

    void seed(const QString& id, const QString& title, const QString& content, const QString& deltaJson,
              bool isPublic = false, std::optional<QString> token = std::nullopt,
              const QString& paperColor = QStringLiteral("#FFF9E6")) {
        NotesCompanion row;
        row.id = id;
        row.userId = QStringLiteral("u1");
        row.serverId = QStringLiteral("srv-") + id;
        row.workspaceId = QStringLiteral("ws_1");
        row.paperColor = paperColor;
        row.title = title;
        row.content = content;
        row.deltaJson = deltaJson;
        row.isPublic = isPublic;
        row.publicToken = token;
        row.communityVisible = true;
        row.needsPush = false;
        row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
        TestSupport::run(db()->insertNote(row));
    }
    std::optional<Note> row(const QString& id) { return TestSupport::run(db()->getNote(id)); }
    QList<Note> rows() { return TestSupport::run(db()->getNotesByWorkspace(QStringLiteral("ws_1"))); }

    FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 30))};
    TestStore store;
    Registry registry;
    FakeSyncService* sync = new FakeSyncService;
    FakeClipboard* clipboard = new FakeClipboard;
    QWidget window;
    QVBoxLayout* layout = nullptr;
};
