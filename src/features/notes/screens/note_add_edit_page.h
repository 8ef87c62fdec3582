#pragma once

#include "core/providers/state_holder.h"
#include "core/richtext/delta_document.h"
#include "features/notes/models/note_model.h"
#include "features/notes/screens/note_document_actions.h"
#include "features/notes/widgets/note_editor_view.h"
#include "shared/widgets/editor_page.h"

#include <QJsonArray>
#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>

class FileDialogs;
class NoteTextEdit;
class NotesNotifier;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QuillPaper;
class QuillToolbar;
class RichTextController;
class SharingBottomSheet;

using BoolNotifier = StateHolder<bool>;
using TokenNotifier = StateHolder<std::optional<QString>>;

// The page on which one rich-text note is written: the formatting toolbar above the paper with
// the title and the editor, the word count and the save status below. A stored note is opened
// from the store and saved by itself two seconds after the last change; a new note is saved by
// hand. Its menu applies templates and imports and exports the note; its sharing sheet makes the
// note public.
class NoteAddEditPage final : public EditorPage {
    Q_OBJECT

public:
    using TemplateChooser = NoteDocumentActions::TemplateChooser;

    NoteAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> noteId,
                    QWidget* parent = nullptr);
    ~NoteAddEditPage() override;

    // Test seams: the file dialogs and the template choice.
    void setFileDialogs(FileDialogs* dialogs) { _actions->setFileDialogs(dialogs); }
    void setTemplateChooser(TemplateChooser chooser) { _actions->setTemplateChooser(std::move(chooser)); }

    QCoro::Task<> _loadNote();
    // True when the note was written (or an automatic save found nothing to write).
    QCoro::Task<bool> _save(bool isAutoSave);
    // The back button: a pending change of a stored note is saved first; unsaved content that
    // cannot be saved is only dropped after asking.
    QCoro::Task<> leave();
    void requestBack() override;
    bool hasUnsavedChanges() const override;
    // A stored note keeps its changes itself when it goes (saveOnClose).
    bool mayLeaveUnasked() const override;

    void onMenuSelected(const QString& value) { _actions->onMenuSelected(value); }
    QCoro::Task<> _applyTemplate() { return _actions->applyTemplate(); }
    QCoro::Task<> _exportHtml() { return _actions->exportFile(NoteDocumentActions::ExportKind::Html); }
    QCoro::Task<> _exportMarkdown() {
        return _actions->exportFile(NoteDocumentActions::ExportKind::Markdown);
    }
    QCoro::Task<> _exportPdf() { return _actions->exportFile(NoteDocumentActions::ExportKind::Pdf); }
    QCoro::Task<> _importHtml() { return _actions->importFile(true); }
    QCoro::Task<> _importMarkdown() { return _actions->importFile(false); }
    SharingBottomSheet* _showSharingSheet();
    // The note's public link (see publicLinkOf).
    QString _getPublicLink(const QString& kind, const QString& token) const;

    // The document as stored: the compact JSON text of its Delta.
    QString deltaJson() const;

    bool autoSaveEnabled() const { return _autoSaveEnabled; }
    const std::optional<NoteModel>& note() const { return _note; }
    QString paperColor() const { return _paperColor; }
    void setPaperColor(const QString& color);
    int wordCount() const { return _wordCount; }
    QString saveStatus() const { return _saveStatus; }
    BoolNotifier* isPublicNotifier() const { return _isPublicNotifier; }
    BoolNotifier* communityVisibleNotifier() const { return _communityVisibleNotifier; }
    TokenNotifier* publicTokenNotifier() const { return _publicTokenNotifier; }
    QTimer* autoSaveTimer() const { return _autoSaveTimer; }
    QTimer* wordCountTimer() const { return _wordCountTimer; }
    // Runs the one sync of a writing session once the automatic saves pause.
    QTimer* syncTimer() const { return _syncTimer; }
    static constexpr int kQuietSyncMs = 10000;
    // How many automatic saves wrote the note.
    int autoSavesWritten() const { return _autoSavesWritten; }

    QLineEdit* titleField() const { return _titleCtrl; }
    NoteTextEdit* editor() const { return _editor; }
    RichTextController* controller() const { return _quillController; }
    // The view once the note is read; none while loading or when there is no note.
    NoteEditorView* view() const { return _view; }
    QuillToolbar* toolbar() const { return _view ? _view->toolbar() : nullptr; }
    QuillPaper* paper() const { return _view ? _view->paper() : nullptr; }
    QLabel* appBarTitle() const { return _view ? _view->appBarTitle() : nullptr; }
    QToolButton* shareButton() const { return _view ? _view->shareButton() : nullptr; }
    QToolButton* saveIconButton() const { return _view ? _view->saveIconButton() : nullptr; }
    QToolButton* moreButton() const { return _view ? _view->moreButton() : nullptr; }
    QMenu* menu() const { return _view ? _view->menu() : nullptr; }
    QPushButton* saveButton() const { return _view ? _view->saveButton() : nullptr; }
    QLabel* wordCountLabel() const { return _view ? _view->wordCountLabel() : nullptr; }
    QLabel* saveStatusLabel() const { return _view ? _view->saveStatusLabel() : nullptr; }

