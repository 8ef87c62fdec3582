#pragma once

#include <QString>
#include <QStringView>

// How much text a field may hold: the one table every door uses. Each kind of text has two caps:
// what this program lets a user make (the editors, the imports into a note, a paste), and what
// it takes in from a backup or the server. The second stays far above the first, so that what
// any device made passes every path (push, pull, backup and its import) and a record is never
// refused later on a path its own device sent it down. Longer text than that comes only from a
// damaged or hostile backup or server answer, and a view that lays it out (a card's title, a list
// row) would freeze on it: it is refused where it enters, never stored.
namespace TextCaps {

// Lengths are in characters as the program counts them (UTF-16 units).
struct Caps {
    // What an editor lets the user make.
    qsizetype made;
    // What a pull or a backup takes in.
    qsizetype taken;
};

// Titles, names and the short texts of a record (ids, colours, icons, times, tokens, choices).
// A title is typed on one line: 200 as the editors' title rule has it; up to the most a line
// input holds (32,767) comes in, so that an editor shows any stored title whole, and titles that
// other clients allow (thousands of characters) reach this device.
inline constexpr Caps kLine{200, 32'767};
// Free text beside a record's title: descriptions, a goal's text, a page's cover link; and a chat
// message.
inline constexpr Caps kText{10'000, 100'000};
// Documents: a note's rich text (its Delta, the largest of its stored forms) and plain text, a
// page's HTML, a theme's colours, the HTML the server holds for a note. A note made here holds up
// to 16 Mi characters of Delta (an imported HTML file of about 6 MB). Its HTML on the server is
// mostly a third of that, but up to five times for text made of the characters HTML escapes
// ("&" is "&amp;"): 96 Mi are taken in, so even such a note reaches every device.
inline constexpr Caps kDocument{16 * 1024 * 1024, 96 * 1024 * 1024};

// The caps of a column by its SQL name, which means the same in every table.
Caps capsOfColumn(QStringView column);
// What an editor lets a user make in the column.
inline qsizetype madeCap(QStringView column) {
    return capsOfColumn(column).made;
}
// What a pull or a backup takes in for the column.
qsizetype capOfColumn(QStringView column);

// Empty when `text` fits what `column` takes in; else why not, naming both lengths in
// characters, e.g. "52,000,000 characters, more than the 32,767 this field holds".
QString overCap(QStringView column, QStringView text);

} // namespace TextCaps
