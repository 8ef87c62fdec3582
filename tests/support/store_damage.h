#pragma once

#include <QString>

// Damage done to a closed store file, as a failing disk or an interrupted program would leave it.

// Overwrites the page header of the notes table's first page.
void damageNotesTable(const QString& path);
// Adds `rows` copies of notes to the notes table that its server id index does not hold: the
// index is made partial on nothing for the inserts, then given its definition back. Every page
// stays sound; only comparing the index with its table shows the fault.
void hideRowsFromServerIdIndex(const QString& path, int rows);
