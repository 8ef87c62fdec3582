#pragma once

#include "core/database/app_database.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <qcorotask.h>

// The aggregated reads behind the dashboards: a large history is summed and counted by the
// store, never loaded to be summed.
namespace DashboardQueries {

// The signed-in user's side of the activity log: events whose recorded owner is that user,
// newest first. The owner is matched before the limit, so other users' events never crowd the
// list.
QCoro::Task<QList<ActivityLog>> recentActivityLogsForUser(AppDatabase& db, QString userId, int limit = 50);
// The user's events in each range [bounds[i], bounds[i + 1]), in one read, leaving out the events
// of the given features (the application's own entries, such as sync runs).
QCoro::Task<QList<int>> countActivityLogsInRanges(AppDatabase& db, QList<QDateTime> bounds, QString userId,
                                                  QStringList excludedFeatures = {});

// Tracked seconds per stored run date (local midnight of the run's day), of every workspace;
// with a user id only that user's runs.
QCoro::Task<QList<QPair<QDateTime, qint64>>> timerTotalsByDate(AppDatabase& db,
                                                               std::optional<QString> userId);

// Rows of a workspace; with a user id only that user's rows.
QCoro::Task<int> countNotesInWorkspace(AppDatabase& db, QString workspaceId, std::optional<QString> userId);
QCoro::Task<int> countTimingsInWorkspace(AppDatabase& db, QString workspaceId, std::optional<QString> userId);
QCoro::Task<int> countTimelinesInWorkspace(AppDatabase& db, QString workspaceId,
                                           std::optional<QString> userId);
// The newest notes of a workspace by creation time.
QCoro::Task<QList<Note>> newestNotes(AppDatabase& db, QString workspaceId, std::optional<QString> userId,
                                     int limit);
// The first summaries of a workspace in store order.
QCoro::Task<QList<Summary>> firstSummaries(AppDatabase& db, QString workspaceId,
                                           std::optional<QString> userId, int limit);
// The goals of a workspace's goal books: book by book in store order, each book's goals in store
// order.
QCoro::Task<QList<Goal>> workspaceGoals(AppDatabase& db, QString workspaceId, std::optional<QString> userId);

} // namespace DashboardQueries
