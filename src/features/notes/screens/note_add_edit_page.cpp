#include "features/notes/screens/note_add_edit_page.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/database/store_unusable_error.h"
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
#include "core/utils/clock.h"
#include "core/utils/palette_helper.h"
#include "core/utils/spawn.h"
#include "core/utils/text_caps.h"
#include "features/notes/providers/note_provider.h"
#include "features/notes/services/note_body.h"
#include "features/notes/widgets/note_editor_view.h"
#include "features/notes/widgets/quill_paper.h"
#include "features/notes/widgets/rich_text_controller.h"
#include "features/notes/widgets/sharing_bottom_sheet.h"
#include "features/pages/widgets/public_link.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/input_cap.h"
#include "shared/widgets/snack_bar.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <qcorofuture.h>
#include <qcorotimer.h>

namespace {
// Characters from which a document is freed away from the UI thread.
constexpr int kLongDocument = 20000;
// How long the UI thread reads the document for a save before the window runs again.
constexpr int kSliceMs = 4;

const QString kEmptyPlaceholder =
    QStringLiteral("⚠️ This note appears empty. Edit and re‑save to restore content.");

} // namespace

NoteAddEditPage::NoteAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> noteId,
                                 QWidget* parent)
    : EditorPage(registry, QStringLiteral("NoteAddEditPage"), QStringLiteral("notes"), t().noteNotFound(),
                 parent)
    , _notes(registry.read(notesProvider))
    , _workspaceId(std::move(workspaceId))
    , _noteId(std::move(noteId))
    , _titleCtrl(new QLineEdit)
    , _editor(new NoteTextEdit)
    , _quillController(new RichTextController(_editor, this))
    , _actions(new NoteDocumentActions(
          registry, this, _editor, [this] { return _titleCtrl->text().trimmed(); },
          [this] { return _paperColor; }))
    , _isPublicNotifier(new BoolNotifier(false, this))
    , _communityVisibleNotifier(new BoolNotifier(true, this))
    , _publicTokenNotifier(new TokenNotifier(std::nullopt, this))
    , _wordCountTimer(new QTimer(this))
    , _autoSaveTimer(new QTimer(this))
    , _syncTimer(new QTimer(this)) {
    _editor->setUrlOpener(registry.read(urlOpenerProvider));
    _wordCountTimer->setSingleShot(true);
    _wordCountTimer->setInterval(500);
    _autoSaveTimer->setSingleShot(true);
    _autoSaveTimer->setInterval(2000);
    connect(_wordCountTimer, &QTimer::timeout, this,
            [this] { spawn(countWords(), QStringLiteral("NoteAddEditPage.countWords")); });
    connect(_autoSaveTimer, &QTimer::timeout, this,
            [this] { spawn(_save(true), QStringLiteral("NoteAddEditPage._save")); });
    _syncTimer->setSingleShot(true);
    _syncTimer->setInterval(kQuietSyncMs);
    connect(_syncTimer, &QTimer::timeout, this, [this] {
        spawn(_registry.read(syncServiceProvider)->syncNow(), QStringLiteral("NoteAddEditPage.sync"));
    });
    StoreChanges::followWhenIdle(
        registry.read(databaseProvider), tableBit(TableId::Notes), this,
        [this] { return _loading || _saving || _autoSaving; },
        [this] { spawn(reloadIfChangedElsewhere(), QStringLiteral("NoteAddEditPage.reload")); });

    // Colours of the page.
    const QList<ThemePalette>& palettes = registry.read(allPalettesProvider)->palettes();
    const ColorScheme& scheme = registry.read(themeDataProvider)->state().colorScheme;
    if (palettes.isEmpty()) {
        _colors = {QColor(0x8E, 0xA7, 0xE9), QColor(0xD0, 0xDD, 0xF7), Qt::black, QColor(128, 128, 128, 77)};
    } else {
        const ThemePalette palette =
            safeGetPalette(palettes, registry.read(currentPaletteIdProvider)->state());
        _colors = {palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer),
                   palette.color(QStringLiteral("color-primary-300"), scheme.surfaceContainerHighest),
                   palette.color(QStringLiteral("color-text-primary"), Qt::black),
                   palette.color(QStringLiteral("color-border"), QColor(128, 128, 128, 77))};
    }

    InputCap::limit(_titleCtrl, TextCaps::madeCap(u"title"));
    connect(_titleCtrl, &QLineEdit::textChanged, this, &NoteAddEditPage::_onTextChanged);
    connect(_editor, &QTextEdit::textChanged, this, &NoteAddEditPage::_onTextChanged);
    connect(_editor, &QTextEdit::cursorPositionChanged, this, &NoteAddEditPage::_onContentChanged);
    for (HolderBase* holder :
         {static_cast<HolderBase*>(_isPublicNotifier), static_cast<HolderBase*>(_communityVisibleNotifier)})
        connect(holder, &HolderBase::changed, this, [this] {
            refreshAppBar();
            if (!_settingContent)
                markChanged();
        });
    spawn(_loadNote(), QStringLiteral("NoteAddEditPage._loadNote"));
}

