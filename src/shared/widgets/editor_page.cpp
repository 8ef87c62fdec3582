#include "shared/widgets/editor_page.h"

#include "core/database/database_provider.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/registry.h"
#include "core/router/route_location.h"
#include "core/router/ui/navigator_steps.h"
#include "core/router/ui/root_navigator.h"
#include "core/services/editor_drafts.h"
#include "core/sync/sync_kinds.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_status_text.h"
#include "core/utils/spawn.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/snack_bar.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

EditorPage::EditorPage(Registry& registry, const QString& name, const QString& syncedKind,
                       const QString& notFound, QWidget* parent, SaveFailureWords saveFailure)
    : QWidget(parent)
    , _registry(registry)
    , _stack(new QStackedLayout(this))
    , _notFoundView(new QWidget(this))
    , _notFoundText(new QLabel(notFound, _notFoundView))
    , _notFoundBack(new QPushButton(t().tooltipBack(), _notFoundView))
    , _confirmDiscard(EditorSupport::confirmDiscard)
    , _saveFailure(std::move(saveFailure)) {
    setObjectName(name);
    _stack->addWidget(EditorSupport::busyIndicator(this));
    auto* column = new QVBoxLayout(_notFoundView);
    _notFoundText->setTextFormat(Qt::PlainText);
    _notFoundText->setAlignment(Qt::AlignCenter);
    // Escape leaves a record that is not there, as the button does.
    _notFoundBack->setProperty(RootNavigator::kBackActionProperty, true);
    connect(_notFoundBack, &QPushButton::clicked, this, [this] { navigateBack(); });
    column->addStretch(1);
    column->addWidget(_notFoundText);
    column->addWidget(_notFoundBack, 0, Qt::AlignCenter);
    column->addStretch(1);
    _stack->addWidget(_notFoundView);
    followSync(syncedKind);
    connect(this, &EditorPage::loaded, this,
            [this] { spawn(offerDraft(), objectName() + QStringLiteral(".draft")); });
}

EditorPage::~EditorPage() {
    if (_toldUnsaved && _syncedId)
        _registry.read(syncServiceProvider)->setUnsavedInEditor(_syncType, *_syncedId, false);
    leaveSyncedRecord(false);
}

void EditorPage::leaveSyncedRecord(bool saved) {
    // A pull keeps a copy for the form only while the engine knows it holds unsaved changes.
    if (_everToldUnsaved && _syncedId)
        _registry.read(syncServiceProvider)->editorLeft(_syncType, *_syncedId, saved);
    _everToldUnsaved = false;
}

bool EditorPage::canSave() const {
    if (_saving || _loading || _notFound)
        return false;
    if (_refillsPending > 0) {
        _saveAfterRefill = true;
        return false;
    }
    return true;
}

bool EditorPage::hasUnsavedChanges() const {
    if (_fields.isEmpty())
        return snapshotChanged();
    return !_loading && !_notFound && _fields.changed();
}

void EditorPage::markSaved() {
    keepSnapshot();
    _fields.keep();
}

void EditorPage::followSync(const QString& typeKey) {
    const SyncKinds::Kind* kind = SyncKinds::byTypeKey(typeKey);
    Q_ASSERT(kind);
    if (!kind)
        return;
    _syncType = typeKey;
    _syncModel = QString::fromLatin1(kind->model);
    _syncCopies = SyncKinds::copiedBodyColumn(kind->table) != nullptr;
    // A pull writes the record in the middle of a cycle: the form follows at once, so that a save
    // made before the cycle ends writes no older value back.
    const TableMask table = tableBit(kind->table);
    connect(_registry.read(databaseProvider), &AppDatabase::tablesChanged, this,
            [this, table](TableMask changed) {
                if (changed & table)
                    refill(_registry.read(syncServiceProvider)->syncState().phase == SyncPhase::syncing);
            });
    if (_syncCopies)
        connect(_registry.read(syncServiceProvider), &SyncService::syncStateChanged, this,
                [this] { tellAboutCopy(); });
}

void EditorPage::setSyncedRecord(std::optional<QString> localId) {
    if (_toldUnsaved && _syncedId && localId != _syncedId) {
        _registry.read(syncServiceProvider)->setUnsavedInEditor(_syncType, *_syncedId, false);
        _toldUnsaved = false;
    }
    if (localId != _syncedId)
        leaveSyncedRecord(false);
    _syncedId = std::move(localId);
}

