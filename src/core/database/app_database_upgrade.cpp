#include "core/database/app_database.h"
#include "core/utils/clock.h"

#include <QDebug>
#include <QSet>

// The step-wise upgrade of an older file to the current schema. Every step checks before it
// changes anything and commits with the version it reached, so an upgrade that failed half-way
// goes on from its last whole step and ends where one uninterrupted run would.

namespace {
QStringList columnNames(SqliteConnection& db, const QString& table) {
    QStringList names;
    for (const SqlRow& r : db.queryOnce(QStringLiteral("PRAGMA table_info('") + table + QStringLiteral("')")))
        names << r.value(QStringLiteral("name")).toText();
    return names;
}

bool tableExists(SqliteConnection& db, const QString& table) {
    return !db.queryOnce(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?"),
                         {SqlValue(table)})
                .isEmpty();
}

void create(SqliteConnection& db, TableId table) {
    db.runOnce(tableInfo(table).createSql());
}

// Date texts as older builds stored them: a date alone, or date and time joined by "T" or a
// space, with optional seconds, fraction and zone; no zone means local time.
std::optional<qint64> parseStoredDate(const QString& raw) {
    QString text = raw.trimmed();
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toMSecsSinceEpoch() / 1000;
}
} // namespace

void AppDatabase::addColumnIfNotExists(SqliteConnection& db, const QString& table, const QString& column,
                                       const QString& type) {
    // A table that is not there (something else stood in its way when its step ran) is created
    // whole at the end of the upgrade.
    const QStringList existing = columnNames(db, table);
    if (existing.isEmpty() || existing.contains(column))
        return;
    db.runOnce(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column +
               QLatin1Char(' ') + type + QLatin1Char(';'));
}

void AppDatabase::_repairCorruptedDateColumn(SqliteConnection& db, const QString& table,
                                             const QString& column) {
    const QList<SqlRow> rows =
        db.queryOnce(QStringLiteral("SELECT rowid AS rowid, ") + column + QStringLiteral(" AS raw FROM ") +
                     table + QStringLiteral(" WHERE typeof(") + column + QStringLiteral(") = 'text'"));
    for (const SqlRow& row : rows) {
        const SqlValue raw = row.value(QStringLiteral("raw"));
        if (raw.isNull())
            continue;
        const std::optional<qint64> seconds = parseStoredDate(raw.toText());
        if (!seconds)
            continue;
        db.runOnce(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column +
                       QStringLiteral(" = ? WHERE rowid = ?"),
                   {SqlValue(*seconds), row.value(QStringLiteral("rowid"))});
    }
}

// Events and alarms of files written between versions 4 and 8 may have an earlier layout. Their
// rows are carried into the current table: the columns both layouts share are copied, required
// columns the old layout lacks get neutral values. The whole conversion is one transaction, so
// a failure leaves the old table as it was.
void AppDatabase::bringToCurrentLayout(SqliteConnection& db, TableId table) {
    const TableInfo& info = tableInfo(table);
    const QString name = info.name();
    const QStringList oldColumns = columnNames(db, name);
    // user_id and ringtone are added by later steps and do not make a layout earlier.
    bool current = true;
    for (const ColumnDef& c : info.columns()) {
        const QString column = QLatin1String(c.sql);
        if (column != QLatin1String("user_id") && column != QLatin1String("ringtone") &&
            !oldColumns.contains(column))
            current = false;
    }
    if (current)
        return;

    const QString old = QStringLiteral("_") + name + QStringLiteral("_earlier_layout");
    db.runOnce(QStringLiteral("SAVEPOINT earlier_layout"));
    try {
        db.runOnce(QStringLiteral("DROP TABLE IF EXISTS \"") + old + QLatin1Char('"'));
        db.runOnce(QStringLiteral("ALTER TABLE \"") + name + QStringLiteral("\" RENAME TO \"") + old +
                   QLatin1Char('"'));
        create(db, table);
        const bool hasRows =
            !db.queryOnce(QStringLiteral("SELECT 1 FROM \"") + old + QStringLiteral("\" LIMIT 1")).isEmpty();
        if (hasRows) {
            const qint64 now = Clock::current().nowSecs();
            const QString oldCreated = oldColumns.contains(QStringLiteral("created_at"))
                                           ? QStringLiteral("\"created_at\"")
                                           : QStringLiteral("NULL");
            const SqlValue workspace = _getDefaultWorkspaceId(db).value_or(QString());
            QStringList targets;
            QStringList sources;
            QList<SqlValue> args;
            for (const ColumnDef& c : info.columns()) {
                const QString column = QLatin1String(c.sql);
                const QString quoted = QLatin1Char('"') + column + QLatin1Char('"');
                const bool shared = oldColumns.contains(column);
                if (c.nullable || c.hasDefault()) {
                    if (!shared)
                        continue; // NULL or the column default
                    targets << quoted;
                    sources << (c.nullable ? quoted
                                           : QStringLiteral("COALESCE(") + quoted + QStringLiteral(", ") +
                                                 QLatin1String(c.def.sql) + QLatin1Char(')'));
                    continue;
                }
                // Required: the old value where there is one, else a neutral fill.
                QString fill;
                if (column == QLatin1String("id")) {
                    fill = QStringLiteral("CAST(rowid AS TEXT)");
                } else if (column == QLatin1String("workspace_id")) {
                    fill = QStringLiteral("?");
                    args << workspace;
                } else if (c.kind == ColumnKind::DateTime) {
                    fill = QStringLiteral("COALESCE(") + oldCreated + QStringLiteral(", ?)");
                    args << SqlValue(now);
                } else {
                    fill = QStringLiteral("?");
                    args << SqlValue(column == QLatin1String("recurrence") ? QStringLiteral("none")
                                     : column == QLatin1String("time")     ? QStringLiteral("00:00")
                                                                           : QString());
                }
                targets << quoted;
                sources << (shared ? QStringLiteral("COALESCE(") + quoted + QStringLiteral(", ") + fill +
                                         QLatin1Char(')')
                                   : fill);
            }
            // A row whose id another row already took is skipped and reported: failing here
            // would fail every start of the application on the same rows.
            const int copied = db.runOnce(
                QStringLiteral("INSERT OR IGNORE INTO \"") + name + QStringLiteral("\" (") +
                    targets.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") +
                    sources.join(QStringLiteral(", ")) + QStringLiteral(" FROM \"") + old + QLatin1Char('"'),
                args);
            const qint64 total =
                db.queryOnce(QStringLiteral("SELECT COUNT(*) FROM \"") + old + QLatin1Char('"'))
                    .value(0)
                    .at(0)
                    .toInteger();
            if (copied < total)
                qWarning().noquote() << "Upgrade of" << name << "skipped" << (total - copied)
                                     << "rows of the earlier layout whose id was taken by another row";
            // Earlier builds kept dates as text, like the other tables of step 7.
            for (const ColumnDef& c : info.columns()) {
                if (c.kind == ColumnKind::DateTime)
                    _repairCorruptedDateColumn(db, name, QLatin1String(c.sql));
            }
        }
        db.runOnce(QStringLiteral("DROP TABLE \"") + old + QLatin1Char('"'));
        db.runOnce(QStringLiteral("RELEASE earlier_layout"));
    } catch (...) {
        db.runOnce(QStringLiteral("ROLLBACK TO earlier_layout"));
        db.runOnce(QStringLiteral("RELEASE earlier_layout"));
        throw;
    }
}

