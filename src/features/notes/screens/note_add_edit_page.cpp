#include "features/notes/screens/note_add_edit_page.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/api_manager.h"
#include "core/managers/app_managers.h"
#include "core/managers/user_activity_logger.h"
#include "core/managers/validator_manager.h"
#include "core/platform/url_opener.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/richtext/delta.h"
#include "core/richtext/delta_document.h"
#include "core/richtext/html_to_delta.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_status_text.h"
#include "core/utils/asset_loader.h"
#include "core/utils/clock.h"
#include "core/utils/palette_helper.h"
#include "core/utils/spawn.h"
#include "features/notes/providers/note_provider.h"
#include "features/notes/services/note_body.h"
#include "features/notes/widgets/note_editor_view.h"
#include "features/notes/widgets/quill_paper.h"
#include "features/notes/widgets/rich_text_controller.h"
#include "features/notes/widgets/sharing_bottom_sheet.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/snack_bar.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>

namespace {
const QString kEmptyPlaceholder =
    QStringLiteral("⚠️ This note appears empty. Edit and re‑save to restore content.");

// What tells whether the stored note changed under the page: its Delta, body, title and paper.
QString storedSignature(const QString& deltaJson, const QString& content, const QString& title,
                        const QString& paperColor) {
    return deltaJson + QChar(0x1F) + content + QChar(0x1F) + title + QChar(0x1F) + paperColor;
}

QString exceptionText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace

NoteAddEditPage::NoteAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> noteId,
                                 QWidget* parent)
    : EditorPage(registry, QStringLiteral("NoteAddEditPage"), t().noteNotFound(), parent)
    , m_notes(registry.read(notesProvider))
    , m_workspaceId(std::move(workspaceId))
    , m_noteId(std::move(noteId))
    , _titleCtrl(new QLineEdit)
    , m_editor(new NoteTextEdit)
    , _quillController(new RichTextController(m_editor, this))
    , m_actions(new NoteDocumentActions(
          registry, this, m_editor, [this] { return _titleCtrl->text().trimmed(); },
          [this] { return _paperColor; }))
    , _isPublicNotifier(new BoolNotifier(false, this))
    , _communityVisibleNotifier(new BoolNotifier(true, this))
    , _publicTokenNotifier(new TokenNotifier(std::nullopt, this))
    , _wordCountTimer(new QTimer(this))
    , _autoSaveTimer(new QTimer(this))
    , m_syncTimer(new QTimer(this)) {
    m_editor->setUrlOpener(registry.read(urlOpenerProvider));
    _wordCountTimer->setSingleShot(true);
    _wordCountTimer->setInterval(500);
    _autoSaveTimer->setSingleShot(true);
    _autoSaveTimer->setInterval(2000);
    connect(_wordCountTimer, &QTimer::timeout, this,
            [this] { spawn(countWords(), QStringLiteral("NoteAddEditPage.countWords")); });
    connect(_autoSaveTimer, &QTimer::timeout, this,
            [this] { spawn(_save(true), QStringLiteral("NoteAddEditPage._save")); });
    m_syncTimer->setSingleShot(true);
    m_syncTimer->setInterval(kQuietSyncMs);
    connect(m_syncTimer, &QTimer::timeout, this, [this] {
        spawn(m_registry.read(syncServiceProvider)->syncNow(), QStringLiteral("NoteAddEditPage.sync"));
    });
    connect(registry.read(syncVersionProvider), &HolderBase::changed, this,
            [this] { spawn(reloadIfChangedElsewhere(), QStringLiteral("NoteAddEditPage.reload")); });

    // Colours of the page.
    const QList<ThemePalette>& palettes = registry.read(allPalettesProvider)->palettes();
    const ColorScheme& scheme = registry.read(themeDataProvider)->state().colorScheme;
    if (palettes.isEmpty()) {
        m_colors = {QColor(0x8E, 0xA7, 0xE9), QColor(0xD0, 0xDD, 0xF7), Qt::black, QColor(128, 128, 128, 77)};
    } else {
        const ThemePalette palette =
            safeGetPalette(palettes, registry.read(currentPaletteIdProvider)->state());
        m_colors = {palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer),
                    palette.color(QStringLiteral("color-primary-300"), scheme.surfaceContainerHighest),
                    palette.color(QStringLiteral("color-text-primary"), Qt::black),
                    palette.color(QStringLiteral("color-border"), QColor(128, 128, 128, 77))};
    }

    connect(_titleCtrl, &QLineEdit::textChanged, this, &NoteAddEditPage::_onTextChanged);
    connect(m_editor, &QTextEdit::textChanged, this, &NoteAddEditPage::_onTextChanged);
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &NoteAddEditPage::_onContentChanged);
    for (HolderBase* holder :
         {static_cast<HolderBase*>(_isPublicNotifier), static_cast<HolderBase*>(_communityVisibleNotifier)})
        connect(holder, &HolderBase::changed, this, [this] {
            refreshAppBar();
            if (!m_settingContent)
                markChanged();
        });
    spawn(_loadNote(), QStringLiteral("NoteAddEditPage._loadNote"));
}

