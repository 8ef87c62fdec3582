#pragma once

#include "core/providers/state_holder.h"
#include "features/notes/models/note_model.h"
#include "shared/widgets/toggle_switch.h"

#include <QColor>
#include <QDialog>
#include <QJsonArray>
#include <QPointer>
#include <QString>
#include <QWidget>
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
class QStackedLayout;
class QTimer;
class QToolButton;
class QuillPaper;
class QuillToolbar;
class Registry;
class RichTextController;

using BoolNotifier = StateHolder<bool>;
using TokenNotifier = StateHolder<std::optional<QString>>;

// The sharing sheet of the note editor: the public switch, the community switch and the public
// link with its copy button. It shows and changes the page's sharing values; the page's next
// save writes them.
class SharingBottomSheet final : public QDialog {
    Q_OBJECT

public:
    using LinkBuilder = std::function<QString(const QString& kind, const QString& token)>;

    SharingBottomSheet(Registry& registry, BoolNotifier* isPublic, BoolNotifier* communityVisible,
                       TokenNotifier* publicToken, bool isSaving, std::function<void(bool)> onPublicChanged,
                       std::function<void(bool)> onCommunityVisibleChanged, LinkBuilder getPublicLink,
                       QWidget* parent = nullptr);

    QCheckBox* publicSwitch() const { return m_public; }
    QCheckBox* communitySwitch() const { return m_community; }
    QWidget* linkBox() const { return m_linkBox; }
    QLabel* linkLabel() const { return m_link; }
    QToolButton* copyButton() const { return m_copy; }
    QPushButton* closeButton() const { return m_close; }
    void copyLink();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeAtBottom();
    void refresh();
    // The whole link when it fits, else cut in the middle so both ends stay readable.
    void fitLink();

    Registry& m_registry;
    QPointer<BoolNotifier> m_isPublic;
    QPointer<BoolNotifier> m_communityVisible;
    QPointer<TokenNotifier> m_token;
    LinkBuilder m_getPublicLink;
    ToggleSwitch* m_public;
    QWidget* m_communityRow;
    ToggleSwitch* m_community;
    QWidget* m_linkBox;
    QLabel* m_link;
    QToolButton* m_copy;
    QPushButton* m_close;
};

// The page on which one rich-text note is written: the formatting toolbar above the paper with
// the title and the editor, the word count and the save status below. A stored note is opened
// from the store and saved by itself two seconds after the last change; a new note is saved by
// hand. Its menu applies templates and imports and exports the note; its sharing sheet makes the
// note public.
class NoteAddEditPage final : public QWidget {
    Q_OBJECT

public:
    using TemplateChooser = std::function<std::optional<int>(QWidget* parent, const QStringList& names)>;

    NoteAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> noteId,
                    QWidget* parent = nullptr);
    ~NoteAddEditPage() override;

    // Test seams: the back step, the leave question, the file dialogs and the template choice.
    void setBackStep(std::function<void()> back) { m_back = std::move(back); }
    void setDiscardConfirmation(std::function<bool(QWidget*)> confirm) {
        m_confirmDiscard = std::move(confirm);
    }
    void setFileDialogs(FileDialogs* dialogs) { m_dialogs = dialogs; }
    void setTemplateChooser(TemplateChooser chooser) { m_chooseTemplate = std::move(chooser); }

    QCoro::Task<> _loadNote();
    // True when the note was written (or an automatic save found nothing to write).
    QCoro::Task<bool> _save(bool isAutoSave);
    // The back button: a pending change of a stored note is saved first; unsaved content that
    // cannot be saved is only dropped after asking.
    QCoro::Task<> leave();
    void requestBack();
    bool hasUnsavedChanges() const;

    void onMenuSelected(const QString& value);
    QCoro::Task<> _applyTemplate();
    QCoro::Task<> _exportHtml();
    QCoro::Task<> _exportMarkdown();
    QCoro::Task<> _exportPdf();
    QCoro::Task<> _importHtml();
    QCoro::Task<> _importMarkdown();
    SharingBottomSheet* _showSharingSheet();
    QString _getPublicLink(const QString& kind, const QString& token) const;
    // origin of `baseUrl` (scheme, host and port) + "/community/" + kind + "/" + token; the
    // fallback origin when the base URL gives none.
    static QString publicLink(const QString& baseUrl, const QString& kind, const QString& token,
                              const QString& fallbackOrigin);
    // The public web address used when the server's address is unusable.
    static QString publicWebOrigin();

    // The document as stored: the compact JSON text of its Delta.
    QString deltaJson() const;

    bool isLoading() const { return _isLoading; }
    bool isSaving() const { return _isSaving; }
    bool isNotFound() const { return m_notFound && !m_loadFailed; }
    // The stored note could not be read: the page says so and offers the way back only.
    bool loadFailed() const { return m_loadFailed; }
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
    QTimer* syncTimer() const { return m_syncTimer; }
    static constexpr int kQuietSyncMs = 10000;
    // How many automatic saves wrote the note.
    int autoSavesWritten() const { return m_autoSavesWritten; }

    QLineEdit* titleField() const { return _titleCtrl; }
    NoteTextEdit* editor() const { return m_editor; }
    RichTextController* controller() const { return _quillController; }
    QuillToolbar* toolbar() const { return m_toolbar; }
    QuillPaper* paper() const { return m_paper; }
    QLabel* appBarTitle() const { return m_appBarTitle; }
    QToolButton* shareButton() const { return m_share; }
    QToolButton* saveIconButton() const { return m_saveIcon; }
    QToolButton* moreButton() const { return m_more; }
    QMenu* menu() const { return m_menu; }
    QPushButton* saveButton() const { return m_saveButton; }
    QLabel* wordCountLabel() const { return m_wordLabel; }
    QLabel* saveStatusLabel() const { return m_statusLabel; }

