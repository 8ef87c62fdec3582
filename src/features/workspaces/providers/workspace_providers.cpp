/*
 * Keeps the published workspace list in step with the store. A change writes rows, then goes
 * through _loadWorkspaces, which reads the table again and publishes it with set, and afterwards
 * starts a sync and a log entry that nobody waits for. The same load runs at construction, on
 * sign-in and when the workspaces table changes, and may insert a default workspace when it finds
 * none. Owner rows depend on the session holder that follow stores, so follow has to be called
 * before workspaces are made for a signed-in user.
 */
#include "features/workspaces/providers/workspace_providers.h"

#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/managers/user_activity_logger.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/id_source.h"
#include "core/utils/spawn.h"
#include "features/workspaces/providers/owner_row.h"

#include <QJsonObject>
#include <QScopeGuard>

namespace {
const QString kDefaultColor = QStringLiteral("#5B4EE8");

// The range test comes first because isxdigit is defined only for values that fit an unsigned
// char. Both letter cases pass, and empty text does not count as hexadecimal.
bool isHex(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0x7f || !isxdigit(c.unicode()))
            return false;
    }
    return !text.isEmpty();
}

WorkspaceModel toWorkspaceModel(const Workspace& row) {
    WorkspaceModel m;
    m.id = row.id;
    m.serverId = row.serverId;
    m.name = row.name;
    m.icon = row.icon;
    m.color = row.color;
    m.description = row.description;
    m.isPinned = row.isPinned;
    m.createdAt = row.createdAt.toLocal();
    return m;
}

// An empty id counts as none, so such a row is handled like one the server has never seen.
bool hasServerId(const std::optional<QString>& serverId) {
    return serverId && !serverId->isEmpty();
}

// The (model, server id) pairs of rows that the server knows.
template <typename R>
void collectServerIds(const QList<R>& rows, const QString& model, QList<QPair<QString, QString>>& out) {
    for (const R& row : rows) {
        if (hasServerId(row.serverId))
            out.append({model, *row.serverId});
    }
}
} // namespace

// The first matching test wins, so their order matters. "#abc" comes back unchanged, "0xFF5B4EE8"
// becomes "#FF5B4EE8", "5B4EE8" becomes "#5B4EE8", and "red" falls through to the default. Only
// the bare form has its length and digits checked.
QString _validateColor(const QString& text) {
    if (text.startsWith(QLatin1Char('#')))
        return text;
    if (text.startsWith(QLatin1String("0x")))
        return QLatin1Char('#') + text.mid(2);
    if (text.contains(QLatin1Char('-')) || text.contains(QLatin1Char('/')) || text.contains(QLatin1Char(':')))
        return kDefaultColor;
    const QString rest = text;
    if ((rest.size() == 6 || rest.size() == 8) && isHex(rest))
        return QLatin1Char('#') + rest;
    return kDefaultColor;
}

WorkspaceNotifier::WorkspaceNotifier(AppDatabase* store, SyncService* sync, UserActivityLogger* logger,
                                     QObject* parent)
    : StateHolder(QList<WorkspaceModel>(), parent)
    , _store(store)
    , _sync(sync)
    , _logger(logger) {
    // A constructor cannot co_await, so the first load runs detached and its result arrives
    // through set.
    if (_store)
        spawn(_initialize(), QStringLiteral("WorkspaceNotifier._initialize"));
}

void WorkspaceNotifier::follow(StateHolder<AuthState>* auth) {
    _auth = auth;
    if (auth) {
        connect(auth, &HolderBase::changed, this, [this, auth] {
            const AuthStatus next = auth->state().status;
            // This empties the published list only; no row is deleted here. A status not named in
            // either branch leaves the list as it is.
            if (next == AuthStatus::initial || next == AuthStatus::unauthenticated) {
                set({});
            } else if (next == AuthStatus::authenticated &&
                       auth->previous().status != AuthStatus::authenticated) {
                // Only the step into authenticated loads. A change that leaves the status at
                // authenticated, for example of another session field, starts no read.
                spawn(_loadWorkspaces(), QStringLiteral("WorkspaceNotifier.signedIn"));
            }
        });
    }
    // Not while signed out: the store emptied by a sign-out must not get a default workspace.
    StoreChanges::follow(_store, tableBit(TableId::Workspaces), this, [this] {
        // Without a session holder there is no sign-out to guard against, so the reload goes
        // ahead.
        if (!_auth || _auth->state().status == AuthStatus::authenticated)
            spawn(_loadWorkspaces(), QStringLiteral("WorkspaceNotifier.storeChanged"));
    });
}

