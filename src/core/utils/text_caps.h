#pragma once

#include <QString>
#include <QStringView>

// How much text a stored field may hold. The editors write far less; longer text comes only from
// a damaged or hostile backup or server answer, and a view that lays it out (a card's title, a
// list row) would freeze on it. Such text is refused where it enters, never stored.
namespace TextCaps {

// Titles, names and the short texts of a record (ids, colours, icons, times, tokens, choices).
// The editors take at most 200 characters for a title; the cap leaves room for what other
// clients write while every card and row still lays it out at once.
inline constexpr qsizetype kLine = 1'000;
// Free text beside a record's title: descriptions, a goal's text, a page's cover link.
inline constexpr qsizetype kText = 100'000;
// Documents: a note's text and rich text, a page's HTML, a theme's colours. As large as the HTML
// or Markdown file a note may be imported from.
inline constexpr qsizetype kDocument = 10 * 1024 * 1024;

// The cap of a column by its SQL name, which means the same in every table.
qsizetype capOfColumn(QStringView column);

// Empty when `text` fits `column`; else why not, naming both lengths in characters (UTF-16
// units), e.g. "52,000,000 characters, more than the 1,000 this field holds".
QString overCap(QStringView column, QStringView text);

} // namespace TextCaps