NoteAddEditPage::~NoteAddEditPage() {
    saveOnClose();
    syncPendingNow();
    setUnsavedForSync(false);
    // The children outlive this part of the page while they are taken down; none may call back.
    _editor->disconnect(this);
    _titleCtrl->disconnect(this);
    _quillController->disconnect();
    _autoSaveTimer->stop();
    _wordCountTimer->stop();
    // A long note's lines and layouts are freed on a worker thread, not while the page below
    // comes back.
    if (_editor->document()->characterCount() > kLongDocument)
        NoteBody::disposeAway(_editor->releaseDocument());
    // The editor and the title field belong to the paper when it was built.
    if (!_view) {
        delete _editor;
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
    if (!_view || (focused != _titleCtrl && focused != _editor))
        focusFirstField();
    EditorSupport::registerTitleRule(
        _registry, this, [this] { return _titleCtrl->text(); }, QStringLiteral("note-title-le"),
        QStringLiteral("note_add_edit"), QStringLiteral("note.title"), QStringLiteral("NoteAddEditPage"));
}

QCoro::Task<> NoteAddEditPage::_loadNote() {
    QPointer<NoteAddEditPage> self(this);
    if (!_noteId) {
        _autoSaveEnabled = true;
        _loading = false;
        buildPage();
        keepDraftBase();
        finishLoading();
        co_return;
    }
    std::optional<Note> row;
    NoteBody::Prepared prepared;
    bool failed = false;
    // Read before the wait: the page may be gone when the failure comes back.
    UserActivityLogger* const log = _registry.read(activityLoggerProvider);
    try {
        row = co_await _registry.read(databaseProvider)->getById<Note>(*_noteId);
    } catch (const std::exception& e) {
        failed = true;
        spawn(log->logError(QStringLiteral("Note load failed: ") + QString::fromUtf8(e.what()), std::nullopt,
                            QStringLiteral("NoteAddEditPage")));
    }
    if (!self)
        co_return;
    // Still loading while the body is read on the worker thread.
    _loading = !failed && row;
    if (failed) {
        // Never a new note in its place: a save would write a second copy of it.
        showLoadFailed(t().noteLoadFailed());
    } else if (!row) {
        // An address of a note that exists nowhere never turns into a new note.
        showNotFound();
    } else {
        _note = NoteModel{row->id, row->title, row->content, row->createdAt.toLocal()};
        setSyncedRecord(_note->id);
        _stored = StoredForm{row->deltaJson, row->content, row->title, row->paperColor};
        _settingContent = true;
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
            QTextDocument* current = _editor->document();
            const NoteBody::DocumentSettings settings{current->defaultFont(), current->defaultTextOption(),
                                                      current->documentMargin(), current->indentWidth()};
            QFuture<NoteBody::Prepared> reading =
                QtConcurrent::run(NoteBody::worker(), NoteBody::prepare, row->deltaJson, settings, thread());
            prepared = co_await reading;
            if (!self) {
                delete prepared.document;
                co_return;
            }
            if (!prepared.document) {
                // A body that came from the server as HTML.
                if (const std::optional<Delta> delta = htmlToDelta(row->content);
                    delta && !delta->isEmpty()) {
                    DeltaDocument::load(*delta, _editor->document());
                    ++_editorVersion;
                }
            } else {
                // The editor's own document (owned by its text control) makes way for it.
                QPointer<QTextDocument> previous(current);
                prepared.document->setParent(current->parent());
                _editor->setDocument(prepared.document);
                if (previous && previous != _editor->document())
                    delete previous.data();
                ++_editorVersion;
            }
        }
        // The note opens at its beginning, so only its first screen is laid out before it shows.
        _editor->setTextCursor(QTextCursor(_editor->document()));
        _settingContent = false;
        _loading = false;
        buildPage();
        if (!prepared.json.isEmpty())
            _lastSaved = Snapshot{prepared.json, _titleCtrl->text().trimmed(), _paperColor,
                                  _isPublicNotifier->state(), _communityVisibleNotifier->state()};
        else
            _lastSaved = currentSnapshot();
        _dirty = false;
        // Read whole only for a note that keeps a draft rather than saving itself.
        if (!canSaveAutomatically())
            keepDraftBase();
        if (!row->title.isEmpty())
            _updateWordCountDebounced();
    }
    finishLoading();
}