Q_SIGNALS:
    void loaded();
    void saved();

protected:
    void showEvent(QShowEvent* event) override;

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
    void refreshSaving();
    void _onContentChanged();
    void _onTextChanged();
    void _updateWordCountDebounced();
    QCoro::Task<> countWords();
    void _triggerAutoSave();
    void markChanged();
    void setSaveStatus(const QString& status);
    void showSaveStatus();
    void loadDocument(const QJsonArray& ops);
    void replaceDocument(const QString& deltaJson);
    void navigateBack();
    void showUnavailable(const QString& message);
    // Tells the sync engine whether this note holds changes not saved yet.
    void setUnsavedForSync(bool unsaved);
    // The sync that automatic saves left waiting starts now.
    void syncPendingNow();
    // A note changed by a pull is shown as it is now, unless this page holds unsaved changes.
    QCoro::Task<> reloadIfChangedElsewhere();
    bool bodyIsBlank() const;
    bool canSaveAutomatically() const;
    Snapshot currentSnapshot() const;
    void saveOnClose();
    FileDialogs* fileDialogs();
    QCoro::Task<> importFile(bool html);
    QCoro::Task<> exportFile(int kind);

    Registry& m_registry;
    NotesNotifier* m_notes;
    QString m_workspaceId;
    std::optional<QString> m_noteId;

    QLineEdit* _titleCtrl;
    NoteTextEdit* m_editor;
    RichTextController* _quillController;
    QString _paperColor = QStringLiteral("#FFFFFF");
    bool _isSaving = false;
    bool _isLoading = true;
    std::optional<NoteModel> _note;
    int _editorVersion = 0;
    bool _autoSaveEnabled = false;
    BoolNotifier* _isPublicNotifier;
    BoolNotifier* _communityVisibleNotifier;
    TokenNotifier* _publicTokenNotifier;
    QTimer* _wordCountTimer;
    QTimer* _autoSaveTimer;
    QTimer* m_syncTimer;
    int _wordCount = 0;
    int m_wordCountRound = 0;
    QString _saveStatus;

    bool m_notFound = false;
    bool m_loadFailed = false;
    bool m_shown = false;
    // The stored note as this page last read or wrote it (Delta, body, title and paper).
    QString m_storedSignature;
    bool m_settingContent = false;
    // A change of text, title, paper or sharing since the last load or save.
    bool m_dirty = false;
    bool m_autoSaving = false;
    int m_autoSavesWritten = 0;
    std::optional<Snapshot> m_lastSaved;
    std::function<void()> m_back;
    std::function<bool(QWidget*)> m_confirmDiscard;
    FileDialogs* m_dialogs = nullptr;
    TemplateChooser m_chooseTemplate;

    QColor m_primary600;
    QColor m_primary300;
    QColor m_textColor;
    QColor m_borderColor;

    QStackedLayout* m_stack;
    QWidget* m_loadingView;
    QWidget* m_notFoundView = nullptr;
    QWidget* m_page = nullptr;
    QLabel* m_appBarTitle = nullptr;
    QToolButton* m_share = nullptr;
    QToolButton* m_saveIcon = nullptr;
    QToolButton* m_more = nullptr;
    QMenu* m_menu = nullptr;
    QuillToolbar* m_toolbar = nullptr;
    QScrollArea* m_scroll = nullptr;
    QuillPaper* m_paper = nullptr;
    QLabel* m_wordLabel = nullptr;
    QLabel* m_statusLabel = nullptr;
    QColor m_statusColor;
    QPushButton* m_saveButton = nullptr;
    QWidget* m_savingRing = nullptr;
};
