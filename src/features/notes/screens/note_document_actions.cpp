/*
 * Carries out the note menu's choices on the editor's body, which travels between the steps as
 * Delta JSON text. onMenuSelected starts one coroutine per choice: the export takes its copy of
 * the note first and then waits for a file, while the template and import paths wait for the
 * user's choice first and then put the new body in through replaceDocument. The page can go during
 * those waits, so each coroutine holds a QPointer to its object and tests it before touching
 * members again. Exceptions thrown by these steps end as messages on the page.
 */
#include "features/notes/screens/note_document_actions.h"

#include "core/platform/file_dialogs.h"
#include "core/providers/registry.h"
#include "core/richtext/delta.h"
#include "core/richtext/delta_document.h"
#include "core/utils/asset_loader.h"
#include "core/utils/spawn.h"
#include "core/utils/text_caps.h"
#include "features/notes/services/note_export_service.h"
#include "features/notes/services/note_import_service.h"
#include "features/notes/widgets/quill_paper.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/snack_bar.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace {

// A file or its note longer than a note may be.
struct TooLongForANote {
    // Bytes when the file is refused unread, otherwise the length of the decoded text or of the
    // JSON made from it. The type does not derive from std::exception, so importFile needs a
    // handler of its own for it.
    qsizetype size;
};

// An outside file's text. One with more characters than a note may hold is refused whole (never
// cut short), without reading more of it than that.
QString readTextFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    // With a cap of 1000, a file of 4001 bytes is refused unread, since it must hold more than
    // 1000 characters. One of 3000 bytes may still fit, so it is read and counted.
    const qsizetype cap = TextCaps::madeCap(u"delta_json");
    // Each character takes one to four bytes in UTF-8.
    if (file.size() > 4 * cap)
        throw TooLongForANote{qsizetype(file.size())};
    QString text = QString::fromUtf8(file.readAll());
    // The size counts UTF-16 units, so an emoji usually counts as two or more. With a cap of 1000,
    // 3000 bytes of plain ASCII pass the test on bytes and are refused here.
    if (text.size() > cap)
        throw TooLongForANote{text.size()};
    return text;
}

// The template dialog: the row chosen, none when cancelled.
QCoro::Task<std::optional<int>> chooseTemplate(QWidget* parent, const QStringList& names) {
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(t().templates());
    auto* column = new QVBoxLayout(dialog);
    auto* title = new QLabel(t().templates(), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto* list = new QListWidget(dialog);
    list->addItems(names);
    // An empty list has no row to select, so currentRow stays -1, which applyTemplate turns away.
    list->setCurrentRow(0);
    column->addWidget(list);
    auto* buttons = new QDialogButtonBox(dialog);
    // Cancel is the only button, because picking a row is itself the acceptance: itemActivated
    // serves the keyboard and itemClicked a single click.
    buttons->addButton(t().cancel(), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemActivated, dialog, &QDialog::accept);
    QObject::connect(list, &QListWidget::itemClicked, dialog, &QDialog::accept);
    column->addWidget(buttons);
    list->setFocus();
    // The row is read when the function is called, not now, while the first row is still the
    // current one.
    return valueOnceAccepted<int>(dialog, [list] { return list->currentRow(); });
}
} // namespace

// Being a child of the page, this object is destroyed with it, so a live self after a wait also
// means that _page has not been deleted. The registry and the editor are only borrowed and must
// outlive their use here.
NoteDocumentActions::NoteDocumentActions(Registry& registry, QWidget* page, NoteTextEdit* editor,
                                         std::function<QString()> title, std::function<QString()> paperColor)
    : QObject(page)
    , _registry(registry)
    , _page(page)
    , _editor(editor)
    , _title(std::move(title))
    , _paperColor(std::move(paperColor))
    , _chooseTemplate(chooseTemplate) {
}

QString NoteDocumentActions::deltaJson() const {
    return DeltaDocument::read(_editor->document()).toJson();
}

