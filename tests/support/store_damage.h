#pragma once

#include <QString>

// Damage done to a store file, as a failing disk or an interrupted program would leave it.

// Overwrites the page header of the notes table's first page.
void damageNotesTable(const QString& path);
// Adds `rows` copies of notes to the notes table that its server id index does not hold: the
// index is made partial on nothing for the inserts, then given its definition back. Every page
// stays sound; only comparing the index with its table shows the fault.
void hideRowsFromServerIdIndex(const QString& path, int rows);
// Gives notes n0 to n(rows - 1) the server ids srv_n0 and on, then deletes them from the notes
// table behind its server id index, which keeps pointing at them: a lookup of such a server id
// fails as damaged, and only the indexes disagree with their tables. Works with the store open
// in this process, as another connection to its file.
void leaveStaleEntriesInServerIdIndex(const QString& path, int rows);
