#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <stdexcept>

class Translations;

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

// A text longer than its column takes in: the column, the text's length and the cap.
struct Overrun {
    QString column;
    qsizetype size = 0;
    qsizetype cap = 0;
    bool operator==(const Overrun&) const = default;
};

// None when `text` fits what `column` takes in.
std::optional<Overrun> overrun(QStringView column, QStringView text);
// Why such a text is refused, in the language of `texts`, both lengths written as that language
// writes numbers: "the text is too long (52,000,000 characters, more than the 32,767 this field
// holds)".
QString overrunText(const Overrun& over, const Translations& texts);

// A text refused for its length at `place` (a column, a place in a file). Its what() is in
// English, for the log; what the user reads is text(), in the interface language.
class OverrunError : public std::runtime_error {
public:
    OverrunError(const QString& place, Overrun over);
    const QString& place() const { return _place; }
    const Overrun& overrun() const { return _over; }
    // "workspaces[0].notes[0].title: the text is too long (…)".
    QString text(const Translations& texts) const;

private:
    QString _place;
    Overrun _over;
};

} // namespace TextCaps
