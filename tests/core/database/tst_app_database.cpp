#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/store_unusable_error.h"
#include "core/providers/registry.h"
#include "support/fake_clock.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>

using TestSupport::run;

namespace {
int userVersion(AppDatabase& db) {
    return int(run(db.customSelect(QStringLiteral("PRAGMA user_version"))).at(0).at(0).toInteger());
}

QStringList tableNames(AppDatabase& db) {
    QStringList names;
    for (const SqlRow& r : run(db.customSelect(
             QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"))))
        names << r.value(QStringLiteral("name")).toText();
    return names;
}

NotesCompanion note(const QString& id, const QString& workspace = QStringLiteral("ws1")) {
    NotesCompanion c;
    c.id = id;
    c.workspaceId = workspace;
    c.title = QStringLiteral("Title ") + id;
    c.content = QStringLiteral("body");
    c.deltaJson = QStringLiteral("[]");
    c.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000);
    return c;
}

ChatMessagesCompanion message(const QString& id) {
    ChatMessagesCompanion c;
    c.id = id;
    c.workspaceId = QStringLiteral("ws1");
    c.senderId = QStringLiteral("u1");
    c.senderName = QStringLiteral("Ann");
    c.content = QStringLiteral("hi");
    c.sentAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000);
    c.isLocal = false;
    return c;
}

// Writes a file the way an older or newer build left it, without the store.
void writeRawFile(const QString& path, const QStringList& statements) {
    SqliteConnection raw(path);
    for (const QString& s : statements)
        raw.runOnce(s);
}
} // namespace

class AppDatabaseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newFileGetsSchemaVersionAndDefaultWorkspace() {
        FakeClock clock(QDateTime(QDate(2026, 3, 7), QTime(9, 30, 15, 250)));
        TestStore store;
        QVERIFY(!QFile::exists(store.filePath()));
        const QList<Workspace> workspaces = run(store->getWorkspaces());
        QVERIFY(QFile::exists(store.filePath()));

        QCOMPARE(workspaces.size(), 1);
        const Workspace& ws = workspaces.first();
        QVERIFY(ws.id.startsWith(QStringLiteral("ws_default_")));
        QCOMPARE(ws.name, QStringLiteral("Personal"));
        QCOMPARE(ws.icon, QStringLiteral("home"));
        QCOMPARE(ws.color, QStringLiteral("#5B4EE8"));
        QCOMPARE(ws.description, QStringLiteral("Your personal workspace"));
        QVERIFY(ws.isPinned);
        QVERIFY(ws.needsPush);
        QVERIFY(!ws.serverId && !ws.updatedAt);
        QCOMPARE(ws.createdAt.toMSecsSinceEpoch(), clock.nowMs() / 1000 * 1000);
        QCOMPARE(userVersion(store.db()), 17);

        // Exactly the 25 tables, in creation order; their statements are checked one by one below.
        const QStringList expected =
            QStringLiteral("notes goal_books goals timelines timings summaries timer_history "
                           "timer_state_table timer_pauses timer_timelines home_records sync_meta "
                           "custom_themes workspaces events alarms boards board_items "
                           "board_connections workspace_members chat_messages pages "
                           "device_sessions invitations activity_logs")
                .split(QLatin1Char(' '));
        QStringList declared;
        for (const TableInfo* t : AppDatabase::allSchemaEntities())
            declared << t->name();
        QCOMPARE(declared, expected);
        QCOMPARE(tableNames(store.db()), expected);
    }