NoteAddEditPage::~NoteAddEditPage() {
    saveOnClose();
    syncPendingNow();
    setUnsavedForSync(false);
    // The children outlive this part of the page while they are taken down; none may call back.
    m_editor->disconnect(this);
    _titleCtrl->disconnect(this);
    _quillController->disconnect();
    _autoSaveTimer->stop();
    _wordCountTimer->stop();
    try {
        m_registry.read(appManagersProvider)
            ->validatorManager()
            ->removeInput(QStringLiteral("note-title-le"));
    } catch (...) {
        // Never registered.
    }
    // The editor and the title field belong to the paper when it was built.
    if (!m_view) {
        delete m_editor;
        delete _titleCtrl;
    }
}

QString NoteAddEditPage::pageTitle() const {
    return _note ? t().editNote() : t().newNote();
}

void NoteAddEditPage::firstFrameShown() {
    // The page may have been built before it had a window, or the navigator put the focus on the
    // page as a whole when it showed it: the first field takes it now, unless the user already
    // chose a field of the page.
    const QWidget* focused = QApplication::focusWidget();
    if (!m_view || (focused != _titleCtrl && focused != m_editor))
        focusFirstField();
    EditorSupport::registerTitleRule(
        m_registry, this, [this] { return _titleCtrl->text(); }, QStringLiteral("note-title-le"),
        QStringLiteral("note_add_edit"), QStringLiteral("note.title"), QStringLiteral("NoteAddEditPage"));
}

QCoro::Task<> NoteAddEditPage::_loadNote() {
    QPointer<NoteAddEditPage> self(this);
    if (!m_noteId) {
        _autoSaveEnabled = true;
        m_loading = false;
        buildPage();
        finishLoading();
        co_return;
    }
    std::optional<Note> row;
    NoteBody::Prepared prepared;
    bool failed = false;
    // Read before the wait: the page may be gone when the failure comes back.
    UserActivityLogger* const log = m_registry.read(activityLoggerProvider);
    try {
        row = co_await m_registry.read(databaseProvider)->getNote(*m_noteId);
    } catch (const std::exception& e) {
        failed = true;
        spawn(log->logError(QStringLiteral("Note load failed: ") + exceptionText(e), std::nullopt,
                            QStringLiteral("NoteAddEditPage")));
    }
    if (!self)
        co_return;
    // Still loading while the body is read on the worker thread.
    m_loading = !failed && row;
    if (failed) {
        // Never a new note in its place: a save would write a second copy of it.
        showLoadFailed(t().noteLoadFailed());
    } else if (!row) {
        // An address of a note that exists nowhere never turns into a new note.
        showNotFound();
    } else {
        _note = NoteModel{row->id, row->title, row->content, row->createdAt.toLocal()};
        m_storedSignature = storedSignature(row->deltaJson, row->content, row->title, row->paperColor);
        m_settingContent = true;
        _titleCtrl->setText(row->title);
        _paperColor = row->paperColor;
        _isPublicNotifier->set(row->isPublic);
        _communityVisibleNotifier->set(row->communityVisible);
        _publicTokenNotifier->set(row->publicToken);
        if (row->content.isEmpty() || row->content == QLatin1String("<p><br/></p>")) {
            _autoSaveEnabled = false;
            QJsonArray ops;
            ops.append(QJsonObject{{QStringLiteral("insert"), kEmptyPlaceholder + QLatin1Char('\n')}});
            loadDocument(ops);
        } else {
            _autoSaveEnabled = true;
            // The stored text is read and built into a document on a worker thread, so a long
            // note does not stall the window; the editor then takes that document over.
            QTextDocument* current = m_editor->document();
            const NoteBody::DocumentSettings settings{current->defaultFont(), current->defaultTextOption(),
                                                      current->documentMargin(), current->indentWidth()};
            QFuture<NoteBody::Prepared> reading =
                QtConcurrent::run(NoteBody::prepare, row->deltaJson, settings, thread());
            prepared = co_await reading;
            if (!self) {
                delete prepared.document;
                co_return;
            }
            if (!prepared.document) {
                // A body that came from the server as HTML.
                if (const std::optional<Delta> delta = htmlToDelta(row->content);
                    delta && !delta->isEmpty()) {
                    DeltaDocument::load(*delta, m_editor->document());
                    ++_editorVersion;
                }
            } else {
                // The editor's own document (owned by its text control) makes way for it.
                QPointer<QTextDocument> previous(current);
                prepared.document->setParent(current->parent());
                m_editor->setDocument(prepared.document);
                if (previous && previous != m_editor->document())
                    delete previous.data();
                ++_editorVersion;
            }
        }
        // The note opens at its beginning, so only its first screen is laid out before it shows.
        m_editor->setTextCursor(QTextCursor(m_editor->document()));
        m_settingContent = false;
        m_loading = false;
        buildPage();
        if (!prepared.json.isEmpty())
            m_lastSaved = Snapshot{prepared.json, _titleCtrl->text().trimmed(), _paperColor,
                                   _isPublicNotifier->state(), _communityVisibleNotifier->state()};
        else
            m_lastSaved = currentSnapshot();
        m_dirty = false;
        if (!row->title.isEmpty())
            _updateWordCountDebounced();
    }
    finishLoading();
}

