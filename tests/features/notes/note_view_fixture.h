/*
 * Lets note view tests fill a store with seed, act on a view, and read the result back with row
 * and rows. Seeded rows go straight into the store and past the notes holder, so the holder shows
 * them after its next load.
 */
#pragma once

#include "core/platform/clipboard.h"
#include "core/providers/selected_user_provider.h"
#include "features/notes/providers/note_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "support/fake_platform.h"
#include "support/ui/view_fixture.h"

// A registry over a temporary store with the notes holder, a fake sync engine, a fake clipboard,
// a fixed clock and an open workspace.
struct NoteViewFixture : ViewFixture {
    NoteViewFixture()
        : ViewFixture(QSize(1000, 760)) {
        registry.override<Clipboard>(clipboardProvider, clipboard);
        // The holder gets the registry's own member filter, so setting selectedUserIdProvider in a
        // test filters these notes too.
        registry.override(notesProvider,
                          new NotesNotifier(db(), sync, registry.read(selectedUserIdProvider), signedInUser));
        registry.read(selectedWorkspaceIdProvider)->set(QStringLiteral("ws_1"));
    }

    NotesNotifier* notes() { return registry.read(notesProvider); }

    // Inserts a note that looks synced: it has a server id ("srv-" and the id) and needsPush is
    // false, so a flag found set later comes from the action under test.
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
        TestSupport::run(db()->insertRow(row));
    }
    std::optional<Note> row(const QString& id) { return TestSupport::run(db()->getById<Note>(id)); }
    QList<Note> rows() { return TestSupport::run(db()->getByWorkspace<Note>(QStringLiteral("ws_1"))); }

    FakeClipboard* clipboard = new FakeClipboard;
};
