#include "features/notes/providers/note_provider.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/holder_support.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/id_source.h"
#include "core/utils/spawn.h"

#include <QJsonObject>
#include <QScopeGuard>

namespace {
QString nonNull(const std::optional<QString>& text) {
    return text.value_or(QString());
}

void logAction(const QString& action, const QString& screen, const QString& workspaceId,
               const QJsonObject& metadata) {
    HolderSupport::logAction(QStringLiteral("notes"), action, screen, workspaceId, metadata);
}

QJsonObject changeMetadata(const QString& id, const NoteFields& fields) {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), fields.title},
                       {QStringLiteral("isPublic"), fields.isPublic},
                       {QStringLiteral("communityVisible"), fields.communityVisible}};
}
} // namespace

NotesNotifier::NotesNotifier(AppDatabase* store, SyncService* sync, SelectedUserIdHolder* memberFilter,
                             CurrentUser currentUser, QObject* parent)
    : StateHolder<NotesByWorkspace>({}, parent)
    , _store(store)
    , _sync(sync)
    , _memberFilter(memberFilter)
    , _currentUser(std::move(currentUser)) {
    if (_memberFilter) {
        connect(_memberFilter, &HolderBase::changed, this, [this] {
            if (_lastWorkspaceId && !_isLoading)
                spawn(loadNotes(*_lastWorkspaceId), QStringLiteral("NotesNotifier.loadNotes"));
        });
    }
}

void NotesNotifier::_replace(const QString& workspaceId, QList<NoteModel> notes) {
    HolderSupport::publish(*this, workspaceId, std::move(notes));
}

QCoro::Task<> NotesNotifier::loadNotes(QString workspaceId) {
    if (_isLoading)
        co_return;
    _isLoading = true;
    const auto clearBusy = qScopeGuard([this] { _isLoading = false; });
    _lastWorkspaceId = workspaceId;
    const std::optional<QString> filter = _memberFilter ? _memberFilter->state() : std::nullopt;
    _replace(workspaceId, {});
    try {
        const QList<Note> rows = co_await _store->getNotesByWorkspace(workspaceId, filter);
        QList<NoteModel> notes;
        notes.reserve(rows.size());
        for (const Note& row : rows)
            notes.append({row.id, row.title, row.content, row.createdAt.toLocal()});
        _replace(workspaceId, std::move(notes));
    } catch (const std::exception& e) {
        spawn(UserActivityLogger::instance().logError(QStringLiteral("Notes load failed: ") +
                                                          QString::fromUtf8(e.what()),
                                                      std::nullopt, QStringLiteral("NoteList")),
              QStringLiteral("NotesNotifier.loadNotes"));
    }
}

QCoro::Task<QString> NotesNotifier::addNote(NoteFields fields) {
    const QString id = IdSource::instance().next();
    NotesCompanion row;
    row.id = id;
    row.userId = _currentUser ? _currentUser() : std::nullopt;
    row.workspaceId = fields.workspaceId;
    row.paperColor = fields.paperColor;
    row.title = fields.title;
    row.content = fields.content;
    row.deltaJson = fields.deltaJson;
    row.isPublic = fields.isPublic;
    row.publicToken = std::optional<QString>();
    row.communityVisible = fields.communityVisible;
    row.needsPush = true;
    row.createdAt = DbDateTime(Clock::current().now());
    co_await _store->insertNote(row);
    co_await loadNotes(fields.workspaceId);
    spawn(_sync->syncNow(), QStringLiteral("NotesNotifier.addNote"));
    logAction(QStringLiteral("create"), QStringLiteral("NoteAddEditPage"), fields.workspaceId,
              changeMetadata(id, fields));
    co_return id;
}

QCoro::Task<bool> NotesNotifier::_write(QString noteId, NoteFields fields) {
    const std::optional<Note> stored = co_await _store->getNote(noteId);
    if (!stored)
        co_return false;
    NotesCompanion row;
    row.id = stored->id;
    row.userId = stored->userId;
    row.serverId = stored->serverId;
    row.workspaceId = fields.workspaceId;
    row.paperColor = fields.paperColor;
    row.title = fields.title;
    row.content = fields.content;
    row.deltaJson = fields.deltaJson;
    row.isPublic = fields.isPublic;
    // Making a note private drops its public link for good.
    row.publicToken = fields.isPublic ? stored->publicToken : std::optional<QString>();
    row.communityVisible = fields.communityVisible;
    row.needsPush = true;
    row.createdAt = stored->createdAt;
    row.updatedAt = std::optional<DbDateTime>(DbDateTime(Clock::current().now()));
    co_await _store->updateNote(row);
    co_return true;
}

QCoro::Task<> NotesNotifier::updateNote(QString noteId, NoteFields fields) {
    const bool written = co_await _write(noteId, fields);
    if (!written)
        co_return;
    co_await loadNotes(fields.workspaceId);
    spawn(_sync->syncNow(), QStringLiteral("NotesNotifier.updateNote"));
    logAction(QStringLiteral("update"), QStringLiteral("NoteAddEditPage"), fields.workspaceId,
              changeMetadata(noteId, fields));
}

QCoro::Task<> NotesNotifier::saveAutomatically(QString noteId, NoteFields fields) {
    const bool written = co_await _write(noteId, fields);
    if (!written)
        co_return;
    const auto loaded = state().constFind(fields.workspaceId);
    if (loaded != state().constEnd()) {
        QList<NoteModel> notes = *loaded;
        for (NoteModel& note : notes) {
            if (note.id != noteId)
                continue;
            if (note.title != fields.title || note.content != fields.content) {
                note.title = fields.title;
                note.content = fields.content;
                _replace(fields.workspaceId, std::move(notes));
            }
            break;
        }
    }
    logAction(QStringLiteral("update"), QStringLiteral("NoteAddEditPage"), fields.workspaceId,
              changeMetadata(noteId, fields));
}

QCoro::Task<> NotesNotifier::deleteNote(QString workspaceId, QString noteId) {
    const std::optional<Note> stored = co_await _store->getNote(noteId);
    if (!stored)
        co_return;
    if (const QString serverId = nonNull(stored->serverId); !serverId.isEmpty())
        co_await _sync->deleteFromServer(QStringLiteral("Note"), serverId);
    co_await _store->deleteNote(noteId);
    co_await loadNotes(workspaceId);
    spawn(_sync->syncNow(), QStringLiteral("NotesNotifier.deleteNote"));
    logAction(QStringLiteral("delete"), QStringLiteral("NoteList"), workspaceId,
              QJsonObject{{QStringLiteral("id"), noteId}});
}

const Provider<NotesNotifier> notesProvider(QStringLiteral("notesProvider"), [](Registry& registry) {
    AuthNotifier* auth = registry.read(authProvider);
    return new NotesNotifier(registry.read(databaseProvider), registry.read(syncServiceProvider),
                             registry.read(selectedUserIdProvider), [auth] { return auth->state().userId; });
});

const Provider<SelectedNoteIdHolder> selectedNoteIdProvider(QStringLiteral("selectedNoteIdProvider"),
                                                            [](Registry&) {
                                                                return new SelectedNoteIdHolder;
                                                            });
