#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcorotask.h>

class FileDialogs;
class NoteTextEdit;
class QWidget;
class Registry;

// What the note editor's menu does with the note's body: applies a template (the old body comes
// back with Undo), exports it as HTML, Markdown or PDF, and imports an HTML or Markdown file in
// its place. Its messages show on the editor's page.
class NoteDocumentActions final : public QObject {
    Q_OBJECT

public:
    // Asks which template to apply (a dialog opened, answering once closed): its index, none when
    // cancelled or when the page went meanwhile.
    using TemplateChooser =
        std::function<QCoro::Task<std::optional<int>>(QWidget* parent, const QStringList& names)>;
    enum class ExportKind { Html, Markdown, Pdf };

    // `title` and `paperColor` read the note's current title and paper when an export runs.
    NoteDocumentActions(Registry& registry, QWidget* page, NoteTextEdit* editor,
                        std::function<QString()> title, std::function<QString()> paperColor);

    // Test seams: the file dialogs and the template choice (the dialog by default).
    void setFileDialogs(FileDialogs* dialogs) { _dialogs = dialogs; }
    void setTemplateChooser(TemplateChooser chooser) { _chooseTemplate = std::move(chooser); }

    // Runs the menu entry of that value ("template", "export_html", "import_md", ...).
    void onMenuSelected(const QString& value);
    QCoro::Task<> applyTemplate();
    QCoro::Task<> exportFile(ExportKind kind);
    QCoro::Task<> importFile(bool html);

private:
    QString deltaJson() const;
    // The body in one step of the editor's history, so that undo brings the old body back.
    void replaceDocument(const QString& deltaJson);
    FileDialogs* fileDialogs();

    Registry& _registry;
    QWidget* _page;
    NoteTextEdit* _editor;
    std::function<QString()> _title;
    std::function<QString()> _paperColor;
    FileDialogs* _dialogs = nullptr;
    TemplateChooser _chooseTemplate;
};
