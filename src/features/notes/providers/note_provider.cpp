/*
 * Keeps the notes of loaded workspaces and carries out their creation, update, automatic save and
 * deletion. Each change builds a database row or an id together with a log entry and passes them
 * to _changes, inherited from the record holder. Updates first read the stored note's identity,
 * because the editor's fields lack its owner, server id and public token. Afterwards the published
 * list is either patched in place by showSaved() or read again through loadNotes().
 */
#include "features/notes/providers/note_provider.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/holder_support.h"
#include "core/providers/holder_support_store.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/id_source.h"
#include "core/utils/spawn.h"

#include <QJsonObject>
#include <algorithm>

namespace {
// Goes into the activity log entry for a create or update; the note's text is left out.
QJsonObject changeMetadata(const QString& id, const NoteFields& fields) {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), fields.title},
                       {QStringLiteral("isPublic"), fields.isPublic},
                       {QStringLiteral("communityVisible"), fields.communityVisible}};
}
// The note's columns from the editor's fields; the public token comes from the stored note.
NotesCompanion noteRow(const NoteFields& fields, const std::optional<Note>& stored) {
    // The id, owner and server id are not set here: addNote() fills in the first two, and a
    // rewrite passes the stored note along beside the row. With no stored note the public token
    // stays empty, even for a public note.
    NotesCompanion row;
    row.workspaceId = fields.workspaceId;
    row.paperColor = fields.paperColor;
    row.title = fields.title;
    row.content = fields.content;
    row.deltaJson = fields.deltaJson;
    row.isPublic = fields.isPublic;
    // Making a note private drops its public link for good.
    row.publicToken = fields.isPublic && stored ? stored->publicToken : std::optional<QString>();
    row.communityVisible = fields.communityVisible;
    return row;
}
// The stored note without its body: what a rewrite keeps of it (its identity, owner, server id,
// creation and public token). The store's worker drops the rest while it reads the row, so a long
// note's text is never copied to, nor freed on, the UI thread for a save.
QCoro::Task<std::optional<Note>> storedIdentity(AppDatabase* store, QString id) {
    Query<Note> query;
    query.where(NotesTable::id, std::move(id));
    auto reading = store->selectMapped(std::move(query), [](Note&& row) {
        // Columns not moved over keep their defaults, so an empty title or content in the result
        // says nothing about the stored note.
        Note kept;
        kept.id = std::move(row.id);
        kept.userId = std::move(row.userId);
        kept.serverId = std::move(row.serverId);
        kept.workspaceId = std::move(row.workspaceId);
        kept.publicToken = std::move(row.publicToken);
        kept.createdAt = row.createdAt;
        kept.updatedAt = row.updatedAt;
        return kept;
    });
    // Named: GCC 12 destroys a temporary of a co_await expression twice.
    const QList<Note> rows = co_await std::move(reading);
    // No row means the id is unknown; callers then stop without writing.
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}
} // namespace

// Gives the base class loadNotes() as its loader, so reloads started there take the same path as
// direct calls.
NotesNotifier::NotesNotifier(AppDatabase* store, SyncService* sync, SelectedUserIdHolder* memberFilter,
                             UserIdSource currentUser, UserActivityLogger* log, QObject* parent)
    : RecordHolder(
          store, sync, memberFilter, std::move(currentUser), log, QStringLiteral("notes"),
          QStringLiteral("NotesNotifier"), [this](QString id) { return loadNotes(std::move(id)); }, parent) {
}

void NotesNotifier::_replace(const QString& workspaceId, QList<NoteModel> notes) {
    HolderSupport::publish(*this, workspaceId, std::move(notes));
}

// True means the list holds the note, even if nothing had to be published; false tells
// showOrLoad() to read the workspace.
bool NotesNotifier::showSaved(const QString& noteId, const NoteFields& fields) {
    const auto loaded = state().constFind(fields.workspaceId);
    if (loaded == state().constEnd())
        return false;
    // The distance from the start is the note's index, or the list's size when it is absent: in a
    // list of five, the third note gives 2 and a missing one gives 5.
    const qsizetype at = std::find_if(loaded->cbegin(), loaded->cend(),
                                      [&noteId](const NoteModel& note) { return note.id == noteId; }) -
                         loaded->cbegin();
    if (at == loaded->size())
        return false;
    const NoteModel& shown = loaded->at(at);
    // NoteModel carries neither paper colour nor sharing flags, so a change to those alone
    // publishes nothing.
    if (shown.title == fields.title && shown.content == fields.content)
        return true;
    // The edit is made on a copy, since `loaded` points into the published state; the copy
    // replaces it as a whole.
    QList<NoteModel> notes = *loaded;
    notes[at].title = fields.title;
    notes[at].content = fields.content;
    _replace(fields.workspaceId, std::move(notes));
    return true;
}