void NoteAddEditPage::setUnsavedForSync(bool unsaved) {
    tellSyncOfChanges(unsaved);
}

void NoteAddEditPage::syncPendingNow() {
    if (!_syncTimer->isActive())
        return;
    _syncTimer->stop();
    spawn(_registry.read(syncServiceProvider)->syncNow(), QStringLiteral("NoteAddEditPage.sync"));
}

QCoro::Task<> NoteAddEditPage::reloadIfChangedElsewhere() {
    QPointer<NoteAddEditPage> self(this);
    if (!_note || !_view || _dirty || _saving || _autoSaving || _loading)
        co_return;
    std::optional<Note> row;
    UserActivityLogger* const log = _registry.read(activityLoggerProvider);
    try {
        row = co_await _registry.read(databaseProvider)->getById<Note>(_note->id);
    } catch (const std::exception& e) {
        spawn(log->logError(QStringLiteral("Note reload failed: ") + QString::fromUtf8(e.what()),
                            std::nullopt, QStringLiteral("NoteAddEditPage")));
        co_return;
    }
    // Typing that began meanwhile wins: the pulled version stays in the store for later.
    if (!self || !row || _dirty || _saving || _autoSaving)
        co_return;
    StoredForm stored{row->deltaJson, row->content, row->title, row->paperColor};
    if (stored == _stored)
        co_return;
    const std::optional<Delta> delta =
        row->deltaJson.isEmpty() ? htmlToDelta(row->content) : Delta::fromJson(row->deltaJson);
    _settingContent = true;
    _titleCtrl->setText(row->title);
    _paperColor = row->paperColor;
    if (_view)
        _view->setPaperColor(_paperColor);
    _isPublicNotifier->set(row->isPublic);
    _communityVisibleNotifier->set(row->communityVisible);
    _publicTokenNotifier->set(row->publicToken);
    if (delta) {
        DeltaDocument::load(*delta, _editor->document());
        ++_editorVersion;
    }
    _settingContent = false;
    _note->title = row->title;
    _note->content = row->content;
    _stored = std::move(stored);
    _lastSaved = currentSnapshot();
    _dirty = false;
    if (!canSaveAutomatically())
        keepDraftBase();
    _updateWordCountDebounced();
}

void NoteAddEditPage::loadDocument(const QJsonArray& ops) {
    const QString json = QString::fromUtf8(QJsonDocument(ops).toJson(QJsonDocument::Compact));
    if (const std::optional<Delta> delta = Delta::fromJson(json)) {
        DeltaDocument::load(*delta, _editor->document());
        ++_editorVersion;
    }
}

void NoteAddEditPage::buildPage() {
    if (_view)
        return;
    NoteEditorView::Actions actions;
    actions.share = [this] { _showSharingSheet(); };
    actions.save = [this] { spawn(_save(false), QStringLiteral("NoteAddEditPage._save")); };
    actions.menu = [this](const QString& value) { onMenuSelected(value); };
    actions.paperColor = [this](const QString& color) { setPaperColor(color); };
    _view = new NoteEditorView(_registry, _quillController, _editor, _titleCtrl, _paperColor, _colors,
                               std::move(actions), this);
    useAsBackButton(_view->backButton());
    _view->setWordCount(_wordCount);
    showView(_view);
    refreshAppBar();
    showSaveState();
    // Tab order: title, editor, then the bars.
    setTabOrder(_titleCtrl, _editor);
    // Enter in the title goes on to the text, as Tab does.
    connect(_titleCtrl, &QLineEdit::returnPressed, _editor,
            [this] { _editor->setFocus(Qt::TabFocusReason); });
    bindSaveShortcut(_view->saveButton());
    focusFirstField();
}