void NoteAddEditPage::setUnsavedForSync(bool unsaved) {
    if (_note)
        m_registry.read(syncServiceProvider)->setUnsavedInEditor(QStringLiteral("notes"), _note->id, unsaved);
}

void NoteAddEditPage::syncPendingNow() {
    if (!m_syncTimer->isActive())
        return;
    m_syncTimer->stop();
    spawn(m_registry.read(syncServiceProvider)->syncNow(), QStringLiteral("NoteAddEditPage.sync"));
}

QCoro::Task<> NoteAddEditPage::reloadIfChangedElsewhere() {
    QPointer<NoteAddEditPage> self(this);
    if (!_note || !m_view || m_dirty || m_saving || m_autoSaving || m_loading)
        co_return;
    std::optional<Note> row;
    UserActivityLogger* const log = m_registry.read(activityLoggerProvider);
    try {
        row = co_await m_registry.read(databaseProvider)->getNote(_note->id);
    } catch (const std::exception& e) {
        spawn(log->logError(QStringLiteral("Note reload failed: ") + exceptionText(e), std::nullopt,
                            QStringLiteral("NoteAddEditPage")));
        co_return;
    }
    // Typing that began meanwhile wins: the pulled version stays in the store for later.
    if (!self || !row || m_dirty || m_saving || m_autoSaving)
        co_return;
    const QString signature = storedSignature(row->deltaJson, row->content, row->title, row->paperColor);
    if (signature == m_storedSignature)
        co_return;
    const std::optional<Delta> delta =
        row->deltaJson.isEmpty() ? htmlToDelta(row->content) : Delta::fromJson(row->deltaJson);
    m_settingContent = true;
    _titleCtrl->setText(row->title);
    _paperColor = row->paperColor;
    if (m_view)
        m_view->setPaperColor(_paperColor);
    _isPublicNotifier->set(row->isPublic);
    _communityVisibleNotifier->set(row->communityVisible);
    _publicTokenNotifier->set(row->publicToken);
    if (delta) {
        DeltaDocument::load(*delta, m_editor->document());
        ++_editorVersion;
    }
    m_settingContent = false;
    _note->title = row->title;
    _note->content = row->content;
    m_storedSignature = signature;
    m_lastSaved = currentSnapshot();
    m_dirty = false;
    _updateWordCountDebounced();
}

void NoteAddEditPage::loadDocument(const QJsonArray& ops) {
    const QString json = QString::fromUtf8(QJsonDocument(ops).toJson(QJsonDocument::Compact));
    if (const std::optional<Delta> delta = Delta::fromJson(json)) {
        DeltaDocument::load(*delta, m_editor->document());
        ++_editorVersion;
    }
}