QCoro::Task<> WorkspaceNotifier::_initialize() {
    // _busy covers this first load alone: loadWorkspaces and the reloads after a change neither
    // test nor set it, so they may overlap with it.
    if (_busy)
        co_return;
    _busy = true;
    // The guard runs on every way out of the coroutine, so a first load that throws also ends the
    // state that isFirstLoadRunning reports.
    const auto clear = qScopeGuard([this] { _busy = false; });
    co_await _loadWorkspaces();
}

QCoro::Task<> WorkspaceNotifier::loadWorkspaces() {
    co_await _loadWorkspaces();
}

// Reads without publishing, which lets _loadWorkspaces look at the result before it decides
// whether to set it or to make a default workspace first.
QCoro::Task<QList<WorkspaceModel>> WorkspaceNotifier::readAll() {
    const QList<Workspace> rows = co_await _store->getWorkspaces();
    QList<WorkspaceModel> list;
    list.reserve(rows.size());
    for (const Workspace& row : rows)
        list.append(toWorkspaceModel(row));
    co_return list;
}

QCoro::Task<std::optional<WorkspaceModel>> WorkspaceNotifier::fetchWorkspace(QString id) {
    if (!_store) {
        for (const WorkspaceModel& w : state()) {
            if (w.id == id)
                co_return w;
        }
        co_return std::nullopt;
    }
    // Goes past the published list and does not change it, so the answer can be newer than what
    // state() holds.
    const std::optional<Workspace> row = co_await _store->getById<Workspace>(id);
    if (!row)
        co_return std::nullopt;
    co_return toWorkspaceModel(*row);
}

QCoro::Task<> WorkspaceNotifier::_loadWorkspaces() {
    if (!_store)
        co_return;
    QList<WorkspaceModel> list;
    try {
        list = co_await readAll();
    } catch (const std::exception& e) {
        // A read that failed says nothing about whether workspaces exist: making a default one
        // here would add a stray workspace to a store that holds the user's own.
        if (_logger)
            spawn(_logger->logError(QStringLiteral("Workspace load failed: ") + QString::fromUtf8(e.what()),
                                    std::nullopt, QStringLiteral("WorkspaceNotifier")));
        // Rethrown so that an awaiting caller learns of the failure; set was not reached, so the
        // list published before stays.
        throw;
    }
    // After a sign-in the sync engine makes the default workspace itself once its first cycle
    // has shown that neither this device nor the server has one.
    if (!list.isEmpty() || (_sync && _sync->defaultWorkspaceDeferred())) {
        set(list);
        co_return;
    }
    // The table is read again instead of publishing a model built here, because an overlapping
    // load may have inserted its own default workspace first, under another id.
    co_await _createDefaultWorkspace();
    set(co_await readAll());
    startSync(QStringLiteral("WorkspaceNotifier.defaultWorkspace"));
}

// Writes the default workspace and, for a signed-in user, its owner row in one batch. The caller
// has seen an empty table, but that may have changed since, so the statement checks again.
QCoro::Task<> WorkspaceNotifier::_createDefaultWorkspace() {
    const QString id = IdSource::instance().next(QStringLiteral("ws_default_"));
    const qint64 now = Clock::current().nowSecs();
    // One statement on the store's worker: the check and the insert cannot be split by another
    // load's insert.
    static const QString sql = QStringLiteral(
        "INSERT INTO workspaces (id, name, icon, color, description, is_pinned, needs_push, created_at) "
        "SELECT ?, ?, ?, ?, ?, 1, 1, ? WHERE NOT EXISTS (SELECT 1 FROM workspaces)");
    // Six arguments for six placeholders: id, name, icon, color, description and created_at. The
    // two literal 1s in the statement are is_pinned and needs_push.
    const QList<SqlValue> args{SqlValue(id),
                               SqlValue(QStringLiteral("Personal")),
                               SqlValue(QStringLiteral("home")),
                               SqlValue(kDefaultColor),
                               SqlValue(QStringLiteral("Your personal workspace")),
                               SqlValue(now)};
    const std::optional<OwnerRowStatement> owner = ownerStatement(id);
    // When another load was first, the insert adds nothing and no workspace has the id made here.
    // The owner statement checks for that very id, so it adds nothing either and no member row is
    // left without its workspace.
    co_await _store->batch([&](Batch& b) {
        b.customStatement(sql, args);
        if (owner)
            b.customStatement(owner->sql, owner->args);
    });
}