void NoteAddEditPage::focusFirstField() {
    if (!_view || !_titleCtrl || !_editor)
        return;
    // A new note starts with its title; a stored one with its text, at its beginning.
    if (_note)
        _editor->setFocus(Qt::OtherFocusReason);
    else
        _titleCtrl->setFocus(Qt::OtherFocusReason);
}

void NoteAddEditPage::refreshAppBar() {
    if (!_view)
        return;
    _view->setHeading(pageTitle());
    _view->setPublic(_isPublicNotifier->state());
}

void NoteAddEditPage::showSaveState() {
    if (!_view)
        return;
    _view->setSaving(_saving);
    _view->setSaveStatus(_saveStatus);
}

void NoteAddEditPage::setSaveStatus(const QString& status) {
    _saveStatus = status;
    if (_view)
        _view->setSaveStatus(_saveStatus);
}

void NoteAddEditPage::setPaperColor(const QString& color) {
    if (color == _paperColor)
        return;
    _paperColor = color;
    if (_view)
        _view->setPaperColor(color);
    markChanged();
}

void NoteAddEditPage::_onTextChanged() {
    if (_settingContent)
        return;
    markChanged();
    _onContentChanged();
}

void NoteAddEditPage::markChanged() {
    _dirty = true;
    setUnsavedForSync(true);
    // "Saved" holds until the note changes again.
    if (_saveStatus == t().saved())
        setSaveStatus(t().unsaved());
    if (!_settingContent)
        _triggerAutoSave();
}

void NoteAddEditPage::_onContentChanged() {
    if (_settingContent)
        return;
    _updateWordCountDebounced();
    _triggerAutoSave();
}

void NoteAddEditPage::_updateWordCountDebounced() {
    _wordCountTimer->start();
}

QCoro::Task<> NoteAddEditPage::countWords() {
    QPointer<NoteAddEditPage> self(this);
    const int round = ++_wordCountRound;
    const QString text = _editor->document()->toRawText();
    int words = 0;
    if (text.size() < kLongDocument) {
        words = NoteBody::wordsIn(text);
    } else {
        // A long note is counted on a worker thread; a count that a newer one overtook is dropped.
        QFuture<int> counting = QtConcurrent::run(NoteBody::worker(), NoteBody::wordsIn, text);
        words = co_await counting;
        if (!self || round != _wordCountRound)
            co_return;
    }
    _wordCount = words;
    if (_view)
        _view->setWordCount(_wordCount);
}

void NoteAddEditPage::_triggerAutoSave() {
    if (!_autoSaveEnabled || !_note || _saving)
        return;
    _autoSaveTimer->start();
}

bool NoteAddEditPage::bodyIsBlank() const {
    // Up to the first character that is not white space: a long note is never copied for this.
    for (QTextBlock block = _editor->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            for (const QChar c : it.fragment().text())
                if (!c.isSpace())
                    return false;
    return true;
}

bool NoteAddEditPage::canSaveAutomatically() const {
    return _note && _autoSaveEnabled && !bodyIsBlank() && !_workspaceId.isEmpty();
}

QString NoteAddEditPage::deltaJson() const {
    return DeltaDocument::read(_editor->document()).toJson();
}

QCoro::Task<std::optional<DeltaDocument::Snapshot>> NoteAddEditPage::takeDocument() {
    QPointer<NoteAddEditPage> self(this);
    // A change made meanwhile starts the taking over; the third try takes it in one go.
    for (int attempt = 0;; ++attempt) {
        DeltaDocument::SnapshotTaker taker(_editor->document());
        const int budget = attempt < 2 ? kSliceMs : -1;
        while (!taker.step(budget) && !taker.isStale()) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self)
                co_return std::nullopt;
        }
        if (taker.isDone())
            co_return taker.take();
    }
}

NoteAddEditPage::Snapshot NoteAddEditPage::currentSnapshot() const {
    return {deltaJson(), _titleCtrl->text().trimmed(), _paperColor, _isPublicNotifier->state(),
            _communityVisibleNotifier->state()};
}