protected:
    DraftPlace draftPlace() const override;
    EditorFields::Values draftValues() const override;
    void showDraft(const EditorFields::Values& draft) override;
    // A stored note saves its changes by itself when it goes (saveOnClose).
    bool keepsChangesItself() const override { return canSaveAutomatically(); }
    QString pageTitle() const override;
    void firstFrameShown() override;
    void showSaveState() override;
    // Never called: a failed save of a note is told by _save, which knows whether it was
    // automatic.
    void reportSaveFailure(const std::exception&) override {}

private:
    struct Snapshot {
        QString deltaJson;
        QString title;
        QString paperColor;
        bool isPublic = false;
        bool communityVisible = true;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };

    void buildPage();
    void focusFirstField();
    void refreshAppBar();
    void _onContentChanged();
    void _onTextChanged();
    void _updateWordCountDebounced();
    QCoro::Task<> countWords();
    void _triggerAutoSave();
    void markChanged();
    void setSaveStatus(const QString& status);
    void loadDocument(const QJsonArray& ops);
    // Tells the sync engine whether this note holds changes not saved yet.
    void setUnsavedForSync(bool unsaved);
    // The sync that automatic saves left waiting starts now.
    void syncPendingNow();
    // A note changed by a pull is shown as it is now, unless this page holds unsaved changes.
    QCoro::Task<> reloadIfChangedElsewhere();
    bool bodyIsBlank() const;
    bool canSaveAutomatically() const;
    // The editor's document as a save takes it, read in slices between which the window runs;
    // none when the page went meanwhile.
    QCoro::Task<std::optional<DeltaDocument::Snapshot>> takeDocument();
    Snapshot currentSnapshot() const;
    void saveOnClose();

    NotesNotifier* _notes;
    QString _workspaceId;
    std::optional<QString> _noteId;

    QLineEdit* _titleCtrl;
    NoteTextEdit* _editor;
    RichTextController* _quillController;
    NoteDocumentActions* _actions;
    QString _paperColor = QStringLiteral("#FFFFFF");
    std::optional<NoteModel> _note;
    int _editorVersion = 0;
    bool _autoSaveEnabled = false;
    BoolNotifier* _isPublicNotifier;
    BoolNotifier* _communityVisibleNotifier;
    TokenNotifier* _publicTokenNotifier;
    QTimer* _wordCountTimer;
    QTimer* _autoSaveTimer;
    QTimer* _syncTimer;
    int _wordCount = 0;
    int _wordCountRound = 0;
    QString _saveStatus;

    // The stored note as this page last read or wrote it: what tells whether it changed under the
    // page. The strings share their text with what was read or written (no copy of a long note).
    struct StoredForm {
        QString deltaJson;
        QString content;
        QString title;
        QString paperColor;
        friend bool operator==(const StoredForm&, const StoredForm&) = default;
    };
    StoredForm _stored;
    bool _settingContent = false;
    // A change of text, title, paper or sharing since the last load or save.
    bool _dirty = false;
    bool _autoSaving = false;
    // An automatic save failed because the store refuses its file, and the user was told why.
    bool _toldStoreRefuses = false;
    int _autoSavesWritten = 0;
    std::optional<Snapshot> _lastSaved;

    NoteEditorView::Colors _colors;
    NoteEditorView* _view = nullptr;
};
