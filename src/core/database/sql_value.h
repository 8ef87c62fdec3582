#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <compare>
#include <limits>
#include <memory>
#include <stdexcept>
#include <variant>

// One value as SQLite stores it: NULL, a 64-bit integer, a double or a text.
class SqlValue {
public:
    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(int v)
        : _v(qint64(v)) {}
    SqlValue(qint64 v)
        : _v(v) {}
    SqlValue(double v)
        : _v(v) {}
    SqlValue(QString v)
        : _v(std::move(v)) {}
    SqlValue(const char* v)
        : _v(QString::fromUtf8(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(_v); }
    bool isInteger() const { return std::holds_alternative<qint64>(_v); }
    bool isReal() const { return std::holds_alternative<double>(_v); }
    bool isText() const { return std::holds_alternative<QString>(_v); }

    // Kind conversions of the store: an integer column reads a REAL truncated toward zero and a
    // text only when it is a decimal integer (else ok = false).
    qint64 toInteger(bool* ok = nullptr) const;
    double toReal() const;
    // The stored value's text form (an integer 5 reads as "5").
    QString toText() const;
    // For logs and test failures.
    QString debugText() const;

    bool operator==(const SqlValue& other) const = default;

private:
    std::variant<std::monostate, qint64, double, QString> _v;
};

// One result row of a custom select: values by column name.
class SqlRow {
public:
    SqlRow() = default;
    SqlRow(std::shared_ptr<const QStringList> names, QList<SqlValue> values)
        : _names(std::move(names))
        , _values(std::move(values)) {}

    // NULL when the row has no such column.
    SqlValue value(const QString& name) const;
    bool contains(const QString& name) const;
    const SqlValue& at(int index) const { return _values.at(index); }
    int size() const { return int(_values.size()); }
    QStringList names() const { return _names ? *_names : QStringList(); }

private:
    std::shared_ptr<const QStringList> _names;
    QList<SqlValue> _values;
};

// A stored date-time: an instant kept as milliseconds since the Unix epoch and handed out in
// local time. Building a local QDateTime costs a time-zone lookup, so rows keep the number and
// convert only when a caller asks.
class DbDateTime {
public:
    // The stored seconds a date-time may hold: years 1 to 9999 (UTC), what ISO-8601 texts and
    // every reader of the file can represent.
    static constexpr qint64 kMinSeconds = -62'135'596'800;
    static constexpr qint64 kMaxSeconds = 253'402'300'799;

    DbDateTime() = default;
    // An invalid QDateTime stays invalid (isValid() false) so that validation refuses it
    // instead of it being stored as the epoch.
    DbDateTime(const QDateTime& dt)
        : _ms(dt.isValid() ? dt.toMSecsSinceEpoch() : kInvalidMs) {}
    static DbDateTime fromMSecsSinceEpoch(qint64 ms) {
        DbDateTime d;
        d._ms = ms;
        return d;
    }
    static DbDateTime fromSecsSinceEpoch(qint64 s) { return fromMSecsSinceEpoch(s * 1000); }
    static bool isStorableSeconds(qint64 s) { return s >= kMinSeconds && s <= kMaxSeconds; }

    // False for an invalid QDateTime and for instants outside the storable years.
    bool isValid() const { return _ms != kInvalidMs && isStorableSeconds(_ms / 1000); }

    qint64 toMSecsSinceEpoch() const { return _ms; }
    // Whole seconds as stored: the milliseconds divided by 1000, truncated toward zero.
    qint64 toStoredSeconds() const { return _ms / 1000; }
    QDateTime toLocal() const { return QDateTime::fromMSecsSinceEpoch(_ms); }
    operator QDateTime() const { return toLocal(); }
    QString toString() const { return toLocal().toString(Qt::ISODateWithMs); }

    auto operator<=>(const DbDateTime&) const = default;

private:
    static constexpr qint64 kInvalidMs = std::numeric_limits<qint64>::min();
    qint64 _ms = 0;
};

size_t qHash(const SqlValue& value, size_t seed = 0);
size_t qHash(const DbDateTime& value, size_t seed = 0);

// Every failure of the store: SQLite errors, mapping errors and invalid change sets.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString())
        , _code(code) {}
    QString message() const { return QString::fromStdString(what()); }
    // SQLite's result code, 0 for errors of the store itself.
    int code() const { return _code; }
    // SQLITE_FULL: the disk (or the store's page limit) has no room left.
    bool diskFull() const { return (_code & 0xff) == 13; }

private:
    int _code;
};

// A change set that failed validation; no statement ran.
class InvalidDataError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};
