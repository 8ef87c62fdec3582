#pragma once

#include <QStringList>

// How the store reads what SQLite's integrity check reports: one line per problem, "ok" alone
// when the file is whole.
namespace IntegrityReport {
// How many problems the check lists when it looks for all of them.
inline constexpr int kLimit = 100;

// The problems of the check's lines; none when the file is whole.
QStringList problems(const QStringList& lines);
// Whether every problem is an index that disagrees with its table (a row missing from it, a
// count that differs, a duplicate in a unique one): damage that rebuilding the indexes from
// their tables mends without losing a row. False when there is no problem, and for any damage
// to the file's pages or to a row of a table.
bool onlyIndexes(const QStringList& problems);
} // namespace IntegrityReport
