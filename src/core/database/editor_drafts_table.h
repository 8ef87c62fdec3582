#pragma once

#include <QString>

// What editors held when they went without the user keeping or discarding it (see EditorDrafts),
// one row per editor's place, the newest last. Made when first needed; a sign-out that empties
// the store drops it with the records.
namespace EditorDraftsTable {
inline const QString name = QStringLiteral("editor_drafts");

inline QString createSql() {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"editor_drafts\" ("
                          "\"seq\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "\"place\" TEXT NOT NULL UNIQUE, "
                          "\"draft\" TEXT NOT NULL)");
}
} // namespace EditorDraftsTable
