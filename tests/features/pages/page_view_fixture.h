#pragma once

#include "core/database/database_provider.h"
#include "core/platform/clipboard.h"
#include "core/platform/url_opener.h"
#include "core/providers/selected_user_provider.h"
#include "core/providers/theme_provider.h"
#include "features/notes/providers/note_provider.h"
#include "features/pages/providers/pages_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"
#include "support/fake_sync_service.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QVBoxLayout>

// A registry over a temporary store with the pages and notes holders, a fake sync engine, fake
// platform services, a fixed clock and one workspace "Home" (ws_1).
struct PageViewFixture {
    PageViewFixture() {
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".view"))));
        registry.override<SyncService>(syncServiceProvider, sync);
        registry.override<UrlOpener>(urlOpenerProvider, opener);
        registry.override<Clipboard>(clipboardProvider, clipboard);
        registry.override(pagesProvider,
                          new PagesNotifier(registry.read(databaseProvider), sync,
                                            registry.read(selectedUserIdProvider),
                                            [] { return std::optional<QString>(QStringLiteral("u1")); }));
        registry.override(notesProvider,
                          new NotesNotifier(registry.read(databaseProvider), sync,
                                            registry.read(selectedUserIdProvider),
                                            [] { return std::optional<QString>(QStringLiteral("u1")); }));
        auto* workspaces = new WorkspaceNotifier;
        WorkspaceModel home;
        home.id = QStringLiteral("ws_1");
        home.name = QStringLiteral("Home");
        workspaces->set({home});
        registry.override(workspaceListProvider, workspaces);
        registry.read(selectedWorkspaceIdProvider)->set(QStringLiteral("ws_1"));
        window.resize(900, 760);
        window.setPalette(registry.read(themeDataProvider)->state().palette);
        window.setAutoFillBackground(true);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    AppDatabase* db() { return registry.read(databaseProvider); }
    PagesNotifier* pages() { return registry.read(pagesProvider); }

    void seed(const QString& id, const QString& html = QStringLiteral("<h1>Hello</h1>"),
              bool isPublic = false, std::optional<QString> token = {},
              std::optional<QString> templateId = {}, const QString& title = QString()) {
        PagesCompanion row;
        row.id = id;
        row.userId = QStringLiteral("u1");
        row.workspaceId = QStringLiteral("ws_1");
        row.title = title.isEmpty() ? QStringLiteral("Page ") + id : title;
        row.htmlContent = html;
        row.isPublic = isPublic;
        row.publicToken = token;
        row.templateId = templateId;
        row.needsPush = false;
        row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
        TestSupport::run(db()->insertPage(row));
    }
    Page row(const QString& id) { return *TestSupport::run(db()->getPage(id)); }

    FakeClock clock{QDateTime(QDate(2026, 3, 7), QTime(9, 30))};
    TestStore store;
    Registry registry;
    FakeSyncService* sync = new FakeSyncService;
    FakeUrlOpener* opener = new FakeUrlOpener;
    FakeClipboard* clipboard = new FakeClipboard;
    QWidget window;
    QVBoxLayout* layout = nullptr;
};