void EditorPage::tellSyncOfChanges() {
    tellSyncOfChanges(hasUnsavedChanges());
}

void EditorPage::tellSyncOfChanges(bool unsaved) {
    if (!_syncCopies || !_syncedId)
        return;
    if (unsaved == _toldUnsaved)
        return;
    _toldUnsaved = unsaved;
    _everToldUnsaved = _everToldUnsaved || unsaved;
    _registry.read(syncServiceProvider)->setUnsavedInEditor(_syncType, *_syncedId, unsaved);
}

void EditorPage::refill(bool pulled) {
    if (_notFound)
        return;
    if (_loading || _saving) {
        // What the load read or the save keeps may be older than what was just written: the form
        // is filled again once they are over.
        constexpr int kBusyRecheckMs = 50;
        if (!std::exchange(_refillAfterBusy, true))
            QTimer::singleShot(kBusyRecheckMs, this, [this] {
                _refillAfterBusy = false;
                refill(false);
            });
        return;
    }
    if (!_syncedId || _fields.isEmpty())
        return;
    // Counted in this turn: a save asked for before the stored record is read waits for it.
    if (pulled)
        ++_refillsPending;
    spawn(refillAfterPull(pulled), objectName() + QStringLiteral(".refill"));
}

QCoro::Task<std::optional<EditorFields::Values>> EditorPage::readStoredValues() {
    QPointer<EditorPage> self(this);
    try {
        QCoro::Task<std::optional<EditorFields::Values>> reading = storedValues();
        co_return co_await std::move(reading);
    } catch (const std::exception& e) {
        if (self)
            EditorSupport::logReadFailure(activityLog(), objectName(), e);
    }
    co_return std::nullopt;
}

QCoro::Task<> EditorPage::refillAfterPull(bool counted) {
    QPointer<EditorPage> self(this);
    QCoro::Task<std::optional<EditorFields::Values>> reading = readStoredValues();
    const std::optional<EditorFields::Values> stored = co_await std::move(reading);
    if (!self)
        co_return;
    applyRefill(stored);
    if (!counted || --_refillsPending > 0 || !_saveAfterRefill)
        co_return;
    // The save asked for meanwhile, now over the form as it is.
    _saveAfterRefill = false;
    if (_saveButton && _saveButton->isEnabled())
        _saveButton->click();
}

void EditorPage::applyRefill(const std::optional<EditorFields::Values>& stored) {
    if (!stored || _loading || _saving)
        return;
    const QStringList both = _fields.refill(*stored);
    tellSyncOfChanges();
    if (both.isEmpty() || _syncCopies)
        return;
    // Each field the user changed that another device changed too: its value there, and the
    // user's, which a save puts in its place.
    QStringList told;
    for (const QString& name : both)
        told << t().syncFormKeepsYourValue(SyncStatusText::fieldName(name),
                                           SyncStatusText::fieldValue(name, stored->value(name)),
                                           SyncStatusText::fieldValue(name, _fields.value(name)));
    SnackBar::show(this, told.join(QLatin1Char('\n')));
}

void EditorPage::tellAboutCopy() {
    if (!_syncedId)
        return;
    const SyncState& state = _registry.read(syncServiceProvider)->syncState();
    if (!state.copiedFrom.contains(_syncType + QLatin1Char('/') + *_syncedId) || state.copies == _toldCopies)
        return;
    _toldCopies = state.copies;
    QList<SyncRecordName> copies;
    for (const SyncRecordName& copy : state.copies) {
        if (copy.model == _syncModel)
            copies << copy;
    }
    SnackBar::show(this, t().syncKeptBothVersions(SyncStatusText::titles(copies)));
}

void EditorPage::setLoadingText(const QString& text) {
    QWidget* old = _stack->widget(0);
    QWidget* busy = EditorSupport::busyIndicator(this, text);
    const bool shown = _stack->currentWidget() == old;
    _stack->insertWidget(0, busy);
    _stack->removeWidget(old);
    old->deleteLater();
    if (shown)
        _stack->setCurrentWidget(busy);
}

void EditorPage::requestBack() {
    spawn(backAfterAsking(), objectName() + QStringLiteral(".back"));
}

QCoro::Task<> EditorPage::backAfterAsking() {
    if (!_notFound && hasUnsavedChanges()) {
        QPointer<EditorPage> self(this);
        const bool discard = co_await confirmsDiscard();
        if (!self || !discard)
            co_return;
    }
    navigateBack();
}