void NoteAddEditPage::buildPage() {
    if (m_view)
        return;
    NoteEditorView::Actions actions;
    actions.share = [this] { _showSharingSheet(); };
    actions.save = [this] { spawn(_save(false), QStringLiteral("NoteAddEditPage._save")); };
    actions.menu = [this](const QString& value) { onMenuSelected(value); };
    actions.paperColor = [this](const QString& color) { setPaperColor(color); };
    m_view = new NoteEditorView(m_registry, _quillController, m_editor, _titleCtrl, _paperColor, m_colors,
                                std::move(actions), this);
    useAsBackButton(m_view->backButton());
    m_view->setWordCount(_wordCount);
    showView(m_view);
    refreshAppBar();
    showSaveState();
    // Tab order: title, editor, then the bars.
    setTabOrder(_titleCtrl, m_editor);
    // Enter in the title goes on to the text, as Tab does.
    connect(_titleCtrl, &QLineEdit::returnPressed, m_editor,
            [this] { m_editor->setFocus(Qt::TabFocusReason); });
    bindSaveShortcut(m_view->saveButton());
    focusFirstField();
}

void NoteAddEditPage::focusFirstField() {
    if (!m_view || !_titleCtrl || !m_editor)
        return;
    // A new note starts with its title; a stored one with its text, at its beginning.
    if (_note)
        m_editor->setFocus(Qt::OtherFocusReason);
    else
        _titleCtrl->setFocus(Qt::OtherFocusReason);
}

void NoteAddEditPage::refreshAppBar() {
    if (!m_view)
        return;
    m_view->setHeading(pageTitle());
    m_view->setPublic(_isPublicNotifier->state());
}

void NoteAddEditPage::showSaveState() {
    if (!m_view)
        return;
    m_view->setSaving(m_saving);
    m_view->setSaveStatus(_saveStatus);
}

void NoteAddEditPage::setSaveStatus(const QString& status) {
    _saveStatus = status;
    if (m_view)
        m_view->setSaveStatus(_saveStatus);
}

void NoteAddEditPage::setPaperColor(const QString& color) {
    if (color == _paperColor)
        return;
    _paperColor = color;
    if (m_view)
        m_view->setPaperColor(color);
    markChanged();
}

void NoteAddEditPage::_onTextChanged() {
    if (m_settingContent)
        return;
    markChanged();
    _onContentChanged();
}

void NoteAddEditPage::markChanged() {
    m_dirty = true;
    setUnsavedForSync(true);
    // "Saved" holds until the note changes again.
    if (_saveStatus == t().saved())
        setSaveStatus(t().unsaved());
    if (!m_settingContent)
        _triggerAutoSave();
}

void NoteAddEditPage::_onContentChanged() {
    if (m_settingContent)
        return;
    _updateWordCountDebounced();
    _triggerAutoSave();
}

void NoteAddEditPage::_updateWordCountDebounced() {
    _wordCountTimer->start();
}

QCoro::Task<> NoteAddEditPage::countWords() {
    QPointer<NoteAddEditPage> self(this);
    const int round = ++m_wordCountRound;
    const QString text = m_editor->document()->toRawText();
    int words = 0;
    if (text.size() < 20000) {
        words = NoteBody::wordsIn(text);
    } else {
        // A long note is counted on a worker thread; a count that a newer one overtook is dropped.
        QFuture<int> counting = QtConcurrent::run(NoteBody::wordsIn, text);
        words = co_await counting;
        if (!self || round != m_wordCountRound)
            co_return;
    }
    _wordCount = words;
    if (m_view)
        m_view->setWordCount(_wordCount);
}

void NoteAddEditPage::_triggerAutoSave() {
    if (!_autoSaveEnabled || !_note || m_saving)
        return;
    _autoSaveTimer->start();
}

bool NoteAddEditPage::bodyIsBlank() const {
    return m_editor->document()->toPlainText().trimmed().isEmpty();
}

bool NoteAddEditPage::canSaveAutomatically() const {
    return _note && _autoSaveEnabled && !bodyIsBlank() && !m_workspaceId.isEmpty();
}

QString NoteAddEditPage::deltaJson() const {
    return DeltaDocument::read(m_editor->document()).toJson();
}

NoteAddEditPage::Snapshot NoteAddEditPage::currentSnapshot() const {
    return {deltaJson(), _titleCtrl->text().trimmed(), _paperColor, _isPublicNotifier->state(),
            _communityVisibleNotifier->state()};
}

