#pragma once

#include "core/database/column.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <span>

// The 25 tables in the order the store declares and creates them.
enum class TableId : int {
    Notes,
    GoalBooks,
    Goals,
    Timelines,
    Timings,
    Summaries,
    TimerHistory,
    TimerStateTable,
    TimerPauses,
    TimerTimelines,
    HomeRecords,
    SyncMeta,
    CustomThemes,
    Workspaces,
    Events,
    Alarms,
    Boards,
    BoardItems,
    BoardConnections,
    WorkspaceMembers,
    ChatMessages,
    Pages,
    DeviceSessions,
    Invitations,
    ActivityLogs,
};
inline constexpr int tableCount = 25;

// A set of tables, as carried by change reports.
using TableMask = quint32;
constexpr TableMask tableBit(TableId id) {
    return TableMask(1) << int(id);
}

// Everything the store knows about one table, fixed at compile time.
struct TableInfo {
    TableId id;
    const char* sqlName;
    const char* recordName;
    const char* companionName;
    const ColumnDef* columnDefs;
    int columnCount;

    std::span<const ColumnDef> columns() const { return {columnDefs, size_t(columnCount)}; }
    QString name() const { return QString::fromLatin1(sqlName); }
    // The CREATE TABLE IF NOT EXISTS statement of a table created whole.
    QString createSql() const;
    int indexOfSql(const char* sqlColumn) const;
};

// The table declarations in creation order.
const TableInfo& tableInfo(TableId id);

// Base of the table descriptors (NotesTable and kin): the table under its own name or an alias.
class TableDescriptor {
public:
    const TableInfo& info() const { return *_info; }
    QString sqlName() const { return _info->name(); }
    // The name the table goes by: the alias when one was given.
    QString actualName() const { return _alias.isEmpty() ? sqlName() : _alias; }
    QString alias() const { return _alias; }
    QStringList primaryKey() const { return {QStringLiteral("id")}; }

    bool operator==(const TableDescriptor& o) const {
        return _info == o._info && actualName() == o.actualName();
    }

protected:
    TableDescriptor(const TableInfo& info, QString alias)
        : _info(&info)
        , _alias(std::move(alias)) {}

private:
    const TableInfo* _info;
    QString _alias;
};
size_t qHash(const TableDescriptor& t, size_t seed = 0);

// The descriptor of a row record's table (NotesTable for Note), set by each table declaration. The
// generic operations of the store reach a record's columns through it, so asking for a column the
// table does not have fails to compile.
template <typename R> struct TableOf;
template <typename R> using TableOfRecord = typename TableOf<R>::Type;

template <typename C, typename T>
concept ColumnOfType = std::same_as<std::remove_cvref_t<C>, Column<T>>;

// Records whose table has the named column, with the value type the operations rely on.
template <typename R>
concept WithServerId = requires {
    { TableOfRecord<R>::serverId } -> ColumnOfType<QString>;
};
template <typename R>
concept WithNeedsPush = requires {
    { TableOfRecord<R>::needsPush } -> ColumnOfType<bool>;
};
template <typename R>
concept WithWorkspaceId = requires {
    { TableOfRecord<R>::workspaceId } -> ColumnOfType<QString>;
};
template <typename R>
concept WithUserId = requires {
    { TableOfRecord<R>::userId } -> ColumnOfType<QString>;
};
template <typename R>
concept WithCreatedAt = requires {
    { TableOfRecord<R>::createdAt } -> ColumnOfType<DbDateTime>;
};
template <typename R>
concept WithWorkspaceAndUser = WithWorkspaceId<R> && WithUserId<R>;
template <typename R>
concept WithUserAndCreatedAt = WithUserId<R> && WithCreatedAt<R>;

// The stored record as a change set with every column present (null columns as explicit nulls):
// a rewrite that changes a few columns starts from it and names only those.
template <typename R> typename TableOfRecord<R>::ChangeSet changeSetOf(const R& record) {
    typename TableOfRecord<R>::ChangeSet changes;
    changes.visit([&record](int column, auto& field) {
        record.visit([&](int from, const auto& value) {
            if constexpr (std::is_assignable_v<decltype(field)&, decltype(value)>) {
                if (from == column)
                    field = value;
            }
        });
    });
    return changes;
}

// The values a change set will bind, by SQL column name, in column order.
class ColumnMap {
public:
    void insert(const QString& column, const SqlValue& value) { _entries.append({column, value}); }
    QStringList keys() const;
    SqlValue value(const QString& column) const;
    bool contains(const QString& column) const;
    int size() const { return int(_entries.size()); }
    bool isEmpty() const { return _entries.isEmpty(); }
    bool operator==(const ColumnMap& o) const { return _entries == o._entries; }

private:
    QList<QPair<QString, SqlValue>> _entries;
};

struct ValidationFailure {
    QString field;
    QString message;
    bool operator==(const ValidationFailure&) const = default;
};

