/*
 * Keeps goal books and their goals as observable state over the local database, and sends edits on
 * to the server through the sync service. A load reads rows, narrows them to the selected member
 * if there is one, and publishes the result. Single-record edits build a partial row, a reload and
 * a log entry and hand them to the shared change helper, so a list is refreshed by reloading and
 * not patched in place. A third holder joins both states into one list of goals per workspace and
 * follows their changes.
 */
#include "features/goals/providers/goal_provider.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/holder_support_store.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/id_source.h"
#include "core/utils/spawn.h"

#include <QJsonObject>

namespace {
HolderSupport::Action bookAction(const QString& action, const QString& workspaceId,
                                 const QJsonObject& metadata) {
    return {action, QStringLiteral("GoalBookList"), workspaceId, metadata};
}

// Goal actions carry no workspace: the methods below know a goal by its book and its own id, so
// that field stays empty.
HolderSupport::Action goalAction(const QString& action, const QJsonObject& metadata) {
    return {action, QStringLiteral("GoalList"), std::nullopt, metadata};
}

// A goal stored without a user belongs to nobody and therefore drops out of every member's
// filtered view. The presence test has to come first, as it guards the dereference.
bool ownedBy(const Goal& goal, const QString& userId) {
    return goal.userId && *goal.userId == userId;
}
} // namespace

// ---- Goal books

GoalBooksNotifier::GoalBooksNotifier(AppDatabase* store, SyncService* sync,
                                     SelectedUserIdHolder* memberFilter, UserIdSource signedInUser,
                                     UserActivityLogger* log, QObject* parent)
    : RecordHolder(
          store, sync, memberFilter, std::move(signedInUser), log, QStringLiteral("goal_books"),
          QStringLiteral("GoalBooksNotifier"), [this](QString id) { return loadGoalBooks(std::move(id)); },
          parent) {
}

// Looks at the published state and not at the database, so a workspace whose books have not been
// loaded gives an empty list, as does one whose books the member filter left out.
QList<GoalBookModel> GoalBooksNotifier::booksOf(const QString& workspaceId) const {
    QList<GoalBookModel> out;
    for (const auto& [id, book] : state()) {
        if (book.workspaceId == workspaceId)
            out << book;
    }
    return out;
}

QCoro::Task<> GoalBooksNotifier::loadGoalBooks(QString workspaceId) {
    // The reader captures this pointer instead of the notifier; the publishing step is the one
    // that needs the notifier itself.
    AppDatabase* store = _store;
    return loadRows(
        std::move(workspaceId),
        [store](const QString& key, std::optional<QString> member) { return readBooks(store, key, member); },
        [this](const QString&, GoalBookMap books) { set(std::move(books)); },
        QStringLiteral("Goal books load failed: "), QStringLiteral("GoalBookList"));
}

// A book is matched to a member through its goals, not through its own user. For member A, a book
// with goals of A and B is kept, and a book with goals of B alone is skipped. A book without goals
// is skipped too, since none_of is true for an empty range. With no member selected, every book of
// the workspace is kept and no goals are queried.
QCoro::Task<GoalBookMap> GoalBooksNotifier::readBooks(AppDatabase* store, QString workspaceId,
                                                      std::optional<QString> member) {
    const QList<GoalBook> rows = co_await store->getByWorkspace<GoalBook>(workspaceId);
    GoalBookMap books;
    for (const GoalBook& row : rows) {
        if (member) {
            const QList<Goal> goals = co_await store->getGoals(row.id);
            if (std::none_of(goals.cbegin(), goals.cend(),
                             [&](const Goal& g) { return ownedBy(g, *member); }))
                continue;
        }
        books.insert(row.id, GoalBookModel{row.id, row.workspaceId, row.title});
    }
    co_return books;
}

// The id is made here, before anything is stored, so that the row, the log entry and the returned
// value share it. The caller gets it once the creation has completed.
QCoro::Task<QString> GoalBooksNotifier::addGoalBook(QString workspaceId, QString title) {
    const std::optional<QString> userId = signedInUser();
    const QString id = IdSource::instance().next();
    GoalBooksCompanion row;
    row.id = id;
    row.userId = userId;
    row.workspaceId = workspaceId;
    row.title = title;
    const HolderSupport::Action action =
        bookAction(QStringLiteral("create"), workspaceId,
                   {{QStringLiteral("id"), id}, {QStringLiteral("title"), title}});
    const HolderSupport::RecordChanges::Reload reload = reloadOf(workspaceId);
    co_await _changes.create(std::move(row), reload, action);
    co_return id;
}

