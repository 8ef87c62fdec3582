#include "core/database/integrity_report.h"

#include <QRegularExpression>
#include <algorithm>

QStringList IntegrityReport::problems(const QStringList& lines) {
    if (lines.size() == 1 && lines.first() == QLatin1String("ok"))
        return {};
    // A check that said nothing at all did not show the file whole either.
    return lines.isEmpty() ? QStringList{QStringLiteral("the check gave no answer")} : lines;
}

bool IntegrityReport::onlyIndexes(const QStringList& problems) {
    // The check lists damage to the file's pages first, so a list cut at the limit that begins
    // with indexes has none.
    if (problems.isEmpty())
        return false;
    static const QRegularExpression indexEntry(QStringLiteral(
        "^(row \\d+ missing from index|wrong # of entries in index|non-unique entry in UNIQUE index) \\S+$"));
    return std::all_of(problems.cbegin(), problems.cend(),
                       [](const QString& problem) { return indexEntry.match(problem).hasMatch(); });
}