QCoro::Task<> NotesNotifier::loadNotes(QString workspaceId) {
    return loadRecords<Note>(
        std::move(workspaceId),
        [](const Note& row) {
            // Only what the list needs is taken from the row, with the creation time turned into
            // local time.
            return NoteModel{row.id, row.title, row.content, row.createdAt.toLocal()};
        },
        QStringLiteral("Notes load failed: "), QStringLiteral("NoteList"));
}

// The id is made here, before the write, so the row, the log entry and the caller all use the same
// one. It is returned only after the create has finished; an exception from it reaches the caller
// instead.
QCoro::Task<QString> NotesNotifier::addNote(NoteFields fields) {
    const QString id = IdSource::instance().next();
    NotesCompanion row = noteRow(fields, std::nullopt);
    row.id = id;
    row.userId = signedInUser();
    const HolderSupport::Action action{QStringLiteral("create"), QStringLiteral("NoteAddEditPage"),
                                       fields.workspaceId, changeMetadata(id, fields)};
    // A new note is in no list yet, so the workspace is read again rather than patched.
    const HolderSupport::RecordChanges::Reload reload = reloadOf(fields.workspaceId);
    co_await _changes.create(std::move(row), reload, action);
    co_return id;
}

// The arguments are taken by value because the coroutine uses them after it has been suspended,
// when a caller's own strings may be gone.
QCoro::Task<> NotesNotifier::updateNote(QString noteId, NoteFields fields) {
    // Named: GCC 12 destroys a temporary of a co_await expression twice.
    auto reading = storedIdentity(_store, noteId);
    const std::optional<Note> stored = co_await std::move(reading);
    if (!stored)
        co_return;
    const HolderSupport::Action action =
        HolderSupport::Action{QStringLiteral("update"), QStringLiteral("NoteAddEditPage"), fields.workspaceId,
                              changeMetadata(noteId, fields)};
    // The list shown changes on the one card of the note; only a list that does not hold it yet
    // is read again.
    const HolderSupport::RecordChanges::Reload reload = [this, noteId, fields] {
        // showOrLoad() copies its arguments too, so the task it returns does not depend on this
        // lambda staying alive.
        return showOrLoad(noteId, fields);
    };
    co_await _changes.rewrite(noteRow(fields, stored), *stored, reload, action);
}

// Reads the whole workspace only when its list is not loaded or lacks the note.
QCoro::Task<> NotesNotifier::showOrLoad(QString noteId, NoteFields fields) {
    if (!showSaved(noteId, fields))
        co_await loadNotes(fields.workspaceId);
}

QCoro::Task<> NotesNotifier::saveAutomatically(QString noteId, NoteFields fields) {
    // Named: GCC 12 destroys a temporary of a co_await expression twice.
    auto reading = storedIdentity(_store, noteId);
    const std::optional<Note> stored = co_await std::move(reading);
    if (!stored)
        co_return;
    // The list and the log follow only once the write is done; if it throws, both are skipped and
    // the caller gets the exception.
    co_await _changes.write(noteRow(fields, stored), *stored);
    // The result is ignored on purpose: a list that does not hold the note is not reloaded for an
    // automatic save.
    showSaved(noteId, fields);
    _changes.log({QStringLiteral("update"), QStringLiteral("NoteAddEditPage"), fields.workspaceId,
                  changeMetadata(noteId, fields)});
}

// Only the id is logged, as the note's title is not at hand here. The workspace is read again to
// drop the card.
QCoro::Task<> NotesNotifier::deleteNote(QString workspaceId, QString noteId) {
    const HolderSupport::Action action{QStringLiteral("delete"), QStringLiteral("NoteList"), workspaceId,
                                       QJsonObject{{QStringLiteral("id"), noteId}}};
    const HolderSupport::RecordChanges::Reload reload = reloadOf(workspaceId);
    co_await _changes.removeStored<Note>(noteId, QStringLiteral("Note"), reload, action);
}

// The lambda asks `auth` for the user at each call, so a later sign-in is seen; a copied id would
// stay that of the user at creation.
const Provider<NotesNotifier> notesProvider(QStringLiteral("notesProvider"), [](Registry& registry) {
    AuthNotifier* auth = registry.read(authProvider);
    return new NotesNotifier(
        registry.read(databaseProvider), registry.read(syncServiceProvider),
        registry.read(selectedUserIdProvider), [auth] { return auth->state().userId; },
        registry.read(activityLoggerProvider));
});

// Depends on no other provider, so the registry is not used.
const Provider<SelectedNoteIdHolder> selectedNoteIdProvider(QStringLiteral("selectedNoteIdProvider"),
                                                            [](Registry&) {
                                                                return new SelectedNoteIdHolder;
                                                            });
