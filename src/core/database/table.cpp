/*
 * Turns the compile-time table declarations into table lookups, CREATE TABLE text and error
 * messages, and holds the parts of the header's helpers that need no template. A TableId serves
 * directly as the index into one array, whose order is checked while compiling. ColumnMap is a
 * plain list searched from the front, which keeps the columns in the order they were inserted.
 */
#include "core/database/table.h"

#include "core/database/tables.h"

#include <array>

namespace {
const char* sqlType(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Text:
        return "TEXT";
    case ColumnKind::Real:
        return "REAL";
    case ColumnKind::Integer:
    case ColumnKind::Boolean:
    case ColumnKind::DateTime:
        // These kinds share the INTEGER type after the switch; for booleans createSql adds a check
        // on the range.
        break;
    }
    return "INTEGER";
}

// The size is fixed, so an entry too many does not compile. One too few leaves a null pointer at
// the end, which declaredInOrder cannot read in a constant expression, so that fails to compile
// too.
constexpr std::array<const TableInfo*, tableCount> allTables{
    &NotesTableDefs::info,
    &GoalBooksTableDefs::info,
    &GoalsTableDefs::info,
    &TimelinesTableDefs::info,
    &TimingsTableDefs::info,
    &SummariesTableDefs::info,
    &TimerHistoryTableDefs::info,
    &TimerStateTableTableDefs::info,
    &TimerPausesTableDefs::info,
    &TimerTimelinesTableDefs::info,
    &HomeRecordsTableDefs::info,
    &SyncMetaTableDefs::info,
    &CustomThemesTableDefs::info,
    &WorkspacesTableDefs::info,
    &EventsTableDefs::info,
    &AlarmsTableDefs::info,
    &BoardsTableDefs::info,
    &BoardItemsTableDefs::info,
    &BoardConnectionsTableDefs::info,
    &WorkspaceMembersTableDefs::info,
    &ChatMessagesTableDefs::info,
    &PagesTableDefs::info,
    &DeviceSessionsTableDefs::info,
    &InvitationsTableDefs::info,
    &ActivityLogsTableDefs::info,
};

// With GoalBooks and Goals swapped, entry 1 would carry id 2 and the assertion below would stop
// the build; otherwise tableInfo would return the wrong table.
constexpr bool declaredInOrder() {
    for (int i = 0; i < tableCount; ++i) {
        if (int(allTables[i]->id) != i)
            return false;
    }
    return true;
}
static_assert(declaredInOrder(), "tables are listed in creation order");
} // namespace

// The id is not range-checked, so it must be one of the declared enumerators.
const TableInfo& tableInfo(TableId id) {
    return *allTables[int(id)];
}

// A boolean column x that is not nullable and has no default becomes "x" INTEGER NOT NULL CHECK
// ("x" IN (0, 1)).
QString TableInfo::createSql() const {
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS \"") + name() + QStringLiteral("\" (");
    for (const ColumnDef& c : columns()) {
        const QString quoted = QLatin1Char('"') + QLatin1String(c.sql) + QLatin1Char('"');
        sql += quoted + QLatin1Char(' ') + QLatin1String(sqlType(c.kind));
        sql += c.nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
        if (c.hasDefault())
            sql += QStringLiteral(" DEFAULT ") + QLatin1String(c.def.sql);
        // SQLite lets a CHECK pass when its result is null, so a nullable boolean still accepts
        // null.
        if (c.kind == ColumnKind::Boolean)
            sql += QStringLiteral(" CHECK (") + quoted + QStringLiteral(" IN (0, 1))");
        // The comma may follow the last column too, because the primary key clause comes after it.
        sql += QStringLiteral(", ");
    }
    return sql + QStringLiteral("PRIMARY KEY (\"id\"));");
}

// The match is case-sensitive, and -1 means no such column, so test the result before using it as
// an index.
int TableInfo::indexOfSql(const char* sqlColumn) const {
    for (int i = 0; i < columnCount; ++i) {
        if (qstrcmp(sqlColumn, columnDefs[i].sql) == 0)
            return i;
    }
    return -1;
}

// Equal descriptors share one TableInfo and one actual name, so both hashed names agree, as QHash
// requires.
size_t qHash(const TableDescriptor& t, size_t seed) {
    return qHashMulti(seed, t.actualName(), t.sqlName());
}

QStringList ColumnMap::keys() const {
    QStringList out;
    out.reserve(_entries.size());
    for (const auto& e : _entries)
        out.append(e.first);
    return out;
}

// insert() does not replace an earlier entry, so the first of two equal names wins. A missing
// column gives a default SqlValue; contains() tells that apart from a stored one.
SqlValue ColumnMap::value(const QString& column) const {
    for (const auto& e : _entries) {
        if (e.first == column)
            return e.second;
    }
    return {};
}

bool ColumnMap::contains(const QString& column) const {
    for (const auto& e : _entries) {
        if (e.first == column)
            return true;
    }
    return false;
}

QString TableSupport::notNullableMessage() {
    return QStringLiteral("This column is not nullable and doesn't have a default value. Null fields thus "
                          "can't be inserted.");
}

QString TableSupport::requiredMessage() {
    return QStringLiteral("This value was required, but isn't present");
}

QString TableSupport::invalidDateTimeMessage() {
    return QStringLiteral("This date-time is invalid or outside the years 1 to 9999 and can't be stored.");
}

QString TableSupport::invalidDataMessage(const QString& changeSetText,
                                         const QList<ValidationFailure>& failures) {
    QString message =
        QStringLiteral("Sorry, ") + changeSetText + QStringLiteral(" cannot be used for that because: \n");
    for (const ValidationFailure& f : failures)
        message += QStringLiteral("• ") + f.field + QStringLiteral(": ") + f.message + QLatin1Char('\n');
    return message;
}

// The column index must be valid for this table, as it is not checked here.
void TableSupport::throwMappingError(const TableInfo& info, int column, bool wasNull) {
    const QString where = info.name() + QLatin1Char('.') + QLatin1String(info.columnDefs[column].sql);
    if (wasNull)
        throw DatabaseError(QStringLiteral("Unexpected null value in not-nullable column ") + where);
    if (info.columnDefs[column].kind == ColumnKind::DateTime)
        throw DatabaseError(
            QStringLiteral("Value of ") + where +
            QStringLiteral(" is not a date-time in whole seconds within the years 1 to 9999"));
    throw DatabaseError(QStringLiteral("Value of ") + where + QStringLiteral(" is not an integer"));
}
