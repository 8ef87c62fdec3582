/*
 * Turns one column list into the types a table needs. The list is a macro that applies another
 * macro to each column, so each TOLVANE_COL_ macro is one way to expand the same list: an
 * enumerator, a column definition, a member, a visit call or a column reference. TOLVANE_TABLE
 * runs its steps in a fixed order: the Defs struct comes first because the other types refer to
 * it, and the descriptor comes last because it names the record and the change set. A column's
 * position in its list is the index they share.
 */
#pragma once

#include "core/database/table.h"

// One declaration per table drives its row record, change set and descriptor. A table's columns
// are listed once as
//     #define NOTES_COLUMNS(C) C(id, "id", Text, NotNull, none) C(userId, "user_id", Text, Nullable, none)
//     ...
// with the field name, the SQL name, the kind, the nullability and the default (see col::).

#define TOLVANE_COL_INDEX(name, sql, kind, nul, def) name,
// Qualifies the bare words of the list, so Text becomes ColumnKind::Text while NotNull and now
// become col::NotNull and col::now; a word missing from those scopes fails to compile. #name keeps
// the C++ field name beside the SQL one.
#define TOLVANE_COL_DEF(name, sql, kind, nul, def)                                                           \
    ColumnDef{#name, sql, ColumnKind::kind, col::nul, col::def},
// The member's type depends on kind and nullability together. The braces value-initialise it; def
// is not used, so a column's declared default has no effect on a fresh Record.
#define TOLVANE_COL_RECORD_FIELD(name, sql, kind, nul, def)                                                  \
    RecordFieldType<ColumnKind::kind, col::nul> name{};
// Nullability plays no part here: a NotNull and a Nullable Text column both give
// Field<KindType<ColumnKind::Text>>.
#define TOLVANE_COL_COMPANION_FIELD(name, sql, kind, nul, def) Field<KindType<ColumnKind::kind>> name;
// Needs Idx and f in the enclosing scope, which both visit methods supply. The member's type
// varies by column, so f has to accept each of them, as a generic lambda does.
#define TOLVANE_COL_VISIT(name, sql, kind, nul, def) f(int(Idx::name), name);
// Holds just two ints: workspaceId of BoardsTable becomes {int(TableId::Boards), 2}. tableId must
// be declared above the expansion, because the initialiser of a static constexpr member sees only
// names declared before it.
#define TOLVANE_COL_REF(name, sql, kind, nul, def)                                                           \
    static constexpr Column<KindType<ColumnKind::kind>> name{int(tableId), int(Idx::name)};

// Kept apart from the descriptor class so that the record and the change set can use it before
// that class is defined. Idx and columns expand the same list, so an enumerator's value is also
// its place in the array. Count follows the last column and so equals their number: for boards, id
// is 0, updatedAt is 5 and Count is 6. columns has to precede info, which refers to it.
#define TOLVANE_TABLE_DEFS(Record, Companion, Table, TID, SQLNAME, COLUMNS)                                  \
    class Table;                                                                                             \
    struct Table##Defs {                                                                                     \
        enum class Idx : int { COLUMNS(TOLVANE_COL_INDEX) Count };                                           \
        static constexpr ColumnDef columns[] = {COLUMNS(TOLVANE_COL_DEF)};                                   \
        static constexpr TableInfo info{                                                                     \
            TableId::TID, SQLNAME, #Record, #Companion, columns, int(Idx::Count)};                           \
    };

// A column added to the list reaches visit and the defaulted operator== with no further edit.
// visit walks the members in list order; the non-const overload hands out mutable references. List
// names become members, so a column can't be called visit, toJson, toString or tableInfo.
#define TOLVANE_TABLE_RECORD(Record, Table, COLUMNS)                                                         \
    struct Record {                                                                                          \
        COLUMNS(TOLVANE_COL_RECORD_FIELD)                                                                    \
        static const TableInfo& tableInfo() { return Table##Defs::info; }                                    \
        template <typename F> void visit(F&& f) const {                                                      \
            using Idx = Table##Defs::Idx;                                                                    \
            COLUMNS(TOLVANE_COL_VISIT)                                                                       \
        }                                                                                                    \
        template <typename F> void visit(F&& f) {                                                            \
            using Idx = Table##Defs::Idx;                                                                    \
            COLUMNS(TOLVANE_COL_VISIT)                                                                       \
        }                                                                                                    \
        bool operator==(const Record&) const = default;                                                      \
        QJsonObject toJson() const { return recordJson(*this); }                                             \
        QString toString() const { return recordText(*this); }                                               \
    };                                                                                                       \
    inline size_t qHash(const Record& r, size_t seed = 0) {                                                  \
        return recordHash(r, seed);                                                                          \
    }

// rowid is outside the column list, so visit does not reach it and no listed column may take that
// name. Equality compares the maps from toColumns(), while qHash uses only their keys: change sets
// with the same keys and different values share a hash and are told apart by operator==. The
// variadic part is pasted in with its commas, so a whole function can be passed. Comments in the
// body need the block form, since a line comment would swallow the continued lines.
#define TOLVANE_TABLE_COMPANION(Record, Companion, Table, COLUMNS, ...)                                      \
    struct Companion {                                                                                       \
        using RecordType = Record;                                                                           \
        COLUMNS(TOLVANE_COL_COMPANION_FIELD)                                                                 \
        /* Never set by the application; kept for the text form. */                                          \
        Field<qint64> rowid;                                                                                 \
        static const TableInfo& tableInfo() { return Table##Defs::info; }                                    \
        template <typename F> void visit(F&& f) const {                                                      \
            using Idx = Table##Defs::Idx;                                                                    \
            COLUMNS(TOLVANE_COL_VISIT)                                                                       \
        }                                                                                                    \
        template <typename F> void visit(F&& f) {                                                            \
            using Idx = Table##Defs::Idx;                                                                    \
            COLUMNS(TOLVANE_COL_VISIT)                                                                       \
        }                                                                                                    \
        ColumnMap toColumns() const { return columnMapOf(*this); }                                           \
        QString toString() const { return companionText(*this); }                                            \
        bool operator==(const Companion& o) const { return toColumns() == o.toColumns(); }                   \
        __VA_ARGS__                                                                                          \
    };                                                                                                       \
    inline size_t qHash(const Companion& c, size_t seed = 0) {                                               \
        return qHash(c.toColumns().keys(), seed);                                                            \
    }

// The TableOf specialisation leads from a row type to its table, and it means the macro belongs at
// namespace scope, once per Record. Column references are static, so the new descriptor from
// aliased() exposes the same references as the old one, with no alias in them. validate is a
// template because ChangeSet is void for a table without a change set, and a const void& parameter
// would not compile.
#define TOLVANE_TABLE_DESCRIPTOR(Record, CompanionType, Table, TID, COLUMNS)                                 \
    class Table final : public TableDescriptor {                                                             \
        using Idx = Table##Defs::Idx;                                                                        \
                                                                                                             \
    public:                                                                                                  \
        using RecordType = Record;                                                                           \
        using ChangeSet = CompanionType;                                                                     \
        static constexpr TableId tableId = TableId::TID;                                                     \
        COLUMNS(TOLVANE_COL_REF)                                                                             \
        explicit Table(QString alias = {})                                                                   \
            : TableDescriptor(Table##Defs::info, std::move(alias)) {}                                        \
        Table aliased(const QString& alias) const { return Table(alias); }                                   \
        static Record map(const SqlRow& row, const QString& prefix = {}) {                                   \
            return mapRow<Record>(row, prefix);                                                              \
        }                                                                                                    \
        template <typename C> static QList<ValidationFailure> validate(const C& c, bool inserting = false) { \
            return validationFailures(c, inserting);                                                         \
        }                                                                                                    \
    };                                                                                                       \
    template <> struct TableOf<Record> { using Type = Table; };

// A table with a row record, a change set and a descriptor; anything after the column list
// becomes extra members of the change set.
#define TOLVANE_TABLE(Record, Companion, Table, TID, SQLNAME, COLUMNS, ...)                                  \
    TOLVANE_TABLE_DEFS(Record, Companion, Table, TID, SQLNAME, COLUMNS)                                      \
    TOLVANE_TABLE_RECORD(Record, Table, COLUMNS)                                                             \
    TOLVANE_TABLE_COMPANION(Record, Companion, Table, COLUMNS, __VA_ARGS__)                                  \
    TOLVANE_TABLE_DESCRIPTOR(Record, Companion, Table, TID, COLUMNS)

// A table that nothing writes: row record and descriptor only.
#define TOLVANE_TABLE_NO_COMPANION(Record, Table, TID, SQLNAME, COLUMNS)                                     \
    TOLVANE_TABLE_DEFS(Record, none, Table, TID, SQLNAME, COLUMNS)                                           \
    TOLVANE_TABLE_RECORD(Record, Table, COLUMNS)                                                             \
    TOLVANE_TABLE_DESCRIPTOR(Record, void, Table, TID, COLUMNS)
