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
    using TemplateChooser = std::function<std::optional<int>(QWidget* parent, const QStringList& names)>;
    enum class ExportKind { Html, Markdown, Pdf };

    // `title` and `paperColor` read the note's current title and paper when an export runs.
    NoteDocumentActions(Registry& registry, QWidget* page, NoteTextEdit* editor,
                        std::function<QString()> title, std::function<QString()> paperColor);

    // Test seams: the file dialogs and the template choice.
    void setFileDialogs(FileDialogs* dialogs) { m_dialogs = dialogs; }
    void setTemplateChooser(TemplateChooser chooser) { m_chooseTemplate = std::move(chooser); }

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

    Registry& m_registry;
    QWidget* m_page;
    NoteTextEdit* m_editor;
    std::function<QString()> m_title;
    std::function<QString()> m_paperColor;
    FileDialogs* m_dialogs = nullptr;
    TemplateChooser m_chooseTemplate;
};