bool EditorPage::showsDialog() const {
    const QList<QDialog*> dialogs = findChildren<QDialog*>();
    return std::any_of(dialogs.cbegin(), dialogs.cend(),
                       [](const QDialog* dialog) { return dialog->isVisible() && dialog->isModal(); });
}

QCoro::Task<bool> EditorPage::confirmsDiscard() {
    if (!_confirmDiscard || showsDialog())
        co_return false;
    QPointer<EditorPage> self(this);
    const bool discard = co_await _confirmDiscard(this);
    if (!self)
        co_return false;
    if (discard)
        _discarded = draftValues();
    co_return discard;
}

void EditorPage::navigateBack() {
    _leaving = true;
    // With no navigator (an editor shown on its own) the editor only leaves the screen.
    if (_back)
        _back();
    else if (!EditorSupport::navigateBack(this))
        hide();
}

void EditorPage::showView(QWidget* view) {
    if (_stack->indexOf(view) < 0)
        _stack->addWidget(view);
    _stack->setCurrentWidget(view);
}

void EditorPage::showNotFound() {
    _notFound = true;
    _stack->setCurrentWidget(_notFoundView);
}

void EditorPage::showNotFound(const QString& message) {
    _notFoundText->setText(message);
    showNotFound();
}

void EditorPage::showLoadFailed(const QString& message) {
    _loadFailed = true;
    showNotFound(message);
}

void EditorPage::useAsBackButton(QAbstractButton* button) {
    button->setProperty(RootNavigator::kBackActionProperty, true);
    if (button->accessibleName().isEmpty())
        button->setAccessibleName(t().tooltipBack());
    connect(button, &QAbstractButton::clicked, this, [this] { requestBack(); });
}

void EditorPage::bindSaveShortcut(QAbstractButton* save) {
    // The whole window's: the editor shown is the one document, wherever the focus is (a rail
    // button, the title bar). A covered or closed editor is not shown, so its shortcut is idle.
    _saveButton = save;
    auto* shortcut = new QShortcut(QKeySequence::Save, this, nullptr, nullptr, Qt::WindowShortcut);
    QPointer<QAbstractButton> button(save);
    connect(shortcut, &QShortcut::activated, this, [button] {
        if (button && button->isVisible() && button->isEnabled())
            button->click();
    });
}

void EditorPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_shown)
        return;
    _shown = true;
    // Closing the window must not drop unsaved changes without a word.
    window()->installEventFilter(this);
    QTimer::singleShot(0, this, [this] {
        // Bound after the first frame, so the bar follows the editor each time it comes back
        // into view; an empty text (still loading, or no title) leaves the bar alone.
        PageTitle::bind(_registry, this, [this] { return _loading ? QString() : pageTitle(); });
        updateTitleBar();
        firstFrameShown();
        focusFirstField();
    });
}

bool EditorPage::mayLeaveUnasked() const {
    return _unasked || _leaving || _saving || !hasUnsavedChanges();
}

QCoro::Task<bool> EditorPage::mayLeave() {
    if (mayLeaveUnasked())
        co_return true;
    // The question open already stays the one answer.
    if (showsDialog())
        co_return false;
    QPointer<EditorPage> self(this);
    // The editor's own last focused input (the click that started the move may have moved the
    // window's focus to the control clicked).
    const QPointer<QWidget> focused = focusWidget();
    const bool discard = co_await confirmsDiscard();
    if (!self)
        co_return false;
    if (discard) {
        // Asked once: the rest of this move does not ask again. A move that stops anyway (the
        // sign-out kept after all) leaves the editor asking again from the next turn on.
        _leaving = true;
        QTimer::singleShot(0, this, [this] { _leaving = false; });
        co_return true;
    }
    if (_unasked || showsDialog())
        co_return false;
    // Back to where the user was, typing on.
    window()->activateWindow();
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    co_return false;
}

void EditorPage::leaveUnasked() {
    keepOrDropDraft();
    _draftFinal = true;
    _unasked = true;
    // What is open over the editor closes unanswered, the discard question with the move it
    // was asked for.
    for (QDialog* dialog : findChildren<QDialog*>()) {
        if (dialog->isVisible())
            dialog->reject();
    }
}

void EditorPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    keepOrDropDraft();
}

void EditorPage::keepTypedWork() {
    keepOrDropDraft();
}