QCoro::Task<> GoalBooksNotifier::updateGoalBookTitle(QString goalBookId, QString newTitle) {
    const std::optional<GoalBook> stored = co_await _store->getById<GoalBook>(goalBookId);
    // An unknown id ends here: nothing is written, reloaded or logged.
    if (!stored)
        co_return;
    // Holds just the workspace and the new title; the stored row goes along to the rewrite as the
    // record being changed.
    GoalBooksCompanion row;
    row.workspaceId = stored->workspaceId;
    row.title = newTitle;
    const HolderSupport::Action action =
        bookAction(QStringLiteral("update"), stored->workspaceId,
                   {{QStringLiteral("id"), goalBookId}, {QStringLiteral("newTitle"), newTitle}});
    const HolderSupport::RecordChanges::Reload reload = reloadOf(stored->workspaceId);
    co_await _changes.rewrite(std::move(row), *stored, reload, action);
}

// Returns false when the book is not in the published list, even if the database still has it, for
// instance because the member filter hides it. True means that the removal was carried out for a
// listed book.
QCoro::Task<bool> GoalBooksNotifier::deleteGoalBook(QString goalBookId) {
    // Taken as a copy: a load finishing during the awaits below may replace the state, while the
    // workspace and title are still needed for the log and the reload.
    const std::optional<GoalBookModel> listed = state().value(goalBookId);
    if (!listed)
        co_return false;
    // Read for the server id alone. If the row is already gone, the id is empty and the removal
    // still goes ahead.
    const std::optional<GoalBook> stored = co_await _store->getById<GoalBook>(goalBookId);
    const HolderSupport::Action action =
        bookAction(QStringLiteral("delete"), listed->workspaceId,
                   {{QStringLiteral("id"), goalBookId}, {QStringLiteral("title"), listed->title}});
    const HolderSupport::RecordChanges::Reload reload = reloadOf(listed->workspaceId);
    // Named: GCC 12 destroys a temporary of a co_await expression twice.
    const std::optional<QString> serverId = stored ? stored->serverId : std::nullopt;
    co_await _changes.remove<GoalBook>(goalBookId, serverId, QStringLiteral("GoalBook"), reload, action);
    co_return true;
}

// Asks the database directly, so it also finds a book that is not loaded or that the member filter
// leaves out of the list.
QCoro::Task<std::optional<GoalBookModel>> GoalBooksNotifier::findGoalBook(QString id) {
    const std::optional<GoalBook> stored = co_await _store->getById<GoalBook>(id);
    if (!stored)
        co_return std::nullopt;
    co_return GoalBookModel{stored->id, stored->workspaceId, stored->title};
}

// ---- Goals

GoalsNotifier::GoalsNotifier(AppDatabase* store, SyncService* sync, SelectedUserIdHolder* memberFilter,
                             UserIdSource signedInUser, UserActivityLogger* log, QObject* parent)
    : RecordHolder(
          store, sync, memberFilter, std::move(signedInUser), log, QStringLiteral("goals"),
          QStringLiteral("GoalsNotifier"), [this](QString id) { return loadGoals(std::move(id)); }, parent)
    , _sync(sync) {
}

// Unlike the books, goals are filtered one by one: in a book shared by two members, each sees just
// their own. No publishing step is passed here, whereas the books give one that replaces their
// whole map.
QCoro::Task<> GoalsNotifier::loadGoals(QString goalBookId) {
    AppDatabase* store = _store;
    return loadRows(
        std::move(goalBookId),
        // By value: the parameters of a coroutine outlive the call only as copies.
        [store](QString key, std::optional<QString> member) -> QCoro::Task<QList<GoalModel>> {
            // A lambda's captures live in the closure, not in the coroutine frame. The store is
            // read here before the first suspension; after it, only parameters and locals are
            // used. Keep it so when adding steps.
            const QList<Goal> rows = co_await store->getGoals(key);
            QList<GoalModel> goals;
            for (const Goal& row : rows) {
                if (!member || ownedBy(row, *member))
                    goals << GoalModel{row.id, row.description, row.completed};
            }
            co_return goals;
        },
        QStringLiteral("Goals load failed: "), QStringLiteral("GoalList"));
}

