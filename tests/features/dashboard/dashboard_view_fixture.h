/*
 * Gives dashboard view tests a 900 by 1400 fixture with a chosen start time, and a helper that
 * inserts one timer run per call into the fixture's store.
 */
#pragma once

#include "support/ui/view_fixture.h"

// The shared view fixture, on 10 March 2025 at noon unless told otherwise.
struct DashboardViewFixture : ViewFixture {
    explicit DashboardViewFixture(const QDateTime& now = QDateTime(QDate(2025, 3, 10), QTime(12, 0)))
        : ViewFixture(QSize(900, 1400), now) {}

    void seedRun(const QString& id, const QDate& day, qint64 seconds, QTime start = QTime(9, 5, 3),
                 std::optional<QTime> upload = QTime(10, 7, 8),
                 const QString& workspaceId = QStringLiteral("ws_1")) {
        TimerHistoryCompanion c;
        c.id = id;
        c.userId = QStringLiteral("u1");
        c.workspaceId = workspaceId;
        c.date = DbDateTime(day.startOfDay());
        c.startTime = DbDateTime(QDateTime(day, start));
        c.totalSeconds = seconds;
        // Both branches assign the field: passing std::nullopt stores a run with an explicitly
        // empty upload time, instead of leaving the field untouched.
        if (upload)
            c.uploadTime = DbDateTime(QDateTime(day, *upload));
        else
            c.uploadTime = std::optional<DbDateTime>();
        c.createdAt = DbDateTime(QDateTime(day, start));
        TestSupport::run(db()->insertRow(c));
    }
};