    // Each table of a new file is created by exactly this statement, written out column by
    // column: quoted name and type, NULL or NOT NULL, the default, the boolean CHECK, then the
    // primary key. SQLite keeps it as "CREATE TABLE ..." without "IF NOT EXISTS" and the ";".
    void newFileStoresEachTableAsDeclared_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("statement");
        QTest::newRow("notes")
            << QStringLiteral("notes")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "notes" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("user_id" TEXT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("workspace_id" TEXT NOT NULL, )sql"
                   R"sql("paper_color" TEXT NOT NULL DEFAULT '#FFFFFF', )sql"
                   R"sql("title" TEXT NOT NULL, )sql"
                   R"sql("content" TEXT NOT NULL, )sql"
                   R"sql("delta_json" TEXT NOT NULL, )sql"
                   R"sql("is_public" INTEGER NOT NULL DEFAULT 0 CHECK ("is_public" IN (0, 1)), )sql"
                   R"sql("public_token" TEXT NULL, )sql"
                   R"sql("community_visible" INTEGER NOT NULL DEFAULT 1 CHECK ("community_visible" IN (0, 1)), )sql"
                   R"sql("needs_push" INTEGER NOT NULL DEFAULT 1 CHECK ("needs_push" IN (0, 1)), )sql"
                   R"sql("created_at" INTEGER NOT NULL, )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("pages")
            << QStringLiteral("pages")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "pages" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("user_id" TEXT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("workspace_id" TEXT NOT NULL, )sql"
                   R"sql("title" TEXT NOT NULL, )sql"
                   R"sql("html_content" TEXT NOT NULL, )sql"
                   R"sql("is_public" INTEGER NOT NULL DEFAULT 0 CHECK ("is_public" IN (0, 1)), )sql"
                   R"sql("public_token" TEXT NULL, )sql"
                   R"sql("community_visible" INTEGER NOT NULL DEFAULT 1 CHECK ("community_visible" IN (0, 1)), )sql"
                   R"sql("cover_image" TEXT NULL, )sql"
                   R"sql("emoji" TEXT NULL, )sql"
                   R"sql("template_id" TEXT NULL, )sql"
                   R"sql("needs_push" INTEGER NOT NULL DEFAULT 1 CHECK ("needs_push" IN (0, 1)), )sql"
                   R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("custom_themes")
            << QStringLiteral("custom_themes")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "custom_themes" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("name" TEXT NOT NULL, )sql"
                   R"sql("colors_json" TEXT NOT NULL, )sql"
                   R"sql("is_dark" INTEGER NOT NULL DEFAULT 0 CHECK ("is_dark" IN (0, 1)), )sql"
                   R"sql("order" INTEGER NOT NULL DEFAULT 0, )sql"
                   R"sql("needs_push" INTEGER NOT NULL DEFAULT 1 CHECK ("needs_push" IN (0, 1)), )sql"
                   R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("home_records")
            << QStringLiteral("home_records")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "home_records" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("user_id" TEXT NULL, )sql"
                   R"sql("date" INTEGER NOT NULL, )sql"
                   R"sql("total_seconds" INTEGER NOT NULL DEFAULT 0, )sql"
                   R"sql("needs_push" INTEGER NOT NULL DEFAULT 1 CHECK ("needs_push" IN (0, 1)), )sql"
                   R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("activity_logs")
            << QStringLiteral("activity_logs")
            << QString::fromLatin1(R"sql(CREATE TABLE IF NOT EXISTS "activity_logs" ()sql"
                                   R"sql("id" TEXT NOT NULL, )sql"
                                   R"sql("timestamp" INTEGER NOT NULL, )sql"
                                   R"sql("feature" TEXT NOT NULL, )sql"
                                   R"sql("action" TEXT NOT NULL, )sql"
                                   R"sql("screen" TEXT NULL, )sql"
                                   R"sql("workspace_id" TEXT NULL, )sql"
                                   R"sql("metadata" TEXT NULL, )sql"
                                   R"sql("sent" INTEGER NOT NULL DEFAULT 0 CHECK ("sent" IN (0, 1)), )sql"
                                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("sync_meta") << QStringLiteral("sync_meta")
                                   << QString::fromLatin1(R"sql(CREATE TABLE IF NOT EXISTS "sync_meta" ()sql"
                                                          R"sql("id" TEXT NOT NULL, )sql"
                                                          R"sql("last_synced_at" TEXT NULL, )sql"
                                                          R"sql("updated_at" INTEGER NULL, )sql"
                                                          R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("workspaces")
            << QStringLiteral("workspaces")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "workspaces" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("name" TEXT NOT NULL, )sql"
                   R"sql("icon" TEXT NOT NULL, )sql"
                   R"sql("color" TEXT NOT NULL, )sql"
                   R"sql("description" TEXT NULL, )sql"
                   R"sql("is_pinned" INTEGER NOT NULL DEFAULT 0 CHECK ("is_pinned" IN (0, 1)), )sql"
                   R"sql("needs_push" INTEGER NOT NULL DEFAULT 1 CHECK ("needs_push" IN (0, 1)), )sql"
                   R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("workspace_members")
            << QStringLiteral("workspace_members")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "workspace_members" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("workspace_id" TEXT NOT NULL, )sql"
                   R"sql("user_id" TEXT NOT NULL, )sql"
                   R"sql("user_name" TEXT NOT NULL, )sql"
                   R"sql("role" TEXT NOT NULL, )sql"
                   R"sql("is_banned" INTEGER NOT NULL DEFAULT 0 CHECK ("is_banned" IN (0, 1)), )sql"
                   R"sql("needs_push" INTEGER NOT NULL DEFAULT 1 CHECK ("needs_push" IN (0, 1)), )sql"
                   R"sql("joined_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("chat_messages")
            << QStringLiteral("chat_messages")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "chat_messages" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("workspace_id" TEXT NOT NULL, )sql"
                   R"sql("sender_id" TEXT NOT NULL, )sql"
                   R"sql("sender_name" TEXT NOT NULL, )sql"
                   R"sql("content" TEXT NOT NULL, )sql"
                   R"sql("sent_at" INTEGER NOT NULL, )sql"
                   R"sql("is_local" INTEGER NOT NULL DEFAULT 0 CHECK ("is_local" IN (0, 1)), )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("invitations")
            << QStringLiteral("invitations")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "invitations" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("workspace_id" TEXT NOT NULL, )sql"
                   R"sql("inviter_id" TEXT NOT NULL, )sql"
                   R"sql("invitee_email" TEXT NOT NULL, )sql"
                   R"sql("token" TEXT NOT NULL, )sql"
                   R"sql("status" TEXT NOT NULL, )sql"
                   R"sql("expires_at" INTEGER NOT NULL, )sql"
                   R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("device_sessions")
            << QStringLiteral("device_sessions")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "device_sessions" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("user_id" TEXT NOT NULL, )sql"
                   R"sql("device_name" TEXT NOT NULL, )sql"
                   R"sql("device_token" TEXT NULL, )sql"
                   R"sql("last_active" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
                   R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("boards")
            << QStringLiteral("boards")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "boards" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("workspace_id" TEXT NOT NULL, )sql"
                   R"sql("name" TEXT NOT NULL, )sql"
                   R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("board_items")
            << QStringLiteral("board_items")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "board_items" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("board_id" TEXT NOT NULL, )sql"
                   R"sql("type" TEXT NOT NULL, )sql"
                   R"sql("target_id" TEXT NOT NULL, )sql"
                   R"sql("x" REAL NOT NULL, )sql"
                   R"sql("y" REAL NOT NULL, )sql"
                   R"sql("width" REAL NULL, )sql"
                   R"sql("height" REAL NULL, )sql"
                   R"sql("color" TEXT NULL, )sql"
                   R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("board_connections")
            << QStringLiteral("board_connections")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "board_connections" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("board_id" TEXT NOT NULL, )sql"
                   R"sql("source_item_id" TEXT NOT NULL, )sql"
                   R"sql("target_item_id" TEXT NOT NULL, )sql"
                   R"sql("label" TEXT NULL, )sql"
                   R"sql("color" TEXT NULL, )sql"
                   R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("timings")
            << QStringLiteral("timings")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "timings" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("user_id" TEXT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("workspace_id" TEXT NOT NULL, )sql"
                   R"sql("date" TEXT NOT NULL, )sql"
                   R"sql("title" TEXT NOT NULL, )sql"
                   R"sql("time_to_spend_in" TEXT NULL, )sql"
                   R"sql("color" TEXT NULL, )sql"
                   R"sql("description" TEXT NULL, )sql"
                   R"sql("time_expect" TEXT NULL, )sql"
                   R"sql("time_start" TEXT NULL, )sql"
                   R"sql("time_stop" TEXT NULL, )sql"
                   R"sql("slotted" INTEGER NOT NULL DEFAULT 0 CHECK ("slotted" IN (0, 1)), )sql"
                   R"sql("start_slot" INTEGER NOT NULL DEFAULT 0, )sql"
                   R"sql("end_slot" INTEGER NOT NULL DEFAULT 0, )sql"
                   R"sql("needs_push" INTEGER NOT NULL DEFAULT 1 CHECK ("needs_push" IN (0, 1)), )sql"
                   R"sql("created_at" INTEGER NOT NULL, )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("timelines")
            << QStringLiteral("timelines")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "timelines" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("user_id" TEXT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("workspace_id" TEXT NOT NULL, )sql"
                   R"sql("title" TEXT NOT NULL, )sql"
                   R"sql("time_to_spend_in" TEXT NULL, )sql"
                   R"sql("description" TEXT NULL, )sql"
                   R"sql("time_expect" TEXT NULL, )sql"
                   R"sql("needs_push" INTEGER NOT NULL DEFAULT 1 CHECK ("needs_push" IN (0, 1)), )sql"
                   R"sql("created_at" INTEGER NOT NULL, )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("timer_history")
            << QStringLiteral("timer_history")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "timer_history" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("user_id" TEXT NULL, )sql"
                   R"sql("workspace_id" TEXT NULL, )sql"
                   R"sql("date" INTEGER NOT NULL, )sql"
                   R"sql("start_time" INTEGER NOT NULL, )sql"
                   R"sql("total_seconds" INTEGER NOT NULL DEFAULT 0, )sql"
                   R"sql("pause_seconds" INTEGER NOT NULL DEFAULT 0, )sql"
                   R"sql("upload_time" INTEGER NULL, )sql"
                   R"sql("is_running" INTEGER NOT NULL DEFAULT 0 CHECK ("is_running" IN (0, 1)), )sql"
                   R"sql("needs_push" INTEGER NOT NULL DEFAULT 1 CHECK ("needs_push" IN (0, 1)), )sql"
                   R"sql("created_at" INTEGER NOT NULL, )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("timer_pauses")
            << QStringLiteral("timer_pauses")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "timer_pauses" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("run_id" TEXT NOT NULL, )sql"
                   R"sql("stop_time" INTEGER NOT NULL, )sql"
                   R"sql("resume_time" INTEGER NULL, )sql"
                   R"sql("duration_seconds" INTEGER NOT NULL DEFAULT 0, )sql"
                   R"sql("needs_push" INTEGER NOT NULL DEFAULT 1 CHECK ("needs_push" IN (0, 1)), )sql"
                   R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("timer_timelines")
            << QStringLiteral("timer_timelines")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "timer_timelines" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("run_id" TEXT NOT NULL, )sql"
                   R"sql("timeline_id" TEXT NOT NULL, )sql"
                   R"sql("title" TEXT NOT NULL, )sql"
                   R"sql("start_time" INTEGER NOT NULL, )sql"
                   R"sql("elapsed_seconds" INTEGER NOT NULL DEFAULT 0, )sql"
                   R"sql("upload_time" INTEGER NULL, )sql"
                   R"sql("needs_push" INTEGER NOT NULL DEFAULT 1 CHECK ("needs_push" IN (0, 1)), )sql"
                   R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("timer_state_table")
            << QStringLiteral("timer_state_table")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "timer_state_table" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("accumulated_seconds" INTEGER NOT NULL DEFAULT 0, )sql"
                   R"sql("start_time" INTEGER NULL, )sql"
                   R"sql("is_running" INTEGER NOT NULL DEFAULT 0 CHECK ("is_running" IN (0, 1)), )sql"
                   R"sql("is_paused" INTEGER NOT NULL DEFAULT 0 CHECK ("is_paused" IN (0, 1)), )sql"
                   R"sql("current_run_id" TEXT NULL, )sql"
                   R"sql("updated_at" INTEGER NOT NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("goal_books")
            << QStringLiteral("goal_books")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "goal_books" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("user_id" TEXT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("workspace_id" TEXT NOT NULL, )sql"
                   R"sql("title" TEXT NOT NULL, )sql"
                   R"sql("needs_push" INTEGER NOT NULL DEFAULT 1 CHECK ("needs_push" IN (0, 1)), )sql"
                   R"sql("created_at" INTEGER NOT NULL, )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("goals")
            << QStringLiteral("goals")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "goals" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("user_id" TEXT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("goal_book_id" TEXT NOT NULL, )sql"
                   R"sql("description" TEXT NOT NULL, )sql"
                   R"sql("completed" INTEGER NOT NULL DEFAULT 0 CHECK ("completed" IN (0, 1)), )sql"
                   R"sql("needs_push" INTEGER NOT NULL DEFAULT 1 CHECK ("needs_push" IN (0, 1)), )sql"
                   R"sql("created_at" INTEGER NOT NULL, )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("summaries")
            << QStringLiteral("summaries")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "summaries" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("user_id" TEXT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("workspace_id" TEXT NOT NULL, )sql"
                   R"sql("title" TEXT NOT NULL, )sql"
                   R"sql("importance" TEXT NOT NULL, )sql"
                   R"sql("description" TEXT NULL, )sql"
                   R"sql("needs_push" INTEGER NOT NULL DEFAULT 1 CHECK ("needs_push" IN (0, 1)), )sql"
                   R"sql("created_at" INTEGER NOT NULL, )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("events")
            << QStringLiteral("events")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "events" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("user_id" TEXT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("workspace_id" TEXT NOT NULL, )sql"
                   R"sql("title" TEXT NOT NULL, )sql"
                   R"sql("description" TEXT NULL, )sql"
                   R"sql("date" INTEGER NOT NULL, )sql"
                   R"sql("recurrence" TEXT NOT NULL, )sql"
                   R"sql("custom_interval" INTEGER NULL, )sql"
                   R"sql("reminder_minutes_before" INTEGER NULL, )sql"
                   R"sql("is_completed" INTEGER NOT NULL DEFAULT 0 CHECK ("is_completed" IN (0, 1)), )sql"
                   R"sql("needs_push" INTEGER NOT NULL DEFAULT 1 CHECK ("needs_push" IN (0, 1)), )sql"
                   R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
        QTest::newRow("alarms")
            << QStringLiteral("alarms")
            << QString::fromLatin1(
                   R"sql(CREATE TABLE IF NOT EXISTS "alarms" ()sql"
                   R"sql("id" TEXT NOT NULL, )sql"
                   R"sql("user_id" TEXT NULL, )sql"
                   R"sql("server_id" TEXT NULL, )sql"
                   R"sql("workspace_id" TEXT NOT NULL, )sql"
                   R"sql("title" TEXT NOT NULL, )sql"
                   R"sql("time" TEXT NOT NULL, )sql"
                   R"sql("days_of_week" TEXT NULL, )sql"
                   R"sql("is_enabled" INTEGER NOT NULL DEFAULT 1 CHECK ("is_enabled" IN (0, 1)), )sql"
                   R"sql("vibrate" INTEGER NOT NULL DEFAULT 1 CHECK ("vibrate" IN (0, 1)), )sql"
                   R"sql("snooze" INTEGER NOT NULL DEFAULT 1 CHECK ("snooze" IN (0, 1)), )sql"
                   R"sql("needs_push" INTEGER NOT NULL DEFAULT 1 CHECK ("needs_push" IN (0, 1)), )sql"
                   R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
                   R"sql("updated_at" INTEGER NULL, )sql"
                   R"sql("ringtone" TEXT NULL, )sql"
                   R"sql(PRIMARY KEY ("id"));)sql");
    }

    void newFileStoresEachTableAsDeclared() {
        QFETCH(QString, table);
        QFETCH(QString, statement);
        const TableInfo* info = nullptr;
        for (const TableInfo* t : AppDatabase::allSchemaEntities()) {
            if (t->name() == table)
                info = t;
        }
        QVERIFY2(info, qPrintable(table));
        QCOMPARE(info->createSql(), statement);

        TestStore store;
        run(store->getWorkspaces());
        const QList<SqlRow> rows = run(store->customSelect(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"),
            {SqlValue(table)}));
        QCOMPARE(rows.size(), 1);
        QString stored = statement;
        stored.replace(QStringLiteral("CREATE TABLE IF NOT EXISTS "), QStringLiteral("CREATE TABLE "));
        stored.chop(1);
        QCOMPARE(rows.at(0).value(QStringLiteral("sql")).toText(), stored);
    }

    void fileAtCurrentVersionRunsNoSchemaStatement() {
        TestStore store;
        writeRawFile(store.filePath(),
                     {QStringLiteral("CREATE TABLE workspaces (id TEXT, created_at INTEGER)"),
                      QStringLiteral("PRAGMA user_version = 17")});
        QVERIFY(run(store->customSelect(QStringLiteral("SELECT * FROM workspaces"))).isEmpty());
        QCOMPARE(tableNames(store.db()), QStringList{QStringLiteral("workspaces")});
    }

    // Each sync cycle asks whether a note or page the server has was edited here; with many
    // flagged rows not yet on the server, only an index of the synced rows answers that without
    // reading every flagged row from the table.
    void editsOfSyncedRecordsAreFoundFromAnIndex() {
        TestStore store;
        for (const QString& table : {QStringLiteral("notes"), QStringLiteral("pages")}) {
            const QList<SqlRow> plan = run(store->customSelect(
                QStringLiteral("EXPLAIN QUERY PLAN SELECT EXISTS(SELECT 1 FROM \"%1\" WHERE "
                               "\"needs_push\" = 1 AND \"server_id\" IS NOT NULL)")
                    .arg(table)));
            QStringList steps;
            for (const SqlRow& row : plan)
                steps << row.value(QStringLiteral("detail")).toText();
            QVERIFY2(steps.join(QLatin1Char('|')).contains(QStringLiteral("idx_%1_edited_synced").arg(table)),
                     qPrintable(steps.join(QLatin1Char('|'))));
        }
    }

    // A file that cannot be used as it is fails every operation with a refusal naming the file,
    // and is left exactly as it was: nothing is re-stamped, created or written into it.
    void unusableFilesAreRefusedAndKept_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");
        const int unreadable = int(StoreUnusableError::Kind::Unreadable);
        QTest::newRow("not a database") << QStringLiteral("garbage") << unreadable;
        QTest::newRow("truncated") << QStringLiteral("truncated") << unreadable;
        QTest::newRow("damaged pages") << QStringLiteral("damaged") << unreadable;
        QTest::newRow("a folder in its place") << QStringLiteral("folder") << unreadable;
        QTest::newRow("another program's tables") << QStringLiteral("foreign") << unreadable;
        QTest::newRow("newer version") << QStringLiteral("newer") << int(StoreUnusableError::Kind::Newer);
    }

    void unusableFilesAreRefusedAndKept() {
        QFETCH(QString, fault);
        QFETCH(int, kind);
        TestStore store;
        const QString path = store.filePath();
        if (fault == QLatin1String("truncated") || fault == QLatin1String("damaged")) {
            // A real store with enough rows to span many pages.
            for (int i = 0; i < 300; ++i) {
                NotesCompanion c = note(QStringLiteral("n%1").arg(i));
                c.content = QString(800, QLatin1Char('a' + i % 26));
                run(store->insertRow(c));
            }
            store.close();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 size = file.size();
            QVERIFY(size > 64 * 4096);
            if (fault == QLatin1String("truncated")) {
                QVERIFY(file.resize(size / 2));
            } else {
                for (qint64 at = 8 * 4096; at < size; at += 16 * 4096) {
                    file.seek(at);
                    file.write(QByteArray(4096, '\xA5'));
                }
            }
            file.close();
            store.reopen();
        } else if (fault == QLatin1String("garbage")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'g'));
        } else if (fault == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (fault == QLatin1String("foreign")) {
            writeRawFile(path, {QStringLiteral("CREATE TABLE accounts (id TEXT, balance INTEGER)"),
                                QStringLiteral("INSERT INTO accounts VALUES ('a', 10)")});
        } else {
            writeRawFile(path, {QStringLiteral("CREATE TABLE later (id TEXT)"),
                                QStringLiteral("INSERT INTO later VALUES ('kept')"),
                                QStringLiteral("PRAGMA user_version = 18")});
        }
        QFile before(path);
        const QByteArray bytes = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();
        before.close();

        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                run(store->getWorkspaces());
                QFAIL("the damaged file was used");
            } catch (const StoreUnusableError& e) {
                QCOMPARE(int(e.kind()), kind);
                QCOMPARE(e.path(), path);
                QVERIFY(e.message().contains(path));
            }
        }
        store.close();
        if (fault == QLatin1String("folder")) {
            QVERIFY(QFileInfo(path).isDir());
        } else {
            QFile after(path);
            QVERIFY(after.open(QIODevice::ReadOnly));
            QVERIFY2(after.readAll() == bytes, "the file was changed");
        }
    }

    void operationsIssuedDuringTheOpeningShareIt() {
        TestStore store;
        QCoro::Task<QList<Workspace>> first = store->getWorkspaces();
        QCoro::Task<qint64> second = store->insertRow(note(QStringLiteral("n1")));
        QCoro::Task<QList<Workspace>> third = store->getWorkspaces();
        QCOMPARE(run(std::move(first)).size(), 1);
        QVERIFY(run(std::move(second)) > 0);
        QCOMPARE(run(std::move(third)).size(), 1);
        QVERIFY(run(store->getById<Note>(QStringLiteral("n1"))).has_value());
    }

    // The registry lets the store's work in flight end before it destroys any holder: a
    // continuation resumes while the holder it belongs to is still there.
    void theRegistryEndsTheStoresWorkBeforeItsHolders() {
        TestHome home;
        auto registry = std::make_unique<Registry>();
        registry->override(databaseProvider, new AppDatabase(openConnection()));
        const Provider<QObject> holderProvider(QStringLiteral("holder"),
                                               [](Registry&) { return new QObject; });
        QPointer<QObject> holder = registry->read(holderProvider);
        std::optional<bool> holderAliveWhenResumed;
        [](AppDatabase& db, QPointer<QObject> holder, std::optional<bool>& alive) -> QCoro::Task<> {
            co_await db.getWorkspaces();
            alive = !holder.isNull();
        }(*registry->read(databaseProvider), holder, holderAliveWhenResumed);
        registry.reset();
        QVERIFY(holder.isNull());
        QCOMPARE(holderAliveWhenResumed, std::optional<bool>(true));
    }

    void failedOpeningFailsTheOperations() {
        TestStore store;
        // A folder where the file should be: SQLite cannot open it.
        QVERIFY(QDir().mkpath(store.filePath()));
        for (int i = 0; i < 2; ++i) {
            try {
                run(store->getWorkspaces());
                QFAIL("the opening should have failed");
            } catch (const DatabaseError& e) {
                QVERIFY(e.message().contains(QStringLiteral("tolvane_db.db")));
            }
        }
    }

    void changeReportsFollowTheRules() {
        TestStore store;
        run(store->getWorkspaces());
        QSignalSpy spy(&store.db(), &AppDatabase::tablesChanged);
        auto reported = [&spy] {
            TableMask all = 0;
            for (const QList<QVariant>& args : std::as_const(spy))
                all |= args.at(0).value<TableMask>();
            spy.clear();
            return all;
        };
        const TableMask notes = tableBit(TableId::Notes);

        run(store->insertRow(note(QStringLiteral("n1"))));
        QCOMPARE(reported(), notes);
        run(store->insertRow(note(QStringLiteral("n1")))); // updates, still reports
        QCOMPARE(reported(), notes);
        QCOMPARE(run(store->replaceRow(note(QStringLiteral("missing")))), false);
        QCOMPARE(run(store->deleteById<Note>(QStringLiteral("missing"))), 0);
        run(store->markSynced<Note>(QStringLiteral("missing")));
        QCOMPARE(reported(), TableMask(0));
        QCOMPARE(run(store->replaceRow(note(QStringLiteral("n1")))), true);
        QCOMPARE(reported(), notes);
        run(store->markSynced<Note>(QStringLiteral("n1")));
        QCOMPARE(reported(), notes);
        run(store->customStatement(QStringLiteral("DELETE FROM notes")));
        run(store->customSelect(QStringLiteral("SELECT * FROM notes")));
        QCOMPARE(reported(), TableMask(0));
        run(store->batch([](Batch& b) {
            b.insert(message(QStringLiteral("m1")), InsertMode::InsertOrIgnore);
            b.insert(note(QStringLiteral("n2")));
        }));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(reported(), notes | tableBit(TableId::ChatMessages));
    }

    void failedBatchLeavesNothing() {
        TestStore store;
        QSignalSpy spy(&store.db(), &AppDatabase::tablesChanged);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, run(store->batch([](Batch& b) {
                                     b.insert(message(QStringLiteral("m1")));
                                     b.customStatement(QStringLiteral("INSERT INTO nowhere VALUES (1)"));
                                 })));
        QVERIFY(run(store->select(Query<ChatMessage>())).isEmpty());
        QCOMPARE(spy.size(), 0);
    }

    void watchedSelectRunsAgainOnReportedWrites() {
        TestStore store;
        QList<int> deliveries;
        auto watch =
            store->watch(Query<ChatMessage>().where(ChatMessagesTable::workspaceId, QStringLiteral("ws1")),
                         [&](const QList<ChatMessage>& rows) { deliveries << int(rows.size()); });
        QTRY_COMPARE(deliveries, QList<int>{0});

        run(store->insertRow(message(QStringLiteral("m1"))));
        QTRY_COMPARE(deliveries, (QList<int>{0, 1}));
        // An insert that changes nothing still reports.
        run(store->insertRow(message(QStringLiteral("m1")), InsertMode::InsertOrIgnore));
        QTRY_COMPARE(deliveries, (QList<int>{0, 1, 1}));
        // Writes to other tables, and deletes that matched nothing, do not.
        run(store->insertRow(note(QStringLiteral("n1"))));
        run(store->deleteWhere(Query<ChatMessage>().where(ChatMessagesTable::id, QStringLiteral("nope"))));
        run(store->deleteWhere(Query<ChatMessage>().where(ChatMessagesTable::id, QStringLiteral("m1"))));
        QTRY_COMPARE(deliveries, (QList<int>{0, 1, 1, 0}));
        TestSupport::settle(store.db());
        QCOMPARE(deliveries.size(), 4);

        watch.reset();
        run(store->insertRow(message(QStringLiteral("m2"))));
        TestSupport::settle(store.db());
        QCOMPARE(deliveries.size(), 4);
    }

    void clearAllDataKeepsCursorAndActivityLog() {
        TestStore store;
        run(store->insertRow(note(QStringLiteral("n1"))));
        run(store->insertRow(message(QStringLiteral("m1"))));
        run(store->setLastSyncedAt(QStringLiteral("2026-01-01T00:00:00Z")));
        ActivityLogsCompanion log;
        log.id = QStringLiteral("log1");
        log.timestamp = DbDateTime::fromSecsSinceEpoch(100);
        log.feature = QStringLiteral("notes");
        log.action = QStringLiteral("create");
        run(store->insertRow(log));

        run(store->clearAllData());
        for (const TableInfo* t : AppDatabase::allSchemaEntities()) {
            const qint64 rows =
                run(store->customSelect(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(t->name())))
                    .at(0)
                    .at(0)
                    .toInteger();
            const bool kept = t->id == TableId::SyncMeta || t->id == TableId::ActivityLogs;
            QCOMPARE(rows, kept ? 1 : 0);
        }
        QCOMPARE(run(store->getLastSyncedAt()),
                 std::optional<QString>(QStringLiteral("2026-01-01T00:00:00Z")));
    }

    void syncCursorKeepsOneRow() {
        TestStore store;
        QCOMPARE(run(store->getLastSyncedAt()), std::nullopt);
        run(store->setLastSyncedAt(QStringLiteral("t1")));
        run(store->setLastSyncedAt(QStringLiteral("t2")));
        QCOMPARE(run(store->getLastSyncedAt()), std::optional<QString>(QStringLiteral("t2")));
        QCOMPARE(run(store->select(Query<SyncMetaData>())).size(), 1);
        QCOMPARE(run(store->resetSyncMeta()), 1);
        QCOMPARE(run(store->getLastSyncedAt()), std::nullopt);
        QCOMPARE(run(store->resetSyncMeta()), 0);
    }

    void activityLogQueueAndHistory() {
        TestStore store;
        for (int i = 0; i < 60; ++i) {
            ActivityLogsCompanion log = ActivityLogsCompanion::newEvent(
                QStringLiteral("notes"), QStringLiteral("create"), DbDateTime::fromSecsSinceEpoch(1000 + i));
            log.metadata = QStringLiteral("{}");
            run(store->insertRow(log));
        }
        const QList<ActivityLog> recent = run(store->getRecentActivityLogs());
        QCOMPARE(recent.size(), 50);
        QCOMPARE(recent.first().timestamp.toStoredSeconds(), 1059);
        QCOMPARE(recent.last().timestamp.toStoredSeconds(), 1010);
        QCOMPARE(recent.first().metadata, std::optional<QString>(QStringLiteral("{}")));

        // Events made within one millisecond keep distinct ids.
        QCOMPARE(run(store->select(Query<ActivityLog>())).size(), 60);
        QCOMPARE(run(store->getUnsentActivityLogs()).size(), 60);
        run(store->markActivityLogSent(recent.first().id));
        const QList<ActivityLog> unsent = run(store->getUnsentActivityLogs());
        QCOMPARE(unsent.size(), 59);
        for (const ActivityLog& l : unsent)
            QVERIFY(l.id != recent.first().id);
    }
};

TOLVANE_TEST_MAIN(AppDatabaseTest)
#include "tst_app_database.moc"