QCoro::Task<bool> NoteAddEditPage::_save(bool isAutoSave) {
    QPointer<NoteAddEditPage> self(this);
    if (m_loading || m_notFound)
        co_return false;
    if (bodyIsBlank()) {
        if (!isAutoSave)
            SnackBar::show(this, QStringLiteral("Cannot save empty note – please add some content."),
                           QColor(0xF5, 0x7C, 0x00), EditorSupport::messageDurationMs);
        co_return false;
    }
    if (isAutoSave && !_autoSaveEnabled)
        co_return false;
    if (!isAutoSave) {
        if (m_saving)
            co_return false;
        try {
            if (!m_registry.read(appManagersProvider)
                     ->validatorManager()
                     ->validate(QStringLiteral("note-title-le"))
                     .isValid)
                co_return false;
        } catch (const ValidationError&) {
            // Not registered yet (the first frame has not passed).
        }
        if (_titleCtrl->text().trimmed().isEmpty()) {
            EditorSupport::showMessage(this, t().pleaseEnterTitle());
            co_return false;
        }
    }
    if (m_workspaceId.isEmpty()) {
        EditorSupport::showMessage(this, t().noWorkspaceSelected());
        co_return false;
    }
    if (isAutoSave) {
        // Nothing changed since the last save (a cursor move alone): nothing to write.
        if (!m_dirty)
            co_return true;
        if (m_autoSaving || m_saving) {
            _autoSaveTimer->start();
            co_return false;
        }
        m_autoSaving = true;
    } else {
        _autoSaveTimer->stop();
        setSaveStatus(t().saving());
        beginSave();
    }
    const bool wasDirty = m_dirty;
    m_dirty = false;
    // Only the text and where its formats lie are taken here; the stored forms are made on a
    // worker thread, so a long note does not stall typing.
    const DeltaDocument::Snapshot taken = DeltaDocument::snapshot(m_editor->document());
    const QString title = _titleCtrl->text().trimmed();
    const QString paper = _paperColor;
    const bool isPublic = _isPublicNotifier->state();
    const bool community = _communityVisibleNotifier->state();
    QFuture<NoteBody::Serialised> future = QtConcurrent::run(NoteBody::serialise, taken);
    const NoteBody::Serialised body = co_await future;
    if (!self)
        co_return false;
    const Snapshot snapshot{body.json, title, paper, isPublic, community};
    if (isAutoSave && m_lastSaved && *m_lastSaved == snapshot) {
        m_autoSaving = false;
        co_return true;
    }
    NoteFields fields;
    fields.workspaceId = m_workspaceId;
    fields.title = title;
    fields.content = body.plain;
    fields.deltaJson = body.json;
    fields.paperColor = paper;
    fields.isPublic = isPublic;
    fields.communityVisible = community;
    std::optional<QString> failure;
    QString told;
    try {
        if (!_note) {
            const QString id = co_await m_notes->addNote(fields);
            if (self && !_note) {
                _note = NoteModel{id, title, body.plain, Clock::current().now()};
                m_noteId = id;
            }
        } else if (isAutoSave) {
            const QString id = _note->id;
            co_await m_notes->saveAutomatically(id, fields);
        } else {
            const QString id = _note->id;
            co_await m_notes->updateNote(id, fields);
        }
    } catch (const std::exception& e) {
        failure = exceptionText(e);
        told = SyncStatusText::saveFailed(e);
    }
    if (!self)
        co_return !failure;
    if (isAutoSave)
        m_autoSaving = false;
    if (!failure) {
        m_lastSaved = snapshot;
        m_storedSignature =
            storedSignature(fields.deltaJson, fields.content, fields.title, fields.paperColor);
        if (!m_dirty)
            setUnsavedForSync(false);
        // Automatic saves sync once the writer pauses; a save by hand has synced already.
        if (isAutoSave)
            m_syncTimer->start();
        else
            m_syncTimer->stop();
        if (isAutoSave)
            ++m_autoSavesWritten;
        // A change typed while the save ran keeps the note marked as changed.
        setSaveStatus(m_dirty ? t().unsaved() : t().saved());
        if (isAutoSave) {
            Q_EMIT saved();
            co_return true;
        }
        m_saving = false;
        showSaveState();
        refreshAppBar();
        saveSucceeded();
        co_return true;
    }
    m_dirty = m_dirty || wasDirty;
    spawn(m_registry.read(activityLoggerProvider)
              ->logError(QStringLiteral("Note save failed: ") + *failure, std::nullopt,
                         QStringLiteral("NoteAddEditPage")));
    // The user reads a plain sentence; the statement and its error are in the log only.
    if (!isAutoSave)
        SnackBar::show(this, told, EditorSupport::errorColor);
    setSaveStatus(t().error());
    if (!isAutoSave) {
        m_saving = false;
        showSaveState();
    }
    co_return false;
}

