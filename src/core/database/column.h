#pragma once

#include "core/database/sql_value.h"

#include <QHash>
#include <concepts>
#include <optional>
#include <type_traits>

// The five column kinds and how each is written to and read from SQLite.
enum class ColumnKind { Text, Integer, Real, Boolean, DateTime };

enum class DefaultKind { None, Constant, CurrentTime };

struct DefaultDef {
    DefaultKind kind = DefaultKind::None;
    const char* sql = nullptr; // the SQL literal of a constant default
};

// One column of a table declaration.
struct ColumnDef {
    const char* field; // record field name (camelCase)
    const char* sql;   // SQL column name (snake_case)
    ColumnKind kind;
    bool nullable;
    DefaultDef def;

    bool hasDefault() const { return def.kind != DefaultKind::None; }
    bool requiredAtInsert() const { return !nullable && !hasDefault(); }
};

// Spelling helpers for the table declarations.
namespace col {
inline constexpr bool Nullable = true;
inline constexpr bool NotNull = false;
inline constexpr DefaultDef none{};
inline constexpr DefaultDef now{DefaultKind::CurrentTime,
                                "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))"};
inline constexpr DefaultDef falseByDefault{DefaultKind::Constant, "0"};
inline constexpr DefaultDef trueByDefault{DefaultKind::Constant, "1"};
inline constexpr DefaultDef zero{DefaultKind::Constant, "0"};
inline constexpr DefaultDef white{DefaultKind::Constant, "'#FFFFFF'"};
} // namespace col

template <ColumnKind K> struct KindTraits;
template <> struct KindTraits<ColumnKind::Text> { using Type = QString; };
template <> struct KindTraits<ColumnKind::Integer> { using Type = qint64; };
template <> struct KindTraits<ColumnKind::Real> { using Type = double; };
template <> struct KindTraits<ColumnKind::Boolean> { using Type = bool; };
template <> struct KindTraits<ColumnKind::DateTime> { using Type = DbDateTime; };

template <ColumnKind K> using KindType = typename KindTraits<K>::Type;
template <ColumnKind K, bool Nullable>
using RecordFieldType = std::conditional_t<Nullable, std::optional<KindType<K>>, KindType<K>>;

// Writing: booleans as 1 and 0, date-times as whole seconds truncated toward zero.
inline SqlValue toSql(const QString& v) {
    return SqlValue(v);
}
inline SqlValue toSql(qint64 v) {
    return SqlValue(v);
}
inline SqlValue toSql(double v) {
    return SqlValue(v);
}
inline SqlValue toSql(bool v) {
    return SqlValue(qint64(v ? 1 : 0));
}
inline SqlValue toSql(const DbDateTime& v) {
    return SqlValue(v.toStoredSeconds());
}
template <typename T> SqlValue toSql(const std::optional<T>& v) {
    return v ? toSql(*v) : SqlValue();
}

// Reading a stored (non-NULL) value by the column's kind. Returns false when the value cannot be
// read as that kind (a text that is not a decimal integer in an integer column).
inline bool fromSql(const SqlValue& v, QString& out) {
    out = v.toText();
    return true;
}
inline bool fromSql(const SqlValue& v, qint64& out) {
    bool ok = false;
    out = v.toInteger(&ok);
    return ok;
}
inline bool fromSql(const SqlValue& v, double& out) {
    out = v.toReal();
    return true;
}
inline bool fromSql(const SqlValue& v, bool& out) {
    bool ok = false;
    out = v.toInteger(&ok) != 0;
    return ok;
}
// Seconds outside the storable years read as an error: multiplied by 1000 they would wrap.
inline bool fromSql(const SqlValue& v, DbDateTime& out) {
    bool ok = false;
    const qint64 seconds = v.toInteger(&ok);
    if (!ok || !DbDateTime::isStorableSeconds(seconds))
        return false;
    out = DbDateTime::fromSecsSinceEpoch(seconds);
    return ok;
}

// The text of a value in the text forms of records and change sets.
inline QString valueText(const QString& v) {
    return v;
}
inline QString valueText(qint64 v) {
    return QString::number(v);
}
inline QString valueText(double v) {
    return QString::number(v);
}
inline QString valueText(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString valueText(const DbDateTime& v) {
    return v.toString();
}
template <typename T> QString valueText(const std::optional<T>& v) {
    return v ? valueText(*v) : QStringLiteral("null");
}

struct SqlNullTag {
    explicit constexpr SqlNullTag(int) {}
};
// An explicit null in a change set: written as SQL NULL (and refused for a not-nullable column).
inline constexpr SqlNullTag sqlNull{0};

// One field of a change set: absent, or present with a value or an explicit null.
template <typename T> class Field {
public:
    Field() = default;
    Field(SqlNullTag)
        : _state(State::Null) {}
    template <typename U>
    requires std::constructible_from<T, U&&> &&
        (!std::same_as<std::remove_cvref_t<U>, Field>)&&(!std::same_as<std::remove_cvref_t<U>, SqlNullTag>)
            Field(U&& value)
        : _state(State::Value)
        , _value(std::forward<U>(value)) {}
    // A record's nullable field: nullopt becomes an explicit null.
    Field(const std::optional<T>& value)
        : _state(value ? State::Value : State::Null)
        , _value(value.value_or(T())) {}

    static Field absent() { return Field(); }

    bool isPresent() const { return _state != State::Absent; }
    bool isAbsent() const { return _state == State::Absent; }
    bool isNull() const { return _state == State::Null; }
    // Only meaningful when present and not null.
    const T& value() const { return _value; }
    std::optional<T> optional() const {
        return _state == State::Value ? std::optional<T>(_value) : std::nullopt;
    }

    SqlValue sql() const { return _state == State::Value ? toSql(_value) : SqlValue(); }
    QString text() const {
        if (_state == State::Absent)
            return QStringLiteral("Value.absent()");
        return QStringLiteral("Value(") +
               (_state == State::Null ? QStringLiteral("null") : valueText(_value)) + QLatin1Char(')');
    }

    bool operator==(const Field& o) const {
        return _state == o._state && (_state != State::Value || _value == o._value);
    }

private:
    enum class State : quint8 { Absent, Null, Value };
    State _state = State::Absent;
    T _value{};
};

// A typed reference to one column of one table, for the conditions of selects and deletes.
template <typename T> struct Column {
    int table;
    int index;
};
