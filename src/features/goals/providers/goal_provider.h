#pragma once

#include "core/providers/record_holder.h"
#include "core/providers/registry.h"
#include "core/utils/ordered_map.h"
#include "features/goals/models/goal_models.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>

class AppDatabase;
class SyncService;
struct Goal;

using GoalBookMap = OrderedMap<GoalBookModel>;

// The goal books of the workspace loaded last, in store order, and every change to them. A
// change writes the local row flagged for push, reloads, starts a sync without waiting and logs
// the action. Under a member filter only the books holding at least one goal of that member are
// listed. One load at a time: a load asked for while one runs is run after it.
class GoalBooksNotifier final : public RecordHolder<GoalBookMap> {
    Q_OBJECT

public:
    GoalBooksNotifier(AppDatabase* store, SyncService* sync, SelectedUserIdHolder* memberFilter,
                      UserIdSource signedInUser, UserActivityLogger* log = nullptr,
                      QObject* parent = nullptr);

    std::optional<QString> lastWorkspaceId() const { return _loads.lastKey(); }
    // The listed books of one workspace, in map order.
    QList<GoalBookModel> booksOf(const QString& workspaceId) const;
    std::optional<GoalBookModel> book(const QString& id) const { return state().value(id); }

    QCoro::Task<> loadGoalBooks(QString workspaceId);
    // Returns the new book's id.
    QCoro::Task<QString> addGoalBook(QString workspaceId, QString title);
    // An unknown id writes nothing. A book that never reached the server is saved locally and
    // stays flagged, so the next push sends it as a creation.
    QCoro::Task<> updateGoalBookTitle(QString goalBookId, QString newTitle);
    // Deletes a book listed in the current state; true when it was deleted. A book that is not
    // listed (another workspace's, or already gone) is left alone and false comes back.
    QCoro::Task<bool> deleteGoalBook(QString goalBookId);

    // The stored book of that id, for an editor opened before its workspace was loaded.
    QCoro::Task<std::optional<GoalBookModel>> findGoalBook(QString id);

private:
    static QCoro::Task<GoalBookMap> readBooks(AppDatabase* store, QString workspaceId,
                                              std::optional<QString> member);
};

// The goals of every goal book loaded since start, keyed by goal book id, in store order; under
// a member filter only that member's goals.
class GoalsNotifier final : public RecordHolder<QHash<QString, QList<GoalModel>>> {
    Q_OBJECT

public:
    GoalsNotifier(AppDatabase* store, SyncService* sync, SelectedUserIdHolder* memberFilter,
                  UserIdSource signedInUser, UserActivityLogger* log = nullptr, QObject* parent = nullptr);

    QList<GoalModel> goalsOf(const QString& goalBookId) const { return state().value(goalBookId); }
    std::optional<QString> lastGoalBookId() const { return _loads.lastKey(); }

    QCoro::Task<> loadGoals(QString goalBookId);
    // Returns the new goal's id.
    QCoro::Task<QString> addGoal(QString goalBookId, QString description);
    QCoro::Task<> updateGoalDescription(QString goalBookId, QString goalId, QString description);
    QCoro::Task<> toggleGoalCompletion(QString goalBookId, QString goalId);
    QCoro::Task<> deleteGoal(QString goalBookId, QString goalId);
    // Deletes every goal of the book, on the server too for those that reached it.
    QCoro::Task<> deleteAllForGoalBook(QString goalBookId);

private:
    QCoro::Task<> _updateGoalFromRow(QString goalBookId, QString goalId, std::optional<bool> completed,
                                     std::optional<QString> description);

    SyncService* _sync;
};

extern const Provider<GoalBooksNotifier> goalBooksProvider;
extern const Provider<GoalsNotifier> goalsProvider;

// The goal book selected on the goals tab.
using SelectedGoalBookIdHolder = StateHolder<std::optional<QString>>;
extern const Provider<SelectedGoalBookIdHolder> selectedGoalBookIdProvider;

// The goals of every listed goal book of one workspace, gathered from what the two holders
// above have loaded (a book whose goals were never loaded counts as having none); follows both.
class WorkspaceGoalsHolder final : public StateHolder<QList<GoalModel>> {
    Q_OBJECT

public:
    WorkspaceGoalsHolder(GoalBooksNotifier* books, GoalsNotifier* goals, QString workspaceId,
                         QObject* parent = nullptr);

private:
    void recompute();

    GoalBooksNotifier* _books;
    GoalsNotifier* _goals;
    QString _workspaceId;
};

extern const ProviderFamily<WorkspaceGoalsHolder, QString> workspaceGoalsProvider;