QCoro::Task<QString> GoalsNotifier::addGoal(QString goalBookId, QString description) {
    // The owner is the signed-in user, not the member selected in the filter. Signed in as A with
    // the filter on B, the new goal is stored for A and a load for B leaves it out.
    const std::optional<QString> userId = signedInUser();
    const QString id = IdSource::instance().next();
    GoalsCompanion row;
    row.id = id;
    row.userId = userId;
    row.goalBookId = goalBookId;
    row.description = description;
    const HolderSupport::Action action =
        goalAction(QStringLiteral("create"), {{QStringLiteral("id"), id},
                                              {QStringLiteral("goalBookId"), goalBookId},
                                              {QStringLiteral("description"), description}});
    const HolderSupport::RecordChanges::Reload reload = reloadOf(goalBookId);
    co_await _changes.create(std::move(row), reload, action);
    co_return id;
}

// Shared by the text edit and the toggle. An empty optional means "keep what is stored", so each
// caller passes the one field it changes. The row is read again here, so the other field comes
// from the latest stored values and not from an older copy.
QCoro::Task<> GoalsNotifier::_updateGoalFromRow(QString goalBookId, QString goalId,
                                                std::optional<bool> completed,
                                                std::optional<QString> description) {
    // A goal that never reached the server is saved locally and stays flagged; the next push
    // sends it as a creation.
    const std::optional<Goal> fresh = co_await _store->getById<Goal>(goalId);
    if (!fresh)
        co_return;
    GoalsCompanion row;
    // The book comes from the stored row, so an edit never moves a goal; the goalBookId parameter
    // merely picks the list to reload.
    row.goalBookId = fresh->goalBookId;
    // An empty string is still a value and replaces the text; only nullopt keeps the old one.
    row.description = description.value_or(fresh->description);
    // Likewise false is a value: it clears the flag, while nullopt leaves it as stored.
    row.completed = completed.value_or(fresh->completed);
    // The callers log their own action.
    const HolderSupport::RecordChanges::Reload reload = reloadOf(goalBookId);
    co_await _changes.rewrite(std::move(row), *fresh, reload, std::nullopt);
}

QCoro::Task<> GoalsNotifier::updateGoalDescription(QString goalBookId, QString goalId, QString description) {
    const std::optional<Goal> stored = co_await _store->getById<Goal>(goalId);
    // The helper returns silently for a missing goal, so without this check an update that did
    // nothing would be logged.
    if (!stored)
        co_return;
    co_await _updateGoalFromRow(goalBookId, goalId, std::nullopt, description);
    _changes.log(goalAction(QStringLiteral("update_description"), {{QStringLiteral("id"), goalId}}));
}

// Flips the flag found in the database, not the one on screen. A goal stored as open gives
// completed = true, and that same value is both saved and logged.
QCoro::Task<> GoalsNotifier::toggleGoalCompletion(QString goalBookId, QString goalId) {
    const std::optional<Goal> stored = co_await _store->getById<Goal>(goalId);
    if (!stored)
        co_return;
    const bool completed = !stored->completed;
    co_await _updateGoalFromRow(goalBookId, goalId, completed, std::nullopt);
    _changes.log(goalAction(QStringLiteral("toggle_complete"),
                            {{QStringLiteral("id"), goalId}, {QStringLiteral("completed"), completed}}));
}

// The book id is not compared with the goal's own book; it tells which list to reload.
QCoro::Task<> GoalsNotifier::deleteGoal(QString goalBookId, QString goalId) {
    const HolderSupport::Action action =
        goalAction(QStringLiteral("delete"), {{QStringLiteral("id"), goalId}});
    const HolderSupport::RecordChanges::Reload reload = reloadOf(goalBookId);
    // An id no longer stored still reloads, syncs and logs.
    co_await _changes.removeStored<Goal>(goalId, QStringLiteral("Goal"), reload, action,
                                         HolderSupport::RecordChanges::WhenMissing::StillCommit);
}

