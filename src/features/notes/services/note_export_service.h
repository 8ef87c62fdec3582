#pragma once

#include "core/richtext/delta_html_writer.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <qcorotask.h>

// Turns a note (the JSON text of its document, its paper colour and its title) into files in the
// user's documents folder. Conversions never throw: an unreadable document exports nothing. A
// file that cannot be written throws, with the reason, for the editor to show.
class NoteExportService final {
public:
    // The complete page; the empty text when the document converts to nothing. Checklist items
    // show their boxes as check boxes (a PDF, printed without form controls, as marks).
    static QString exportHtml(const QString& deltaJson, const QString& paperColor, const QString& title,
                              ChecklistBoxes boxes = ChecklistBoxes::Inputs);
    // The document as Markdown, under its title as a heading (as the page and the PDF show it);
    // the empty text when there is nothing to write.
    static QString exportMarkdown(const QString& deltaJson, const QString& title = QString());

    // Each writes its file and returns the path, or none when there was nothing to write.
    static QCoro::Task<std::optional<QString>> exportPdf(QString deltaJson, QString paperColor,
                                                         QString title);
    static QCoro::Task<std::optional<QString>> shareHtml(QString deltaJson, QString paperColor,
                                                         QString title);
    static QCoro::Task<std::optional<QString>> shareMarkdown(QString deltaJson, QString title);

    // The note's HTML body; the empty text (and a debug line) when the text is not a document.
    static QString _convertDeltaToHtml(const QString& deltaJson,
                                       ChecklistBoxes boxes = ChecklistBoxes::Inputs);
    // The title's ASCII letters, digits, "_" and spaces (as "_"), at most 100 characters, or
    // "note"; then "_" and the clock's milliseconds.
    static QString _generateSafeFileName(const QString& title);
    // Writes the whole file at once (or leaves nothing behind) in the documents folder.
    static QCoro::Task<QString> _saveToFile(QByteArray bytes, QString name, QString extension);
};