// Each task goes to spawn with a label naming the action, and the menu handler does not wait for
// the result. A value that matches no entry starts nothing.
void NoteDocumentActions::onMenuSelected(const QString& value) {
    if (value == QLatin1String("template"))
        spawn(applyTemplate(), QStringLiteral("NoteDocumentActions.applyTemplate"));
    else if (value == QLatin1String("export_html"))
        spawn(exportFile(ExportKind::Html), QStringLiteral("NoteDocumentActions.exportHtml"));
    else if (value == QLatin1String("export_md"))
        spawn(exportFile(ExportKind::Markdown), QStringLiteral("NoteDocumentActions.exportMarkdown"));
    else if (value == QLatin1String("export_pdf"))
        spawn(exportFile(ExportKind::Pdf), QStringLiteral("NoteDocumentActions.exportPdf"));
    else if (value == QLatin1String("import_html"))
        spawn(importFile(true), QStringLiteral("NoteDocumentActions.importHtml"));
    else if (value == QLatin1String("import_md"))
        spawn(importFile(false), QStringLiteral("NoteDocumentActions.importMarkdown"));
}

void NoteDocumentActions::replaceDocument(const QString& json) {
    // Parsing comes before the first edit, so unreadable JSON throws while the old body is still
    // whole.
    const std::optional<Delta> delta = Delta::fromJson(json);
    if (!delta)
        throw std::runtime_error("The document cannot be read.");
    // One step of the editor's history, so that undo brings the old body back.
    QTextCursor cursor(_editor->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // The new body is built apart and then enters through the cursor as a fragment, so the open
    // edit block records it together with the removal of the old one.
    QTextDocument scratch;
    DeltaDocument::load(*delta, &scratch);
    QTextCursor all(&scratch);
    all.select(QTextCursor::Document);
    cursor.insertFragment(QTextDocumentFragment(all));
    // The first line takes the block format of the template's first line.
    QTextCursor first(_editor->document());
    // An inserted fragment can leave the block already standing at the cursor with its own format;
    // without this step a centred first line could lose its alignment. Imports and the message's
    // Undo pass through here too.
    first.setBlockFormat(scratch.begin().blockFormat());
    cursor.endEditBlock();
    // A fresh cursor at position 0 puts the caret at the top of the new body with nothing
    // selected.
    QTextCursor start(_editor->document());
    start.setPosition(0);
    _editor->setTextCursor(start);
}

QCoro::Task<> NoteDocumentActions::applyTemplate() {
    // Taken before the wait: the dialog may stay open while the page closes, and reading a member
    // after that would touch a destroyed object.
    QPointer<NoteDocumentActions> self(this);
    try {
        bool ok = false;
        const QByteArray bytes =
            _registry.read(assetLoaderProvider)->load(QStringLiteral("config/note_templates.json"), &ok);
        if (!ok)
            throw std::runtime_error("The templates cannot be read.");
        const QJsonDocument json = QJsonDocument::fromJson(bytes);
        if (!json.isObject() || !json.object().value(QStringLiteral("templates")).isArray())
            throw std::runtime_error("The templates are malformed.");
        const QJsonArray templates = json.object().value(QStringLiteral("templates")).toArray();
        QStringList names;
        // All entries are checked before the dialog opens, so one that is not an object stops the
        // whole action. A missing name gives an empty row instead of an error, which keeps row
        // numbers equal to array indexes.
        for (const QJsonValue& entry : templates) {
            if (!entry.isObject())
                throw std::runtime_error("A template is malformed.");
            names << entry.toObject().value(QStringLiteral("name")).toString();
        }
        const std::optional<int> chosen = co_await _chooseTemplate(_page, names);
        // With three templates only 0 to 2 go on. The range test also covers -1 from a list
        // without a current row, and whatever a chooser set from outside returns.
        if (!self || !chosen || *chosen < 0 || *chosen >= templates.size())
            co_return;
        const QJsonValue delta = templates.at(*chosen).toObject().value(QStringLiteral("delta"));
        if (!delta.isArray())
            throw std::runtime_error("The template has no document.");
        // The note's own text comes back with Undo in the message, or with Ctrl+Z.
        const bool hadText = !_editor->document()->toPlainText().trimmed().isEmpty();
        // Must be read before replaceDocument runs, as afterwards the editor holds the template.
        const QString before = deltaJson();
        replaceDocument(QString::fromUtf8(QJsonDocument(delta.toArray()).toJson(QJsonDocument::Compact)));
        if (hadText) {
            // The action keeps its own copy of the old JSON and a guarded pointer, because it can
            // be pressed after this coroutine has ended. Going back is one more step in the
            // editor's history.
            SnackBar::showWithAction(_page, t().templateApplied(), t().undo(), [self, before] {
                if (self)
                    self->replaceDocument(before);
            });
        } else {
            SnackBar::show(_page, t().templateApplied());
        }
    } catch (const std::exception&) {
        if (self)
            SnackBar::show(_page, t().errorGeneric());
    }
}

FileDialogs* NoteDocumentActions::fileDialogs() {
    return _dialogs ? _dialogs : _registry.read(fileDialogsProvider);
}

QCoro::Task<> NoteDocumentActions::exportFile(ExportKind kind) {
    QPointer<NoteDocumentActions> self(this);
    // Body, title and paper are all read before the first wait, so the file shows the note as it
    // was when the export began, whatever is typed meanwhile.
    const QString json = deltaJson();
    const QString title = _title();
    const QString paper = _paperColor();
    try {
        std::optional<QString> path;
        if (kind == ExportKind::Html)
            path = co_await NoteExportService::shareHtml(json, paper, title);
        else if (kind == ExportKind::Markdown)
            path = co_await NoteExportService::shareMarkdown(json, title);
        else
            path = co_await NoteExportService::exportPdf(json, paper, title);
        // No path means that the note converted to nothing, and the export ends without a message.
        // If the page went, a file already written stays and only its message is dropped.
        if (!self || !path)
            co_return;
        SnackBar::show(_page, kind == ExportKind::Html       ? t().htmlSavedTo(*path)
                              : kind == ExportKind::Markdown ? t().markdownSavedTo(*path)
                                                             : t().pdfSavedTo(*path));
    } catch (const std::exception& e) {
        if (self)
            SnackBar::show(_page, t().exportFailed(QString::fromUtf8(e.what())), EditorSupport::errorColor);
    }
}

QCoro::Task<> NoteDocumentActions::importFile(bool html) {
    QPointer<NoteDocumentActions> self(this);
    try {
        const QStringList extensions = html ? QStringList{QStringLiteral("html"), QStringLiteral("htm")}
                                            : QStringList{QStringLiteral("md"), QStringLiteral("markdown")};
        const QString title = html ? t().importHtml() : t().importMarkdown();
        const std::optional<QString> path = co_await fileDialogs()->openFile(title, extensions);
        // A cancelled dialog leaves the note untouched and shows nothing.
        if (!self || !path || path->isEmpty())
            co_return;
        const QString text = readTextFile(*path);
        const QString json =
            html ? NoteImportService::importHtml(text) : NoteImportService::importMarkdown(text);
        // The importer gives the empty text both for unreadable input and for input with nothing
        // in it, so the two share one message.
        if (json.isEmpty()) {
            SnackBar::show(
                _page,
                t().importFailed(html ? QStringLiteral("Invalid HTML") : QStringLiteral("Invalid Markdown")),
                EditorSupport::errorColor);
            co_return;
        }
        // A note made from the file is held to the cap of a note the editor saves.
        if (json.size() > TextCaps::madeCap(u"delta_json"))
            throw TooLongForANote{json.size()};
        // Comes after every check, so a file that is refused leaves the old body in place.
        replaceDocument(json);
        SnackBar::show(_page, t().importSuccess());
    } catch (const TooLongForANote& tooLong) {
        if (self)
            SnackBar::show(_page, t().noteTooLong(tooLong.size, TextCaps::madeCap(u"delta_json")),
                           EditorSupport::errorColor);
    } catch (const std::exception& e) {
        // The text shown can be the file's own open error, thrown by readTextFile, or the parse
        // failure from replaceDocument.
        if (self)
            SnackBar::show(_page, t().importFailed(QString::fromUtf8(e.what())), EditorSupport::errorColor);
    }
}