// ownerRowStatement looks only at the user id, so the status is tested here: a session that still
// carries an id but is not authenticated gives no owner row.
std::optional<OwnerRowStatement> WorkspaceNotifier::ownerStatement(const QString& workspaceId) const {
    if (!_auth || _auth->state().status != AuthStatus::authenticated)
        return std::nullopt;
    return ownerRowStatement(workspaceId, _auth->state());
}

// The cycle is not awaited, so the caller finishes without knowing its outcome. Without a sync
// service the rows just keep their push flag.
void WorkspaceNotifier::startSync(const QString& context) {
    if (_sync)
        spawn(_sync->syncNow(), context);
}

void WorkspaceNotifier::record(const QString& action, const QString& id, const QString& name) {
    if (_logger)
        spawn(_logger->log(action, QStringLiteral("workspace"),
                           QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}}));
}

QCoro::Task<QString> WorkspaceNotifier::createWorkspace(QString name, QString color,
                                                        std::optional<QString> description, QString icon,
                                                        bool isPinned) {
    const QString id = IdSource::instance().next(QStringLiteral("ws_"));
    WorkspacesCompanion row = WorkspacesCompanion::insert(id, name, icon, _validateColor(color));
    row.description = description;
    row.isPinned = isPinned;
    row.needsPush = true;
    row.createdAt = DbDateTime(Clock::current().now());
    const std::optional<OwnerRowStatement> owner = ownerStatement(id);
    // The workspace has to be inserted before the owner statement runs, because that statement
    // adds a member only to a workspace that exists. The lambda may hold references to row and
    // owner, since both live in the coroutine frame while the batch is awaited.
    co_await _store->batch([&](Batch& b) {
        b.insert(row);
        if (owner)
            b.customStatement(owner->sql, owner->args);
    });
    co_await _loadWorkspaces();
    startSync(QStringLiteral("WorkspaceNotifier.createWorkspace"));
    record(QStringLiteral("create"), id, name);
    co_return id;
}

QCoro::Task<> WorkspaceNotifier::updateWorkspace(QString id, QString name, QString color,
                                                 std::optional<QString> description, QString icon,
                                                 bool isPinned) {
    const std::optional<Workspace> stored = co_await _store->getById<Workspace>(id);
    if (!stored)
        co_return;
    // The change set starts from the stored row, and the assignments below replace just what the
    // editor supplies, plus the push flag and the update time.
    WorkspacesCompanion row = changeSetOf(*stored);
    row.name = name;
    row.icon = icon;
    row.color = _validateColor(color);
    row.description = description;
    row.isPinned = isPinned;
    row.needsPush = true;
    row.updatedAt = DbDateTime(Clock::current().now());
    co_await _store->replaceRow(row);
    co_await _loadWorkspaces();
    startSync(QStringLiteral("WorkspaceNotifier.updateWorkspace"));
    record(QStringLiteral("update"), id, name);
}