// Clears a book for every member, as the rows are read without the filter. With three goals of
// which two are on the server, it makes two server deletions and three local ones, then logs a
// count of 3. A book without goals still publishes, syncs and logs, with a count of 0.
QCoro::Task<> GoalsNotifier::deleteAllForGoalBook(QString goalBookId) {
    const QList<Goal> rows = co_await _store->getGoals(goalBookId);
    for (const Goal& row : rows) {
        if (HolderSupport::onServer(row.serverId))
            co_await _sync->deleteFromServer(QStringLiteral("Goal"), *row.serverId);
        co_await _store->deleteById<Goal>(row.id);
    }
    // Publishes the empty list directly, once after the loop, instead of reloading after each
    // deletion.
    HolderSupport::publish(*this, goalBookId, {});
    // Started but not awaited, so the caller does not wait for the sync to end.
    spawn(_sync->syncNow(), QStringLiteral("GoalsNotifier.deleteAllForGoalBook"));
    _changes.log(goalAction(QStringLiteral("delete_all"), {{QStringLiteral("goalBookId"), goalBookId},
                                                           {QStringLiteral("count"), int(rows.size())}}));
}

// ---- Providers

namespace {
// The user is looked up at each call, so a notifier built before a sign-in or a change of account
// still sees the current user. The registry is captured by reference and must outlive the returned
// function.
GoalBooksNotifier::UserIdSource signedInUser(Registry& registry) {
    return [&registry] { return registry.read(authProvider)->state().userId; };
}
} // namespace

const Provider<GoalBooksNotifier>
    goalBooksProvider(QStringLiteral("goalBooksProvider"), [](Registry& registry) {
        return new GoalBooksNotifier(registry.read(databaseProvider), registry.read(syncServiceProvider),
                                     registry.read(selectedUserIdProvider), signedInUser(registry),
                                     registry.read(activityLoggerProvider));
    });

const Provider<GoalsNotifier> goalsProvider(QStringLiteral("goalsProvider"), [](Registry& registry) {
    return new GoalsNotifier(registry.read(databaseProvider), registry.read(syncServiceProvider),
                             registry.read(selectedUserIdProvider), signedInUser(registry),
                             registry.read(activityLoggerProvider));
});

// Starts with no goal book selected.
const Provider<SelectedGoalBookIdHolder>
    selectedGoalBookIdProvider(QStringLiteral("selectedGoalBookIdProvider"),
                               [](Registry&) { return new SelectedGoalBookIdHolder(std::nullopt); });

// Starts empty, subscribes to both sources, then computes once, because data loaded earlier would
// raise no further signal. Neither source is owned here.
WorkspaceGoalsHolder::WorkspaceGoalsHolder(GoalBooksNotifier* books, GoalsNotifier* goals,
                                           QString workspaceId, QObject* parent)
    : StateHolder({}, parent)
    , _books(books)
    , _goals(goals)
    , _workspaceId(std::move(workspaceId)) {
    connect(_books, &HolderBase::changed, this, &WorkspaceGoalsHolder::recompute);
    connect(_goals, &HolderBase::changed, this, &WorkspaceGoalsHolder::recompute);
    recompute();
}

// Rebuilds the whole list on each change, grouped by book: a book with two goals followed by one
// with a single goal gives three entries in that order. It starts no load itself, so it can show
// just what the two notifiers currently hold.
void WorkspaceGoalsHolder::recompute() {
    QList<GoalModel> all;
    for (const GoalBookModel& book : _books->booksOf(_workspaceId))
        all << _goals->goalsOf(book.id);
    set(all);
}

// Keyed by workspace id; the holders for different workspaces read from the same two notifiers.
const ProviderFamily<WorkspaceGoalsHolder, QString>
    workspaceGoalsProvider(QStringLiteral("workspaceGoalsProvider"),
                           [](Registry& registry, const QString& workspaceId) {
                               return new WorkspaceGoalsHolder(registry.read(goalBooksProvider),
                                                               registry.read(goalsProvider), workspaceId);
                           });
