/*
 * Turns a note's Delta JSON into a HTML page, Markdown text or a PDF and saves it under a name
 * made from the title. HTML and PDF share exportHtml, the PDF being printed from that page, while
 * Markdown is written from the Delta directly. Each export converts first and stops with no path
 * if the result is empty, so no file is made for an unreadable note. Otherwise the bytes go to
 * _saveToFile, whose exceptions pass through to the caller.
 */
#include "features/notes/services/note_export_service.h"

#include "core/richtext/delta.h"
#include "core/richtext/delta_html_writer.h"
#include "core/richtext/markdown.h"
#include "core/richtext/pdf_export.h"
#include "core/utils/clock.h"
#include "core/utils/paths.h"
#include "core/utils/whole_file.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <stdexcept>

namespace {
// Limits only the part taken from the title; the underscore, the clock's number and the extension
// are added after the cut.
constexpr qsizetype kMaxFileNameStem = 100;

// %PAPER% stands in two rules, the body's and the sheet's, and exportHtml fills both with the same
// colour.
const char kPageStyle[] = R"css(
body { font-family: 'Segoe UI', Roboto, Helvetica, Arial, sans-serif; background-color: %PAPER%; padding: 40px; margin: 0; color: #333333; }
.paper { max-width: 900px; margin: 0 auto; background-color: %PAPER%; padding: 40px; box-shadow: 0 4px 12px rgba(0,0,0,0.1); border-radius: 8px; min-height: 800px; }
h1, h2, h3 { color: #111; }
h1 { font-size: 28px; margin-bottom: 24px; border-bottom: 1px solid #eaeaea; padding-bottom: 8px; }
ul, ol { margin: 12px 0; padding-left: 24px; }
ul.checklist { list-style-type: none; padding-left: 4px; }
ul.checklist input { margin: 0 8px 0 0; }
blockquote { border-left: 4px solid #007AFF; padding-left: 16px; margin-left: 0; color: #555; background: #f8f9fa; padding: 10px 16px; border-radius: 0 4px 4px 0; }
pre { background: #2d2d2d; color: #ccc; padding: 16px; border-radius: 6px; overflow-x: auto; }
code { font-family: 'Courier New', Courier, monospace; }
p { line-height: 1.6; margin-bottom: 16px; }
table { border-collapse: collapse; width: 100%; margin-bottom: 16px; }
th, td { border: 1px solid #ddd; padding: 10px; text-align: left; }
th { background: #f4f6f8; font-weight: 600; }
.ql-align-center { text-align: center; }
.ql-align-right { text-align: right; }
.ql-align-justify { text-align: justify; }
.ql-direction-rtl { direction: rtl; text-align: right; }
)css";

// The paper colour goes into a style rule, so only a "#" colour is taken as given.
QString safePaperColor(const QString& paperColor) {
    // Three, six or eight hex digits after "#" are accepted: "#FFF8E1" is kept, while "red",
    // "#12345" and an empty colour become white.
    static const QRegularExpression hex(QStringLiteral("^#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    return hex.match(paperColor).hasMatch() ? paperColor : QStringLiteral("#FFFFFF");
}
} // namespace

QString NoteExportService::_convertDeltaToHtml(const QString& deltaJson, ChecklistBoxes boxes) {
    QString error;
    const std::optional<Delta> delta = Delta::fromJson(deltaJson, &error);
    if (!delta) {
        // The reason goes only to the debug output; the caller sees the same empty text as for a
        // document that converts to nothing.
        qDebug().noquote() << QStringLiteral("Error converting Delta to HTML: ") + error;
        return QString();
    }
    return deltaToHtml(*delta, boxes);
}

QString NoteExportService::exportHtml(const QString& deltaJson, const QString& paperColor,
                                      const QString& rawTitle, ChecklistBoxes boxes) {
    // Trimmed before the tests below, so a title of spaces counts as none: the page is then named
    // "Exported Note" and has no heading.
    const QString title = rawTitle.trimmed();
    const QString body = _convertDeltaToHtml(deltaJson, boxes);
    if (body.isEmpty())
        return QString();
    const QString paper = safePaperColor(paperColor);
    // The title is plain text typed by the user, so a "<" or "&" in it has to be escaped before it
    // stands in the markup, here both in the title element and in the heading.
    const QString escapedTitle = escapeHtml(title);
    QString page;
    page += QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"UTF-8\">\n");
    page += QStringLiteral("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n");
    page += QStringLiteral("<title>") + (title.isEmpty() ? QStringLiteral("Exported Note") : escapedTitle) +
            QStringLiteral("</title>\n");
    // The marker is replaced in the style text alone, before the note is added, so a note that
    // itself contains "%PAPER%" keeps those characters.
    page += QStringLiteral("<style>") +
            QString::fromUtf8(kPageStyle).replace(QStringLiteral("%PAPER%"), paper) +
            QStringLiteral("</style>\n</head>\n<body>\n<div class=\"paper\">\n");
    if (!title.isEmpty())
        page += QStringLiteral("<h1>") + escapedTitle + QStringLiteral("</h1>\n");
    // Already HTML from deltaToHtml; escaping it again would show its tags as text.
    page += body;
    page += QStringLiteral("\n</div>\n</body>\n</html>\n");
    return page;
}

QString NoteExportService::exportMarkdown(const QString& deltaJson, const QString& title) {
    // Written straight from the document, so a Markdown file never receives HTML in place of
    // Markdown.
    QString error;
    const std::optional<Delta> delta = Delta::fromJson(deltaJson, &error);
    if (!delta) {
        qDebug().noquote() << QStringLiteral("Error converting Delta to Markdown: ") + error;
        return QString();
    }
    const QString body = deltaToMarkdown(*delta);
    const QString heading = markdownTitleLine(title);
    // An empty body wins over a title, so a note with only a title exports nothing. Without a
    // heading the body starts at the top, with no blank lines before it.
    if (body.isEmpty() || heading.isEmpty())
        return body;
    return heading + QStringLiteral("\n\n") + body;
}

QString NoteExportService::_generateSafeFileName(const QString& title) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_\\s]+"));
    static const QRegularExpression space(QStringLiteral("\\s"));
    // Trimming comes before the replacement, so spaces at the ends do not turn into underscores.
    // "Tom & Ann: plan" loses "&" and ":" and keeps both spaces around the "&", which gives
    // "Tom__Ann_plan".
    QString name = QString(title).remove(unsafe).trimmed();
    name.replace(space, QStringLiteral("_"));
    name.truncate(kMaxFileNameStem);
    // Reached by an empty title and also by one written wholly in another script, such as
    // Cyrillic, since all its letters are removed.
    if (name.isEmpty())
        name = QStringLiteral("note");
    // The milliseconds keep exports of the same title made at different moments from sharing a
    // name.
    return name + QLatin1Char('_') + QString::number(Clock::current().nowMs());
}

// The parameters are taken by value because a coroutine keeps its own copies, while references
// could outlive the caller's temporaries.
QCoro::Task<QString> NoteExportService::_saveToFile(QByteArray bytes, QString name, QString extension) {
    const QDir folder(Paths::documents());
    // mkpath also creates missing parent folders, and is tried only when the folder does not
    // exist.
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        throw std::runtime_error(("The documents folder cannot be created: " + folder.path()).toStdString());
    const QString path = folder.filePath(name + QLatin1Char('.') + extension);
    const WholeFile::Result written = WholeFile::write(path, bytes);
    // The path and the reason travel in the exception, and exportFile shows them on the page.
    if (!written)
        throw std::runtime_error(
            (QStringLiteral("Could not write ") + path + QStringLiteral(": ") + written.error).toStdString());
    co_return path;
}

QCoro::Task<std::optional<QString>> NoteExportService::exportPdf(QString deltaJson, QString paperColor,
                                                                 QString title) {
    const QString page = exportHtml(deltaJson, paperColor, title, ChecklistBoxes::Marks);
    if (page.isEmpty())
        co_return std::nullopt;
    co_return co_await _saveToFile(htmlToPdf(page, title), _generateSafeFileName(title),
                                   QStringLiteral("pdf"));
}

QCoro::Task<std::optional<QString>> NoteExportService::shareHtml(QString deltaJson, QString paperColor,
                                                                 QString title) {
    const QString page = exportHtml(deltaJson, paperColor, title);
    if (page.isEmpty())
        co_return std::nullopt;
    // UTF-8 has to match the charset that exportHtml declares in the page's head.
    co_return co_await _saveToFile(page.toUtf8(), _generateSafeFileName(title), QStringLiteral("html"));
}

QCoro::Task<std::optional<QString>> NoteExportService::shareMarkdown(QString deltaJson, QString title) {
    const QString markdown = exportMarkdown(deltaJson, title);
    if (markdown.isEmpty())
        co_return std::nullopt;
    // The raw title serves twice, as the heading inside the text and, reduced to safe characters,
    // as the file's name.
    co_return co_await _saveToFile(markdown.toUtf8(), _generateSafeFileName(title), QStringLiteral("md"));
}