void EditorPage::keepOrDropDraft() {
    if (_draftFinal || _loading || _saving || !_registry.contains(databaseProvider))
        return;
    const DraftPlace where = draftPlace();
    if (where.place.isEmpty())
        return;
    AppDatabase* store = _registry.read(databaseProvider);
    // The user's Discard holds for what it was given to, however the editor goes afterwards.
    const bool discarded = _discarded && *_discarded == draftValues();
    if (!_leaving && !discarded && !_notFound && hasUnsavedChanges() && !keepsChangesItself()) {
        _draftKeptAt = where.place;
        spawn(EditorDrafts::keep(store, where.place, draftNow(where)),
              objectName() + QStringLiteral(".keepDraft"));
    } else if (!_draftKeptAt.isEmpty()) {
        spawn(EditorDrafts::drop(store, std::exchange(_draftKeptAt, QString())),
              objectName() + QStringLiteral(".dropDraft"));
    }
}

EditorFields::Values EditorPage::draftBase() const {
    return _fields.isEmpty() ? _draftBase : _fields.filledValues();
}

EditorDrafts::Draft EditorPage::draftNow(const DraftPlace& where) const {
    EditorDrafts::Draft draft;
    const EditorFields::Values now = draftValues();
    const EditorFields::Values base = draftBase();
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const QString before = base.value(it.key());
        if (it.value() == before)
            continue;
        draft.changed.insert(it.key(), it.value());
        // A change restored over a record changed elsewhere too was made from what the draft
        // said, not from what the form was filled with since.
        const auto restored = _draftFrom.constFind(it.key());
        if (restored == _draftFrom.cend())
            draft.from.insert(it.key(), before);
        else if (*restored)
            draft.from.insert(it.key(), **restored);
    }
    if (where.recordId) {
        draft.kind = _syncType;
        draft.recordId = *where.recordId;
        draft.title = base.value(QStringLiteral("title"), base.value(QStringLiteral("name")));
        draft.form = now;
        draft.newPattern = where.newPattern;
        draft.workspaceId = where.workspaceId;
    }
    return draft;
}

QCoro::Task<> EditorPage::offerDraft() {
    const DraftPlace where = draftPlace();
    if (where.place.isEmpty() || _loadFailed || !_registry.contains(databaseProvider))
        co_return;
    QPointer<EditorPage> self(this);
    std::optional<EditorDrafts::Draft> draft;
    try {
        QCoro::Task<std::optional<EditorDrafts::Draft>> reading =
            EditorDrafts::find(_registry.read(databaseProvider), where.place);
        draft = co_await std::move(reading);
    } catch (const std::exception& e) {
        if (self)
            EditorSupport::logReadFailure(activityLog(), objectName(), e);
        co_return;
    }
    if (!self || !draft)
        co_return;
    if (_notFound) {
        spawn(settleDraftOfGoneRecord(std::move(*draft), where), objectName() + QStringLiteral(".goneDraft"));
        co_return;
    }
    // Kept until the user saves or leaves this editor.
    _draftKeptAt = where.place;
    // What the user began typing meanwhile wins.
    if (_loading || _saving || hasUnsavedChanges())
        co_return;
    if (_syncedId && !_fields.isEmpty()) {
        // The draft goes over the record as stored now, should the form have been filled from a
        // copy read before a pull changed it.
        QCoro::Task<std::optional<EditorFields::Values>> reading = readStoredValues();
        const std::optional<EditorFields::Values> stored = co_await std::move(reading);
        if (!self || _loading || _saving || hasUnsavedChanges())
            co_return;
        applyRefill(stored);
    }
    restoreDraft(*draft);
}

