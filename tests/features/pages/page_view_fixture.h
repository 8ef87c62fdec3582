/*
 * Prepares the registry that page screens read from before a test builds one. The overrides go in
 * during construction, so a screen created later finds the fakes and the holders under test. A
 * test then seeds rows, loads them through pages() and reads the outcome back with row(). Seeding
 * writes straight to the store, so the pages holder does not list a row until it loads or looks it
 * up.
 */
#pragma once

#include "core/platform/clipboard.h"
#include "core/platform/url_opener.h"
#include "core/providers/selected_user_provider.h"
#include "features/notes/providers/note_provider.h"
#include "features/pages/providers/pages_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "support/fake_platform.h"
#include "support/ui/view_fixture.h"

// A registry over a temporary store with the pages and notes holders, a fake sync engine, fake
// platform services, a fixed clock and one workspace "Home" (ws_1).
struct PageViewFixture : ViewFixture {
    PageViewFixture()
        : ViewFixture(QSize(900, 760), QDateTime(QDate(2026, 3, 7), QTime(9, 30))) {
        registry.override<UrlOpener>(urlOpenerProvider, opener);
        registry.override<Clipboard>(clipboardProvider, clipboard);
        registry.override(pagesProvider,
                          new PagesNotifier(db(), sync, registry.read(selectedUserIdProvider), signedInUser));
        registry.override(notesProvider,
                          new NotesNotifier(db(), sync, registry.read(selectedUserIdProvider), signedInUser));
        auto* workspaces = new WorkspaceNotifier;
        WorkspaceModel home;
        home.id = QStringLiteral("ws_1");
        home.name = QStringLiteral("Home");
        workspaces->set({home});
        registry.override(workspaceListProvider, workspaces);
        // The selected id has to match the workspace listed above and the workspaceId that seed()
        // writes, or seeded pages would belong to a workspace that is not the open one.
        registry.read(selectedWorkspaceIdProvider)->set(QStringLiteral("ws_1"));
    }

    PagesNotifier* pages() { return registry.read(pagesProvider); }

    void seed(const QString& id, const QString& html = QStringLiteral("<h1>Hello</h1>"),
              bool isPublic = false, std::optional<QString> token = {},
              std::optional<QString> templateId = {}, const QString& title = QString()) {
        PagesCompanion row;
        row.id = id;
        row.userId = QStringLiteral("u1");
        row.workspaceId = QStringLiteral("ws_1");
        // Without a title the row is named after its id, so pag_1 becomes "Page pag_1".
        row.title = title.isEmpty() ? QStringLiteral("Page ") + id : title;
        row.htmlContent = html;
        row.isPublic = isPublic;
        row.publicToken = token;
        row.templateId = templateId;
        // The row starts with nothing to push, so a later true comes from the change under test.
        row.needsPush = false;
        row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
        TestSupport::run(db()->insertRow(row));
    }
    // The id must be in the store, because the optional result is dereferenced without a check.
    Page row(const QString& id) { return *TestSupport::run(db()->getById<Page>(id)); }

    // Default member initialisers run before the constructor body, so both fakes exist when they
    // are handed to the registry. The pointers are kept here so that tests can ask the fakes what
    // they received.
    FakeUrlOpener* opener = new FakeUrlOpener;
    FakeClipboard* clipboard = new FakeClipboard;
};