// Works in three stages: gather the server ids while the local rows still exist, ask the server to
// delete them, then remove the local rows. The gathering has to come first because the ids are
// read from those rows.
QCoro::Task<> WorkspaceNotifier::deleteWorkspace(QString id) {
    const std::optional<Workspace> stored = co_await _store->getById<Workspace>(id);
    if (!stored)
        co_return;

    // Server copies first, children before their containers, the workspace last.
    QList<QPair<QString, QString>> serverDeletes;
    collectServerIds(co_await _store->getByWorkspace<Note>(id), QStringLiteral("Note"), serverDeletes);
    const QList<GoalBook> books = co_await _store->getByWorkspace<GoalBook>(id);
    // Goals are reached through their book, so the book ids are kept for the local delete further
    // down.
    QList<QString> bookIds;
    for (const GoalBook& book : books) {
        bookIds << book.id;
        collectServerIds(co_await _store->getGoals(book.id), QStringLiteral("Goal"), serverDeletes);
    }
    // Added after the loop, so a book with two synced goals gives Goal, Goal, GoalBook: the
    // container follows its contents.
    collectServerIds(books, QStringLiteral("GoalBook"), serverDeletes);
    collectServerIds(co_await _store->getByWorkspace<Timeline>(id), QStringLiteral("Timeline"),
                     serverDeletes);
    collectServerIds(co_await _store->getByWorkspace<Timing>(id), QStringLiteral("Timing"), serverDeletes);
    collectServerIds(co_await _store->getByWorkspace<Summary>(id), QStringLiteral("Summary"), serverDeletes);
    collectServerIds(co_await _store->getByWorkspace<Page>(id), QStringLiteral("Page"), serverDeletes);
    collectServerIds(co_await _store->getByWorkspace<Event>(id), QStringLiteral("Event"), serverDeletes);
    collectServerIds(co_await _store->getByWorkspace<Alarm>(id), QStringLiteral("Alarm"), serverDeletes);
    // Board items and connections are found by board, not by workspace, so the batch needs these
    // ids.
    QList<QString> boardIds;
    for (const Board& board : co_await _store->getByWorkspace<Board>(id))
        boardIds << board.id;
    if (hasServerId(stored->serverId))
        serverDeletes.append({QStringLiteral("Workspace"), *stored->serverId});
    // Each delete is awaited before the next begins, which keeps the order built above.
    if (_sync) {
        for (const auto& [model, serverId] : serverDeletes)
            co_await _sync->deleteFromServer(model, serverId);
    }

    // The local rows go together, so that a failure never leaves half a workspace behind. Rows
    // are matched by workspace, which also catches any that arrived while the server was asked.
    co_await _store->batch([&](Batch& b) {
        b.deleteWhere(Query<Note>().where(NotesTable::workspaceId, id));
        // Goals are matched by the book ids gathered earlier; with no books there is nothing to
        // match and the delete is left out.
        if (!bookIds.isEmpty())
            b.deleteWhere(Query<Goal>().whereIn(GoalsTable::goalBookId, bookIds));
        b.deleteWhere(Query<GoalBook>().where(GoalBooksTable::workspaceId, id));
        b.deleteWhere(Query<Timeline>().where(TimelinesTable::workspaceId, id));
        b.deleteWhere(Query<Timing>().where(TimingsTable::workspaceId, id));
        b.deleteWhere(Query<Summary>().where(SummariesTable::workspaceId, id));
        b.deleteWhere(Query<Page>().where(PagesTable::workspaceId, id));
        b.deleteWhere(Query<Event>().where(EventsTable::workspaceId, id));
        b.deleteWhere(Query<Alarm>().where(AlarmsTable::workspaceId, id));
        if (!boardIds.isEmpty()) {
            b.deleteWhere(Query<BoardItem>().whereIn(BoardItemsTable::boardId, boardIds));
            b.deleteWhere(Query<BoardConnection>().whereIn(BoardConnectionsTable::boardId, boardIds));
        }
        b.deleteWhere(Query<Board>().where(BoardsTable::workspaceId, id));
        b.deleteWhere(Query<WorkspaceMember>().where(WorkspaceMembersTable::workspaceId, id));
        b.deleteWhere(Query<ChatMessage>().where(ChatMessagesTable::workspaceId, id));
        b.deleteWhere(Query<Workspace>().where(WorkspacesTable::id, id));
    });
    // If that was the last workspace, this reload finds an empty table and makes a new default
    // one, unless the sync engine has deferred it.
    co_await _loadWorkspaces();
    startSync(QStringLiteral("WorkspaceNotifier.deleteWorkspace"));
    // The name comes from the copy read at the start, because the row is gone by now.
    record(QStringLiteral("delete"), id, stored->name);
}

const Provider<WorkspaceNotifier>
    workspaceListProvider(QStringLiteral("workspaceListProvider"), [](Registry& registry) {
        auto* notifier =
            new WorkspaceNotifier(registry.read(databaseProvider), registry.read(syncServiceProvider),
                                  registry.read(activityLoggerProvider));
        // The session is attached right after construction; until this call ownerStatement returns
        // nothing, and sign-ins and store changes go unnoticed.
        notifier->follow(registry.read(authProvider));
        return notifier;
    });

const Provider<SelectedWorkspaceIdHolder>
    selectedWorkspaceIdProvider(QStringLiteral("selectedWorkspaceIdProvider"),
                                [](Registry&) { return new SelectedWorkspaceIdHolder; });

const Provider<SelectedWorkspaceTabHolder>
    selectedWorkspaceTabProvider(QStringLiteral("selectedWorkspaceTabProvider"),
                                 [](Registry&) { return new SelectedWorkspaceTabHolder(0); });