void EditorPage::restoreDraft(const EditorDrafts::Draft& draft) {
    // The form holds the record as it is now, unchanged.
    const EditorFields::Values now = draftBase();
    const bool stored = _syncedId.has_value();
    EditorFields::Values shown;
    QStringList clashes;
    for (auto it = draft.changed.cbegin(); it != draft.changed.cend(); ++it) {
        const QString current = now.value(it.key());
        if (it.value() == current)
            continue;
        shown.insert(it.key(), it.value());
        const auto before = draft.from.constFind(it.key());
        // Changed only by the user, or a new record: nothing else to weigh it against.
        if (!stored || (before != draft.from.cend() && *before == current))
            continue;
        // Changed elsewhere too, or not known (a draft kept before the drafts said what a change
        // was made from): told as a change made on two devices is.
        clashes << it.key();
        _draftFrom.insert(it.key(),
                          before != draft.from.cend() ? std::optional<QString>(*before) : std::nullopt);
    }
    // Nothing the record does not hold already: nothing is left undecided.
    if (shown.isEmpty())
        return;
    showDraft(shown);
    tellSyncOfChanges();
    QString told = t().draftRestored();
    if (clashes.isEmpty()) {
        SnackBar::show(this, told);
        return;
    }
    if (_syncCopies) {
        spawn(keepBothVersions(told), objectName() + QStringLiteral(".keepBoth"));
        return;
    }
    for (const QString& name : std::as_const(clashes))
        told += QLatin1Char('\n') +
                t().syncFormKeepsYourValue(SyncStatusText::fieldName(name),
                                           SyncStatusText::fieldValue(name, now.value(name)),
                                           SyncStatusText::fieldValue(name, shown.value(name)));
    SnackBar::show(this, told);
}

QCoro::Task<> EditorPage::keepBothVersions(QString told) {
    QPointer<EditorPage> self(this);
    std::optional<SyncRecordName> copy;
    if (_syncedId) {
        QCoro::Task<std::optional<SyncRecordName>> keeping =
            _registry.read(syncServiceProvider)->keepCopyForEditor(_syncType, *_syncedId);
        copy = co_await std::move(keeping);
    }
    if (!self)
        co_return;
    if (copy)
        told += QLatin1Char('\n') + t().syncKeptBothVersions(SyncStatusText::titles({*copy}));
    SnackBar::show(this, told);
}

QCoro::Task<> EditorPage::settleDraftOfGoneRecord(EditorDrafts::Draft draft, DraftPlace where) {
    QPointer<EditorPage> self(this);
    AppDatabase* store = _registry.read(databaseProvider);
    QList<EditorDrafts::Moved> moved;
    try {
        // A draft kept before the drafts named their record: this editor knows it.
        if (draft.recordId.isEmpty() && where.recordId) {
            draft.kind = _syncType;
            draft.recordId = *where.recordId;
            draft.title =
                draft.changed.value(QStringLiteral("title"), draft.changed.value(QStringLiteral("name")));
            draft.form = draft.changed;
            draft.newPattern = where.newPattern;
            draft.workspaceId = where.workspaceId;
            QCoro::Task<> naming = EditorDrafts::keep(store, where.place, draft);
            co_await std::move(naming);
        }
        QCoro::Task<QList<EditorDrafts::Moved>> settling = EditorDrafts::settleGone(store, where.place);
        moved = co_await std::move(settling);
    } catch (const std::exception& e) {
        if (self)
            EditorSupport::logReadFailure(activityLog(), objectName(), e);
        co_return;
    }
    if (!self || moved.isEmpty())
        co_return;
    const EditorDrafts::Moved& gone = moved.constFirst();
    const QString told = t().draftOfDeletedRecord(SyncStatusText::names({{_syncModel, gone.title}}));
    // Said where the record was looked for, and kept there with the way to the new one.
    _notFoundText->setText(_notFoundText->text() + QLatin1Char('\n') + told);
    if (!gone.to.startsWith(QLatin1Char('/')))
        co_return;
    auto* open = new QPushButton(t().openAction(), _notFoundView);
    open->setObjectName(QStringLiteral("openKeptDraft"));
    open->setAccessibleDescription(told);
    auto* column = static_cast<QVBoxLayout*>(_notFoundView->layout());
    column->insertWidget(column->indexOf(_notFoundBack), open, 0, Qt::AlignCenter);
    setTabOrder(open, _notFoundBack);
    connect(open, &QPushButton::clicked, this, [this, to = gone.to] {
        RootNavigator* navigator = NavigatorSteps::nearest(this);
        navigateBack();
        if (navigator)
            navigator->push(to);
    });
    if (_notFoundBack->hasFocus())
        open->setFocus(Qt::OtherFocusReason);
}

EditorPage::DraftPlace EditorPage::draftPlaceOf(RouteId add, RouteId edit, const QString& workspaceId,
                                                const std::optional<QString>& recordId) {
    return {recordId ? routeLocation(edit, {workspaceId, *recordId}) : routeLocation(add, {workspaceId}),
            recordId, routeDef(add).pattern, workspaceId};
}

void EditorPage::showDraft(const EditorFields::Values& draft) {
    _fields.show(draft);
}

