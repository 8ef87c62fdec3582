/*
 * Converts outside HTML or Markdown into Delta JSON, with jsonOf settling the result of both.
 */
#include "features/notes/services/note_import_service.h"

#include "core/richtext/html_to_delta.h"
#include "core/richtext/markdown.h"

#include <QDebug>

namespace {
QString jsonOf(const std::optional<Delta>& delta, const QString& error, const char* kind) {
    if (!delta) {
        qDebug().noquote() << QStringLiteral("Error importing %1: ").arg(QLatin1String(kind)) + error;
        return QString();
    }
    // A readable text with no content gives the empty text, not the JSON of an empty document, so
    // importFile stops before it replaces the note.
    return delta->isEmpty() ? QString() : delta->toJson();
}
} // namespace

QString NoteImportService::importHtml(const QString& html) {
    QString error;
    const std::optional<Delta> delta = htmlToDelta(html, &error);
    return jsonOf(delta, error, "HTML");
}

QString NoteImportService::importMarkdown(const QString& markdown) {
    QString error;
    const std::optional<Delta> delta = markdownToDelta(markdown, &error);
    return jsonOf(delta, error, "Markdown");
}