bool NoteAddEditPage::hasUnsavedChanges() const {
    if (m_loading || m_notFound || !m_view)
        return false;
    if (!_note)
        return !_titleCtrl->text().trimmed().isEmpty() || !bodyIsBlank();
    return m_dirty;
}

void NoteAddEditPage::requestBack() {
    spawn(leave(), QStringLiteral("NoteAddEditPage.leave"));
}

QCoro::Task<> NoteAddEditPage::leave() {
    QPointer<NoteAddEditPage> self(this);
    if (m_saving)
        co_return;
    if (!hasUnsavedChanges()) {
        _autoSaveTimer->stop();
        syncPendingNow();
        navigateBack();
        co_return;
    }
    if (canSaveAutomatically()) {
        // The pending automatic save runs now instead of being dropped.
        _autoSaveTimer->stop();
        const bool ok = co_await _save(true);
        if (!self)
            co_return;
        if (ok && !m_dirty) {
            syncPendingNow();
            navigateBack();
            co_return;
        }
    }
    if (confirmsDiscard()) {
        _autoSaveTimer->stop();
        m_dirty = false;
        navigateBack();
    }
}

void NoteAddEditPage::saveOnClose() {
    // Closed another way than the back button (the window, another route) with a change of a
    // stored note still waiting for its automatic save: write it now.
    if (!m_view || !m_dirty || !canSaveAutomatically() || m_autoSaving)
        return;
    const Delta delta = DeltaDocument::read(m_editor->document());
    NoteFields fields;
    fields.workspaceId = m_workspaceId;
    fields.title = _titleCtrl->text().trimmed();
    fields.content = delta.plainText();
    fields.deltaJson = delta.toJson();
    fields.paperColor = _paperColor;
    fields.isPublic = _isPublicNotifier->state();
    fields.communityVisible = _communityVisibleNotifier->state();
    if (m_lastSaved && m_lastSaved->deltaJson == fields.deltaJson && m_lastSaved->title == fields.title &&
        m_lastSaved->paperColor == fields.paperColor && m_lastSaved->isPublic == fields.isPublic &&
        m_lastSaved->communityVisible == fields.communityVisible)
        return;
    spawn(m_notes->updateNote(_note->id, fields), QStringLiteral("NoteAddEditPage.saveOnClose"));
}

// ---- Sharing ----

QString NoteAddEditPage::publicWebOrigin() {
    bool ok = false;
    const QJsonObject website =
        QJsonDocument::fromJson(AssetLoader::current().load(QStringLiteral("config/website.json"), &ok))
            .object();
    for (const char* key : {"public_web_origin", "base_url"}) {
        const QUrl url(website.value(QLatin1String(key)).toString());
        if ((url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
            !url.host().isEmpty())
            return url
                .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                .toString(QUrl::StripTrailingSlash);
    }
    return QStringLiteral("https://tolvane.app");
}

QString NoteAddEditPage::publicLink(const QString& baseUrl, const QString& kind, const QString& token,
                                    const QString& fallbackOrigin) {
    const QString path = QStringLiteral("/community/") + kind + QLatin1Char('/') + token;
    const QUrl url(baseUrl.trimmed(), QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
        !url.host().isEmpty()) {
        QString origin = url.scheme() + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
        if (url.host().contains(QLatin1Char(':')))
            origin = url.scheme() + QStringLiteral("://[") + url.host(QUrl::FullyEncoded) + QLatin1Char(']');
        if (url.port() >= 0)
            origin += QLatin1Char(':') + QString::number(url.port());
        return origin + path;
    }
    return fallbackOrigin + path;
}

QString NoteAddEditPage::_getPublicLink(const QString& kind, const QString& token) const {
    QString baseUrl;
    try {
        if (ApiManager* api = m_registry.read(appManagersProvider)->apiManager())
            baseUrl = api->baseUrl();
    } catch (...) {
        // Not set up: the public web address stands in.
    }
    return publicLink(baseUrl, kind, token, publicWebOrigin());
}

SharingBottomSheet* NoteAddEditPage::_showSharingSheet() {
    auto* sheet = new SharingBottomSheet(
        m_registry, _isPublicNotifier, _communityVisibleNotifier, _publicTokenNotifier, m_saving,
        [this](bool value) {
            _isPublicNotifier->set(value);
            if (!value)
                _communityVisibleNotifier->set(true);
        },
        [this](bool value) { _communityVisibleNotifier->set(value); },
        [this](const QString& kind, const QString& token) { return _getPublicLink(kind, token); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}
