#pragma once

#include <QString>

// Turns outside text into the JSON text of a note's document; the empty text when the text
// cannot be read or holds nothing to import.
class NoteImportService final {
public:
    static QString importHtml(const QString& html);
    static QString importMarkdown(const QString& markdown);
};