AppDatabase::UpgradeStepCheck& AppDatabase::upgradeStepCheck() {
    static UpgradeStepCheck check;
    return check;
}

void AppDatabase::setUpgradeStepCheck(UpgradeStepCheck check) {
    upgradeStepCheck() = std::move(check);
}

// Each step commits on its own together with the version it reached. An upgrade that fails
// leaves the file at the last whole step, and the next opening goes on from there: no step ever
// meets the half-done work of another (step 4 would otherwise drop the timings.date that step 6
// of the failed run added, and step 6 would then fill it with another day).
void AppDatabase::upgrade(SqliteConnection& db, int from, int to) {
    for (int step = std::max(from + 1, 3); step <= to; ++step) {
        db.runOnce(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            upgradeStep(db, step);
            // Every table the file still lacks, in its current definition.
            if (step == to) {
                for (const TableInfo* table : allSchemaEntities())
                    create(db, table->id);
            }
            if (const UpgradeStepCheck& check = upgradeStepCheck())
                check(step);
            db.runOnce(QStringLiteral("PRAGMA user_version = %1").arg(step));
            db.runOnce(QStringLiteral("COMMIT"));
        } catch (...) {
            db.rollbackAfterFailure();
            throw;
        }
    }
}

void AppDatabase::upgradeStep(SqliteConnection& db, int step) {
    const QStringList fiveWithWorkspace{QStringLiteral("notes"), QStringLiteral("goal_books"),
                                        QStringLiteral("timelines"), QStringLiteral("timings"),
                                        QStringLiteral("summaries")};
    if (step == 3)
        create(db, TableId::CustomThemes);
    if (step == 4) {
        for (TableId t : {TableId::Workspaces, TableId::Events, TableId::Alarms, TableId::Boards,
                          TableId::BoardItems, TableId::BoardConnections})
            create(db, t);
        for (const QString& table : fiveWithWorkspace)
            addColumnIfNotExists(db, table, QStringLiteral("workspace_id"), QStringLiteral("TEXT"));
        _insertDefaultWorkspace(db);
        if (const std::optional<QString> id = _getDefaultWorkspaceId(db)) {
            for (const QString& table : fiveWithWorkspace)
                db.runOnce(QStringLiteral("UPDATE ") + table +
                               QStringLiteral(" SET workspace_id = ? WHERE workspace_id IS NULL"),
                           {SqlValue(*id)});
        }
        for (const QString& table : fiveWithWorkspace) {
            if (columnNames(db, table).contains(QStringLiteral("date")))
                db.runOnce(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP COLUMN date;"));
        }
    }
    if (step == 5)
        addColumnIfNotExists(db, QStringLiteral("workspaces"), QStringLiteral("description"),
                             QStringLiteral("TEXT"));
    if (step == 6) {
        addColumnIfNotExists(db, QStringLiteral("timings"), QStringLiteral("date"), QStringLiteral("TEXT"));
        const QString today = Clock::current().now().toLocalTime().toString(Qt::ISODate).left(10);
        db.runOnce(QStringLiteral("UPDATE timings SET date = ? WHERE date IS NULL"), {SqlValue(today)});
    }
    if (step == 7) {
        _repairCorruptedDateColumn(db, QStringLiteral("workspaces"), QStringLiteral("created_at"));
        _repairCorruptedDateColumn(db, QStringLiteral("workspaces"), QStringLiteral("updated_at"));
        _repairCorruptedDateColumn(db, QStringLiteral("timings"), QStringLiteral("created_at"));
        _repairCorruptedDateColumn(db, QStringLiteral("timings"), QStringLiteral("updated_at"));
    }
    if (step == 8) {
        addColumnIfNotExists(db, QStringLiteral("timer_history"), QStringLiteral("workspace_id"),
                             QStringLiteral("TEXT"));
        if (const std::optional<QString> id = _getDefaultWorkspaceId(db))
            db.runOnce(QStringLiteral("UPDATE timer_history SET workspace_id = ? WHERE workspace_id IS NULL"),
                       {SqlValue(*id)});
        const QStringList flagged{QStringLiteral("notes"),           QStringLiteral("goal_books"),
                                  QStringLiteral("goals"),           QStringLiteral("timelines"),
                                  QStringLiteral("timings"),         QStringLiteral("summaries"),
                                  QStringLiteral("timer_history"),   QStringLiteral("timer_pauses"),
                                  QStringLiteral("timer_timelines"), QStringLiteral("home_records"),
                                  QStringLiteral("custom_themes")};
        for (const QString& table : flagged)
            addColumnIfNotExists(db, table, QStringLiteral("needs_push"),
                                 QStringLiteral("INTEGER NOT NULL DEFAULT 1"));
        for (const QString& table : flagged) {
            if (tableExists(db, table))
                db.runOnce(QStringLiteral("UPDATE ") + table +
                           QStringLiteral(" SET needs_push = 1 WHERE needs_push = 0"));
        }
    }
    if (step == 9) {
        for (TableId t : {TableId::Events, TableId::Alarms}) {
            if (tableExists(db, tableInfo(t).name()))
                bringToCurrentLayout(db, t);
        }
        for (TableId t : {TableId::WorkspaceMembers, TableId::ChatMessages, TableId::Events, TableId::Alarms,
                          TableId::Pages, TableId::DeviceSessions, TableId::Invitations})
            create(db, t);
        addColumnIfNotExists(db, QStringLiteral("notes"), QStringLiteral("cover_image"),
                             QStringLiteral("TEXT"));
        addColumnIfNotExists(db, QStringLiteral("notes"), QStringLiteral("emoji"), QStringLiteral("TEXT"));
        addColumnIfNotExists(db, QStringLiteral("notes"), QStringLiteral("is_public"),
                             QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
        addColumnIfNotExists(db, QStringLiteral("notes"), QStringLiteral("public_token"),
                             QStringLiteral("TEXT"));
    }
    if (step == 10)
        addColumnIfNotExists(db, QStringLiteral("alarms"), QStringLiteral("ringtone"),
                             QStringLiteral("TEXT"));
    if (step == 11)
        addColumnIfNotExists(db, QStringLiteral("notes"), QStringLiteral("paper_color"),
                             QStringLiteral("TEXT DEFAULT \"#FFFFFF\""));
    if (step == 12)
        create(db, TableId::ActivityLogs);
    if (step == 13)
        addColumnIfNotExists(db, QStringLiteral("workspaces"), QStringLiteral("needs_push"),
                             QStringLiteral("INTEGER NOT NULL DEFAULT 1"));
    if (step == 14) {
        for (const char* table :
             {"notes", "goals", "timelines", "timings", "summaries", "events", "alarms", "pages"})
            addColumnIfNotExists(db, QLatin1String(table), QStringLiteral("user_id"), QStringLiteral("TEXT"));
    }
    if (step == 15) {
        addColumnIfNotExists(db, QStringLiteral("timer_history"), QStringLiteral("user_id"),
                             QStringLiteral("TEXT"));
        addColumnIfNotExists(db, QStringLiteral("home_records"), QStringLiteral("user_id"),
                             QStringLiteral("TEXT"));
    }
    if (step == 16)
        addColumnIfNotExists(db, QStringLiteral("goal_books"), QStringLiteral("user_id"),
                             QStringLiteral("TEXT"));
    if (step == 17) {
        for (const char* table : {"notes", "pages"}) {
            addColumnIfNotExists(db, QLatin1String(table), QStringLiteral("is_public"),
                                 QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
            addColumnIfNotExists(db, QLatin1String(table), QStringLiteral("public_token"),
                                 QStringLiteral("TEXT"));
            addColumnIfNotExists(db, QLatin1String(table), QStringLiteral("community_visible"),
                                 QStringLiteral("INTEGER NOT NULL DEFAULT 1"));
        }
    }
}