QCoro::Task<bool> NoteAddEditPage::_save(bool isAutoSave) {
    QPointer<NoteAddEditPage> self(this);
    if (_loading || _notFound)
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
        if (_saving)
            co_return false;
        try {
            if (!_registry.read(appManagersProvider)
                     ->validatorManager()
                     ->validate(QStringLiteral("note-title-le"), this)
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
    if (_workspaceId.isEmpty()) {
        EditorSupport::showMessage(this, t().noWorkspaceSelected());
        co_return false;
    }
    if (isAutoSave) {
        // Nothing changed since the last save (a cursor move alone): nothing to write.
        if (!_dirty)
            co_return true;
        if (_autoSaving || _saving) {
            _autoSaveTimer->start();
            co_return false;
        }
        _autoSaving = true;
    } else {
        _autoSaveTimer->stop();
        setSaveStatus(t().saving());
        beginSave();
    }
    // Only the text and where its formats lie are taken here, a slice at a time; the stored
    // forms are made on a worker thread, so a long note does not stall typing.
    std::optional<DeltaDocument::Snapshot> taken = co_await takeDocument();
    if (!self || !taken)
        co_return false;
    const bool wasDirty = _dirty;
    _dirty = false;
    const QString title = _titleCtrl->text().trimmed();
    const QString paper = _paperColor;
    const bool isPublic = _isPublicNotifier->state();
    const bool community = _communityVisibleNotifier->state();
    QFuture<NoteBody::Serialised> future =
        QtConcurrent::run(NoteBody::worker(), NoteBody::serialise, *std::move(taken));
    const NoteBody::Serialised body = co_await future;
    if (!self)
        co_return false;
    // A note longer than a note may be is not written: every path after the store (push, the
    // other devices' pull, a backup) takes it whole, and the user shortens it here.
    if (const qsizetype cap = TextCaps::madeCap(u"delta_json"); body.json.size() > cap) {
        _dirty = _dirty || wasDirty;
        SnackBar::show(this, t().noteTooLong(body.json.size(), cap), EditorSupport::errorColor);
        setSaveStatus(t().error());
        if (isAutoSave) {
            _autoSaving = false;
        } else {
            _saving = false;
            showSaveState();
        }
        co_return false;
    }
    const Snapshot snapshot{body.json, title, paper, isPublic, community};
    if (isAutoSave && _lastSaved && *_lastSaved == snapshot) {
        _autoSaving = false;
        co_return true;
    }
    NoteFields fields;
    fields.workspaceId = _workspaceId;
    fields.title = title;
    fields.content = body.plain;
    fields.deltaJson = body.json;
    fields.paperColor = paper;
    fields.isPublic = isPublic;
    fields.communityVisible = community;
    std::optional<QString> failure;
    QString told;
    bool storeRefuses = false;
    try {
        if (!_note) {
            const QString id = co_await _notes->addNote(fields);
            if (self && !_note) {
                _note = NoteModel{id, title, body.plain, Clock::current().now()};
                _noteId = id;
                setSyncedRecord(id);
            }
        } else if (isAutoSave) {
            const QString id = _note->id;
            co_await _notes->saveAutomatically(id, fields);
        } else {
            const QString id = _note->id;
            co_await _notes->updateNote(id, fields);
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        told = SyncStatusText::saveFailed(e);
        storeRefuses = dynamic_cast<const StoreUnusableError*>(&e);
    }
    if (!self)
        co_return !failure;
    if (isAutoSave)
        _autoSaving = false;
    if (!failure) {
        _lastSaved = snapshot;
        _stored = StoredForm{fields.deltaJson, fields.content, fields.title, fields.paperColor};
        if (!_dirty)
            setUnsavedForSync(false);
        // Automatic saves sync once the writer pauses; a save by hand has synced already.
        if (isAutoSave)
            _syncTimer->start();
        else
            _syncTimer->stop();
        if (isAutoSave)
            ++_autoSavesWritten;
        // A change typed while the save ran keeps the note marked as changed.
        setSaveStatus(_dirty ? t().unsaved() : t().saved());
        if (isAutoSave) {
            Q_EMIT saved();
            co_return true;
        }
        _saving = false;
        showSaveState();
        refreshAppBar();
        saveSucceeded();
        co_return true;
    }
    _dirty = _dirty || wasDirty;
    spawn(_registry.read(activityLoggerProvider)
              ->logError(QStringLiteral("Note save failed: ") + *failure, std::nullopt,
                         QStringLiteral("NoteAddEditPage")));
    // The user reads a plain sentence; the statement and its error are in the log only. An
    // automatic save that fails says so only when the store refuses its file, once: typing on
    // would fail every save after it the same way.
    if (!isAutoSave || (storeRefuses && !std::exchange(_toldStoreRefuses, true)))
        SnackBar::show(this, told, EditorSupport::errorColor);
    setSaveStatus(t().error());
    if (!isAutoSave) {
        _saving = false;
        showSaveState();
    }
    co_return false;
}

bool NoteAddEditPage::hasUnsavedChanges() const {
    if (_loading || _notFound || !_view)
        return false;
    if (!_note)
        return !_titleCtrl->text().trimmed().isEmpty() || !bodyIsBlank();
    return _dirty;
}

void NoteAddEditPage::requestBack() {
    spawn(leave(), QStringLiteral("NoteAddEditPage.leave"));
}

QCoro::Task<> NoteAddEditPage::leave() {
    QPointer<NoteAddEditPage> self(this);
    if (_saving)
        co_return;
    // An automatic save that runs already ends first: what it writes is not "unsaved", and what
    // changed since is saved after it.
    while (_autoSaving) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        if (!self)
            co_return;
    }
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
        if (ok && !_dirty) {
            syncPendingNow();
            navigateBack();
            co_return;
        }
    }
    const bool discard = co_await confirmsDiscard();
    if (!self || !discard)
        co_return;
    _autoSaveTimer->stop();
    _dirty = false;
    navigateBack();
}

bool NoteAddEditPage::mayLeaveUnasked() const {
    return canSaveAutomatically() || EditorPage::mayLeaveUnasked();
}

void NoteAddEditPage::saveOnClose() {
    // Closed another way than the back button (the window, another route) with a change of a
    // stored note still waiting for its automatic save, or with a save still running (it stops
    // with the page unless it was writing already): write it now. The store ends the write
    // before the application does.
    if (!_view || !(_dirty || _autoSaving || _saving) || !canSaveAutomatically())
        return;
    const Delta delta = DeltaDocument::read(_editor->document());
    NoteFields fields;
    fields.workspaceId = _workspaceId;
    fields.title = _titleCtrl->text().trimmed();
    fields.content = delta.plainText();
    fields.deltaJson = delta.toJson();
    fields.paperColor = _paperColor;
    fields.isPublic = _isPublicNotifier->state();
    fields.communityVisible = _communityVisibleNotifier->state();
    if (_lastSaved && _lastSaved->deltaJson == fields.deltaJson && _lastSaved->title == fields.title &&
        _lastSaved->paperColor == fields.paperColor && _lastSaved->isPublic == fields.isPublic &&
        _lastSaved->communityVisible == fields.communityVisible)
        return;
    spawn(_notes->updateNote(_note->id, fields), QStringLiteral("NoteAddEditPage.saveOnClose"));
}

// ---- Sharing ----

QString NoteAddEditPage::_getPublicLink(const QString& kind, const QString& token) const {
    return publicLinkOf(_registry, kind, token);
}

SharingBottomSheet* NoteAddEditPage::_showSharingSheet() {
    auto* sheet = new SharingBottomSheet(
        _registry, _isPublicNotifier, _communityVisibleNotifier, _publicTokenNotifier, _saving,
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

EditorPage::DraftPlace NoteAddEditPage::draftPlace() const {
    return draftPlaceOf(RouteId::NoteAdd, RouteId::NoteEdit, _workspaceId, _noteId);
}

EditorFields::Values NoteAddEditPage::draftValues() const {
    if (!_view)
        return {};
    return {{QStringLiteral("title"), _titleCtrl->text()},
            {QStringLiteral("delta"), deltaJson()},
            {QStringLiteral("paper"), _paperColor}};
}

void NoteAddEditPage::showDraft(const EditorFields::Values& draft) {
    if (!_view)
        return;
    // The inputs the draft names only: the others show the note as it is now.
    if (const auto title = draft.constFind(QStringLiteral("title")); title != draft.cend())
        _titleCtrl->setText(*title);
    if (const auto body = draft.constFind(QStringLiteral("delta")); body != draft.cend()) {
        if (const std::optional<Delta> delta = Delta::fromJson(*body)) {
            DeltaDocument::load(*delta, _editor->document());
            ++_editorVersion;
        }
    }
    const QString paper = draft.value(QStringLiteral("paper"));
    if (!paper.isEmpty())
        setPaperColor(paper);
    markChanged();
}