namespace TableSupport {
QString notNullableMessage();
QString requiredMessage();
QString invalidDateTimeMessage();
// "Sorry, <text> cannot be used for that because: \n• field: message\n..."
QString invalidDataMessage(const QString& changeSetText, const QList<ValidationFailure>& failures);
[[noreturn]] void throwMappingError(const TableInfo& info, int column, bool wasNull);

inline QJsonValue jsonValue(const QString& v) {
    return v;
}
inline QJsonValue jsonValue(qint64 v) {
    return QJsonValue(v);
}
inline QJsonValue jsonValue(double v) {
    return v;
}
inline QJsonValue jsonValue(bool v) {
    return v;
}
inline QJsonValue jsonValue(const DbDateTime& v) {
    return QJsonValue(v.toMSecsSinceEpoch());
}
template <typename T> QJsonValue jsonValue(const std::optional<T>& v) {
    return v ? jsonValue(*v) : QJsonValue(QJsonValue::Null);
}

template <typename T> void readField(const TableInfo& info, int i, const SqlValue& v, T& out) {
    if (v.isNull())
        throwMappingError(info, i, true);
    if (!fromSql(v, out))
        throwMappingError(info, i, false);
}
template <typename T> void readField(const TableInfo& info, int i, const SqlValue& v, std::optional<T>& out) {
    if (v.isNull()) {
        out.reset();
        return;
    }
    T value{};
    if (!fromSql(v, value))
        throwMappingError(info, i, false);
    out = std::move(value);
}
} // namespace TableSupport

// Row records: built from values in column order, mapped from named rows, JSON and text forms.
template <typename R> R mapValues(std::span<const SqlValue> values) {
    const TableInfo& info = R::tableInfo();
    R r;
    r.visit([&](int i, auto& field) { TableSupport::readField(info, i, values[i], field); });
    return r;
}

// Reads a named result row; with a prefix the columns are looked up as "prefix.column".
template <typename R> R mapRow(const SqlRow& row, const QString& prefix = {}) {
    const TableInfo& info = R::tableInfo();
    const QString p = prefix.isEmpty() ? QString() : prefix + QLatin1Char('.');
    QList<SqlValue> values;
    values.reserve(info.columnCount);
    for (const ColumnDef& c : info.columns())
        values.append(row.value(p + QLatin1String(c.sql)));
    return mapValues<R>(values);
}

template <typename R> QJsonObject recordJson(const R& r) {
    const TableInfo& info = R::tableInfo();
    QJsonObject o;
    r.visit([&](int i, const auto& field) {
        o.insert(QLatin1String(info.columnDefs[i].field), TableSupport::jsonValue(field));
    });
    return o;
}

template <typename R> QString recordText(const R& r) {
    const TableInfo& info = R::tableInfo();
    QString s = QLatin1String(info.recordName) + QLatin1Char('(');
    r.visit([&](int i, const auto& field) {
        if (i > 0)
            s += QStringLiteral(", ");
        s += QLatin1String(info.columnDefs[i].field) + QStringLiteral(": ") + valueText(field);
    });
    return s + QLatin1Char(')');
}

template <typename R> size_t recordHash(const R& r, size_t seed) {
    QtPrivate::QHashCombine combine;
    r.visit([&](int, const auto& field) {
        if constexpr (requires { field.has_value(); })
            seed = field ? combine(seed, *field) : combine(seed, 0);
        else
            seed = combine(seed, field);
    });
    return seed;
}

// Change sets: bitmask of present fields, column map, text form and validation.
template <typename C> quint64 presentMask(const C& c) {
    quint64 mask = 0;
    c.visit([&](int i, const auto& field) {
        if (field.isPresent())
            mask |= quint64(1) << i;
    });
    return mask;
}

template <typename C> ColumnMap columnMapOf(const C& c) {
    const TableInfo& info = C::tableInfo();
    ColumnMap map;
    c.visit([&](int i, const auto& field) {
        if (field.isPresent())
            map.insert(QLatin1String(info.columnDefs[i].sql), field.sql());
    });
    return map;
}

template <typename C> QString companionText(const C& c) {
    const TableInfo& info = C::tableInfo();
    QString s = QLatin1String(info.companionName) + QLatin1Char('(');
    c.visit([&](int i, const auto& field) {
        s += QLatin1String(info.columnDefs[i].field) + QStringLiteral(": ") + field.text() +
             QStringLiteral(", ");
    });
    return s + QStringLiteral("rowid: ") + c.rowid.text() + QLatin1Char(')');
}

template <typename C> QList<ValidationFailure> validationFailures(const C& c, bool inserting) {
    const TableInfo& info = C::tableInfo();
    QList<ValidationFailure> failures;
    c.visit([&](int i, const auto& field) {
        const ColumnDef& def = info.columnDefs[i];
        if (field.isPresent()) {
            if (field.isNull() && !def.nullable)
                failures.append({QLatin1String(def.field), TableSupport::notNullableMessage()});
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field.value())>, DbDateTime>) {
                if (!field.isNull() && !field.value().isValid())
                    failures.append({QLatin1String(def.field), TableSupport::invalidDateTimeMessage()});
            }
        } else if (inserting && def.requiredAtInsert()) {
            failures.append({QLatin1String(def.field), TableSupport::requiredMessage()});
        }
    });
    return failures;
}

// Throws InvalidDataError when the change set cannot be written.
template <typename C> void validateOrThrow(const C& c, bool inserting) {
    const QList<ValidationFailure> failures = validationFailures(c, inserting);
    if (!failures.isEmpty())
        throw InvalidDataError(TableSupport::invalidDataMessage(c.toString(), failures));
}
