#pragma once

#include "core/providers/record_holder.h"
#include "core/providers/registry.h"
#include "features/notes/models/note_model.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>

class AppDatabase;
class SyncService;
class UserActivityLogger;

// What the note editor hands over when it saves.
struct NoteFields {
    QString workspaceId;
    QString title;
    QString content;
    QString deltaJson;
    QString paperColor;
    bool isPublic = false;
    bool communityVisible = true;
};

using NotesByWorkspace = QMap<QString, QList<NoteModel>>;

// The notes of every loaded workspace, in store order, and the three changes to a note. A change
// writes the local row (flagged for the next push), shows it (an update changes the one note in a
// loaded list; anything else reloads the workspace), starts a sync without waiting and logs the
// action. One load runs at a time: a load asked for meanwhile runs after it.
class NotesNotifier final : public RecordHolder<NotesByWorkspace> {
    Q_OBJECT

public:
    // Reloads the last loaded workspace whenever the member filter changes (unless a load runs).
    NotesNotifier(AppDatabase* store, SyncService* sync, SelectedUserIdHolder* memberFilter,
                  UserIdSource currentUser, UserActivityLogger* log = nullptr, QObject* parent = nullptr);

    // Replaces the workspace's list once it is read (see RecordHolder::loadRows); a failed load
    // is logged and leaves the list as it was.
    QCoro::Task<> loadNotes(QString workspaceId);
    // Returns the new note's id.
    QCoro::Task<QString> addNote(NoteFields fields);
    // Rewrites a stored note; an unknown id does nothing. A note the server has not seen yet is
    // saved locally all the same, and the next push sends it as a creation. The public token is
    // kept only while the note stays public.
    QCoro::Task<> updateNote(QString noteId, NoteFields fields);
    // The editor's automatic save: writes the note as updateNote does, but changes only that
    // note in the published list (nothing when the list shows nothing new) and starts no sync;
    // the editor syncs once its writer pauses.
    QCoro::Task<> saveAutomatically(QString noteId, NoteFields fields);
    // Deletes the local row, and the server's copy when the note has a server id.
    QCoro::Task<> deleteNote(QString workspaceId, QString noteId);

    std::optional<QString> lastLoadedWorkspaceId() const { return _loads.lastKey(); }

private:
    void _replace(const QString& workspaceId, QList<NoteModel> notes);
    // The saved note's title and text in the loaded list of its workspace, published only when
    // they changed; false when no loaded list holds the note.
    bool showSaved(const QString& noteId, const NoteFields& fields);
    // showSaved, else the workspace read again.
    QCoro::Task<> showOrLoad(QString noteId, NoteFields fields);
};

extern const Provider<NotesNotifier> notesProvider;

// The selected note card of the notes tab; one selection serves every workspace.
using SelectedNoteIdHolder = StateHolder<std::optional<QString>>;
extern const Provider<SelectedNoteIdHolder> selectedNoteIdProvider;