bool EditorPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched == window() && isVisible() && !_closeAgreed &&
        !mayLeaveUnasked()) {
        // The question is left open and this close refused: the window closes again once the
        // user agreed to discard.
        event->ignore();
        spawn(closeWindowOnceAgreed(), objectName() + QStringLiteral(".close"));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> EditorPage::closeWindowOnceAgreed() {
    QPointer<EditorPage> self(this);
    const bool agreed = co_await mayLeave();
    if (!self || !agreed)
        co_return;
    // From the event loop: an answer given at once comes while the refused close is still under
    // way, and the toolkit drops a close asked for then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            _closeAgreed = true;
            window()->close();
            _closeAgreed = false;
        },
        Qt::QueuedConnection);
}

void EditorPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The floating save button keeps to the bottom end of its area.
    if (_floatingSave)
        showSaveState();
}

UserActivityLogger* EditorPage::activityLog() const {
    return _registry.read(activityLoggerProvider);
}

void EditorPage::showLoaded(const std::function<QWidget*()>& buildForm) {
    _loading = false;
    if (_notFound) {
        showNotFound();
    } else {
        QWidget* form = buildForm();
        keepSnapshot();
        _fields.keep();
        keepDraftBase();
        tellSyncOfChanges();
        showView(form);
    }
    finishLoading();
    if (isVisible())
        focusFirstField();
}

void EditorPage::focusFirstField() {
    QWidget* field = _firstField;
    if (!field || _loading || _notFound)
        return;
    const QWidget* focused = window()->focusWidget();
    const bool typing = focused && isAncestorOf(focused) &&
                        (qobject_cast<const QLineEdit*>(focused) || qobject_cast<const QTextEdit*>(focused) ||
                         qobject_cast<const QPlainTextEdit*>(focused));
    if (!typing)
        field->setFocus(Qt::OtherFocusReason);
}

void EditorPage::addBackButton(QWidget* area, int inset) {
    auto* back = new RoundBackButton(area);
    back->pinToStart(inset, 12);
    useAsBackButton(back);
}

QPushButton* EditorPage::addFloatingSaveButton(QWidget* area, const std::function<void()>& save) {
    _floatingSave = EditorSupport::floatingSaveButton(area);
    bindSaveShortcut(_floatingSave);
    connect(_floatingSave, &QPushButton::clicked, this, save);
    return _floatingSave;
}

void EditorPage::updateTitleBar() {
    if (PageTitle* title = PageTitle::of(this))
        title->refresh();
}

void EditorPage::finishLoading() {
    _loading = false;
    // The form's scrolling areas are Tab stops (they scroll with the keys): a screen reader names
    // them by the page.
    for (QScrollArea* area : findChildren<QScrollArea*>()) {
        if ((area->focusPolicy() & Qt::TabFocus) && area->accessibleName().isEmpty())
            area->setAccessibleName(pageTitle());
    }
    updateTitleBar();
    Q_EMIT loaded();
}

void EditorPage::beginSave() {
    _saving = true;
    showSaveState();
}

void EditorPage::saveSucceeded() {
    _saving = false;
    _draftFrom.clear();
    showSaveState();
    markSaved();
    tellSyncOfChanges();
    leaveSyncedRecord(true);
    Q_EMIT saved();
    navigateBack();
}

void EditorPage::reportSaveFailure(const std::exception& error) {
    const std::function<QString(const QString&)> generic = [](const QString&) { return t().errorGeneric(); };
    EditorSupport::reportSaveFailure(this, activityLog(), objectName(),
                                     _saveFailure.logPrefix.isEmpty()
                                         ? objectName() + QStringLiteral(" save failed: ")
                                         : _saveFailure.logPrefix,
                                     error, _saveFailure.message ? _saveFailure.message : generic);
}

void EditorPage::saveFailed(const std::exception& error) {
    reportSaveFailure(error);
    _saving = false;
    showSaveState();
}

std::optional<QString> EditorPage::titleToSave(const QString& title, const QString& workspaceId,
                                               const QString& rule) {
    if (!canSave() || (!rule.isEmpty() && !EditorSupport::titleRulePasses(_registry, this, rule)))
        return std::nullopt;
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (workspaceId.isEmpty()) {
        EditorSupport::showMessage(this, t().noWorkspaceSelected());
        return std::nullopt;
    }
    return trimmed;
}
