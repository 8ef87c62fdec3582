#pragma once

#include "core/router/route_table.h"
#include "core/router/ui/leave_guard.h"
#include "core/services/editor_drafts.h"
#include "core/sync/sync_state.h"
#include "shared/widgets/editor_fields.h"
#include "shared/widgets/editor_support.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>
#include <qcorotask.h>

class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedLayout;
class Registry;
class UserActivityLogger;

// The frame the record editors share: a busy indicator while the record is read, a view saying
// the record was not found or could not be read (with a way back), the question before leaving
// with unsaved changes, the title bar text once the record is read (again whenever the editor
// comes back into view), the back button that Escape presses, Ctrl+S, and the steps of a save.
class EditorPage : public QWidget, public LeaveGuard {
    Q_OBJECT

public:
    ~EditorPage() override;

    // Asks whether to leave with unsaved changes; true leaves (EditorSupport::confirmDiscard, or
    // what a test answers in its place).
    using DiscardQuestion = std::function<QCoro::Task<bool>(QWidget* page)>;
    void setDiscardConfirmation(DiscardQuestion confirm) { _confirmDiscard = std::move(confirm); }
    // Runs instead of the back step (tests, and hosts without a router).
    void setBackStep(std::function<void()> back) { _back = std::move(back); }

    // The back button: leaves, after asking when something changed (the question left open,
    // the call returning at once). An editor that can keep its changes by itself (an automatic
    // save) does that here first.
    virtual void requestBack();
    // By default, whether the inputs differ from what they were filled with (fields(), when the
    // editor names its inputs there), else from the text kept at the load and at the last save.
    virtual bool hasUnsavedChanges() const;
    // Whether the editor may go while it is shown (its window closes, the user moves to another
    // place): yes at once when mayLeaveUnasked(), else once the user agreed to discard the
    // changes. Asked while one of its dialogs is open (its question, a picker), no at once (see
    // LeaveGuard).
    QCoro::Task<bool> mayLeave() final;
    // What is typed is kept as a draft (see draftPlace()), for good: whatever comes after, the
    // editor goes without asking.
    void leaveUnasked() override;

    bool isLoading() const { return _loading; }
    bool isSaving() const { return _saving; }
    // The session may be about to end (the session manager asks for the work in hand): what is
    // typed is kept as a draft at once, offered when the editor is opened again; the editor
    // stays as it is.
    void keepTypedWork();

    // The record exists nowhere (a record that could not be read is not "not found").
    bool isNotFound() const { return _notFound && !_loadFailed; }
    // The stored record could not be read: the editor says so and offers the way back only.
    bool loadFailed() const { return _loadFailed; }

Q_SIGNALS:
    void loaded();
    void saved();

protected:
    // What a failed save says by default (see reportSaveFailure): the log line starts with
    // `logPrefix`, and the message is `message` of the failure's text.
    struct SaveFailureWords {
        QString logPrefix;
        std::function<QString(const QString&)> message;
    };

    // Starts on the busy indicator; `notFound` is what the not-found view says. Every editor
    // edits records of one synced kind, which the sync calls `syncedKind` ("calendar_timings"):
    // the frame follows the sync for the record it opened (see setSyncedRecord()).
    EditorPage(Registry& registry, const QString& name, const QString& syncedKind, const QString& notFound,
               QWidget* parent, SaveFailureWords saveFailure = {});

    // What the busy indicator says below its ring while the record is read (nothing by default).
    void setLoadingText(const QString& text);
    // The title bar text; an empty one leaves the title bar alone.
    virtual QString pageTitle() const { return {}; }
    // Runs once, after the first frame (validation rules register here).
    virtual void firstFrameShown() {}
    // Shows whether a save runs (button label, inputs enabled).
    virtual void showSaveState() = 0;
    // A save went through: what is on screen is now the unchanged state.
    virtual void markSaved();
    // The editor's inputs in one text, for editors that tell a change by comparing it with the
    // text kept at the load and at the last save.
    virtual QString snapshot() const { return {}; }
    void keepSnapshot() { _keptSnapshot = snapshot(); }
    bool snapshotChanged() const { return !_loading && !_notFound && snapshot() != _keptSnapshot; }
    // The editor's inputs one by one, with what each was filled with (kept at the load and at
    // every save).
    EditorFields& fields() { return _fields; }
    const EditorFields& fields() const { return _fields; }

    // The local id of the record once known (none: a new record, nothing to follow). From then on
    // the frame follows the sync for it: whenever the record's table changes under the form (a
    // pull, another screen) the record is read again (storedValues()) and fills the inputs the
    // user left alone, so that the form shows what another device changed and a save of the whole
    // form writes back only what the user changed. For a kind whose records changed on two devices
    // are kept twice, the sync engine is told while the form holds unsaved changes: a pull then
    // keeps the other device's version beside the record as a copy, and the user is told its
    // name. The other kinds merge field by field: where the user changed a field the other device
    // changed too, the user's value stays, and the user is told which value it replaces.
    void setSyncedRecord(std::optional<QString> localId);
    // Tells the sync engine whether the form holds unsaved changes (kinds with copies): by
    // hasUnsavedChanges(), or as the editor says; editors call it whenever an input changes.
    void tellSyncOfChanges();
    void tellSyncOfChanges(bool unsaved);
    // The record as stored now by the names of fields(), shown as the form shows them; none when
    // it is gone.
    virtual QCoro::Task<std::optional<EditorFields::Values>> storedValues() { co_return std::nullopt; }
    // A save failed: logs and shows it in the editor's words, by default those given at
    // construction (EditorSupport::reportSaveFailure).
    virtual void reportSaveFailure(const std::exception& error);

    // Where the editor's draft is kept: what the user left undecided when it went without a save
    // or a discard (the session ended, the server signed the user out, a page came over it).
    struct DraftPlace {
        // The location that opens this editor for this record (or a new one), so that a draft can
        // be opened again; another text unique to it where no location opens it; empty keeps none.
        QString place;
        // The record edited (none: a new one).
        std::optional<QString> recordId;
        // Where the editor of a new record of the kind opens, for a draft whose record is gone: a
        // route pattern whose workspace parameter is `workspaceId`, or a place of its own.
        QString newPattern;
        QString workspaceId;
    };
    // The draft holds the inputs the user changed, with what they held before (see
    // EditorDrafts::Draft). An editor opened where a draft is kept puts those changes over the
    // record as it is now and says so: an input changed elsewhere meanwhile and not by the user
    // stays as it is now; one changed there too follows the kind's rule for a change made on two
    // devices, told as a pull tells it (the user's value stays in the form, or, for the kinds
    // kept twice, the record as it is now is kept beside it as a copy).
    virtual DraftPlace draftPlace() const { return {}; }
    // The place of the editor routed by `add` (a new record of workspace `workspaceId`) or by
    // `edit` (the record `recordId` of it).
    static DraftPlace draftPlaceOf(RouteId add, RouteId edit, const QString& workspaceId,
                                   const std::optional<QString>& recordId);
    // The inputs by name as the form shows them, and how the form shows some of them again: by
    // default the inputs of fields().
    virtual EditorFields::Values draftValues() const { return _fields.values(); }
    virtual void showDraft(const EditorFields::Values& draft);
    // What draftValues() were when the form last held no change of the user's: what fields() were
    // filled with, or, for an editor naming no inputs there, what it kept with keepDraftBase().
    EditorFields::Values draftBase() const;
    // For an editor naming no inputs in fields(): the form holds no change of the user's now (it
    // was just filled with the record, or saved).
    void keepDraftBase() { _draftBase = draftValues(); }
    // An editor that saves its changes by itself when it goes (a stored note) keeps no draft.
    virtual bool keepsChangesItself() const { return false; }

    void showEvent(QShowEvent* event) override;
    // Gone from view without a word of the user's (another page over it, a forced move): what is
    // typed is kept as a draft; left by the user, or saved, its draft goes.
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Holds back the close of the editor's window until mayLeave() says yes.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Whether the editor goes without a question: no unsaved changes, or it is leaving by its own
    // back step or saving, or the program ends (leaveUnasked). An editor that keeps its changes
    // by itself says yes too.
    virtual bool mayLeaveUnasked() const;

    // Where the editor's failures are logged (under the editor's name).
    UserActivityLogger* activityLog() const;

    // Reads the record the editor opens into `record`: the loaded one of `id`, else the stored one
    // (see EditorSupport::findRecord); one that exists nowhere leaves the editor not found. A new
    // record (no id) reads nothing. False when the editor went away during the read.
    template <typename Model, typename Read>
    QCoro::Task<bool> readRecord(std::optional<Model>& record, std::optional<QString> id, QList<Model> loaded,
                                 Read read) {
        QPointer<EditorPage> self(this);
        _loading = true;
        if (!id)
            co_return true;
        std::optional<Model> found = co_await EditorSupport::findRecord(
            std::move(loaded), *id, std::move(read), objectName(), activityLog());
        if (!self)
            co_return false;
        record = std::move(found);
        _notFound = !record;
        co_return true;
    }
    // Ends the load: the not-found view, or the form that `buildForm` makes and fills with the
    // record, whose inputs are then the unchanged state.
    void showLoaded(const std::function<QWidget*()>& buildForm);

    // Asks whether to leave with unsaved changes; true leaves. One dialog at a time: while the
    // editor shows one (its question, a picker), false at once. False too when the editor went
    // meanwhile (nothing of it is read then).
    QCoro::Task<bool> confirmsDiscard();
    // Whether a modal dialog of the editor's is open (its question, a picker).
    bool showsDialog() const;
    // Leaves: the back step when one is set, else back to the page below.
    void navigateBack();
    void showView(QWidget* view);
    void showNotFound();
    // The not-found view with its own words (the editor's kind of record).
    void showNotFound(const QString& message);
    // The record could not be read: the not-found view with `message`, never a new record.
    void showLoadFailed(const QString& message);
    QPushButton* notFoundBackButton() const { return _notFoundBack; }
    // Makes `button` the editor's back button: it asks before leaving with unsaved changes, and
    // Escape presses it.
    void useAsBackButton(QAbstractButton* button);
    // Ctrl+S presses `save` from anywhere on the editor, its text fields included, while the
    // button is shown and enabled (as the mouse could).
    void bindSaveShortcut(QAbstractButton* save);
    // The round back button, pinned over the top corner of `area` where reading starts.
    void addBackButton(QWidget* area, int inset = 16);
    // The save button floating at the bottom end of `area` (see EditorSupport::updateSaveButton,
    // which places it from showSaveState(), also when the editor is resized): it runs `save`, and
    // Ctrl+S presses it.
    QPushButton* addFloatingSaveButton(QWidget* area, const std::function<void()>& save);
    // The title bar text, once the page is on screen and the record is read.
    void updateTitleBar();
    // The end of the load: the title bar follows the record, and loaded() is emitted.
    void finishLoading();
    // The input that takes the focus when the form is shown and after the first frame, unless
    // one of the editor's text inputs has it already (the navigator gives a page it shows the
    // focus as a whole: Tab would start at Back, and typing would go nowhere). Without one the
    // focus stays with the editor.
    void setFirstField(QWidget* field) { _firstField = field; }
    void focusFirstField();

    // Whether a save may start: the record is read and known, and no save runs. Not while the
    // form is being refilled from what the store holds now (a pull just wrote the record): the
    // save button is pressed again once the form shows it, so that the save writes no older value.
    bool canSave() const;
    void beginSave();
    // Leaves the editor after a save.
    void saveSucceeded();
    // Reports the failure and lets the user try again.
    void saveFailed(const std::exception& error);
    // The trimmed title a save may store. None while no save may start (see canSave()), when the
    // title breaks the editor's validation `rule` (when one is named) or is empty; none, with a
    // message, when no workspace is selected.
    std::optional<QString> titleToSave(const QString& title, const QString& workspaceId,
                                       const QString& rule = QString());
    // A whole save: `write` (a coroutine) stores the record, then the editor leaves, or it reports
    // the failure and lets the user try again. Name the lambda before awaiting this: GCC 12
    // destroys a temporary inside a co_await expression twice.
    template <typename Write> QCoro::Task<> runSave(Write write) {
        QPointer<EditorPage> self(this);
        beginSave();
        try {
            co_await write();
        } catch (const std::exception& e) {
            if (self)
                saveFailed(e);
            co_return;
        }
        if (self)
            saveSucceeded();
    }

    Registry& _registry;
    bool _loading = true;
    bool _saving = false;
    bool _notFound = false;

private:
    QCoro::Task<> backAfterAsking();
    QCoro::Task<> closeWindowOnceAgreed();
    void followSync(const QString& typeKey);
    // Starts refilling the form from the stored record, in the turn the change is known (once a
    // load or a save running then is over). A save asked for meanwhile waits for the refill of
    // what a pull wrote (`pulled`).
    void refill(bool pulled);
    QCoro::Task<> refillAfterPull(bool counted);
    // The record as stored now (storedValues()); none when it is gone, or could not be read (which
    // is logged).
    QCoro::Task<std::optional<EditorFields::Values>> readStoredValues();
    void applyRefill(const std::optional<EditorFields::Values>& stored);
    // The editor goes without its record's typed text saved (or with it saved): the sync engine
    // forgets, or drops, the copies kept for it.
    void leaveSyncedRecord(bool saved);
    // After a sync cycle: when it kept another device's version of this record as a copy, a snack
    // bar names the copies of that model, once per cycle.
    void tellAboutCopy();
    // At a hide, and at the session's end: keeps what is typed as the draft, or drops a draft the
    // user has since saved or discarded.
    void keepOrDropDraft();
    // The draft of what the form holds now.
    EditorDrafts::Draft draftNow(const DraftPlace& where) const;
    // Once the form is loaded: a draft kept for this place fills it.
    QCoro::Task<> offerDraft();
    // The draft's changes over the form filled with the record as it is now.
    void restoreDraft(const EditorDrafts::Draft& draft);
    // The record of a draft is gone: the draft becomes the draft of a new record, told once.
    QCoro::Task<> settleDraftOfGoneRecord(EditorDrafts::Draft draft, DraftPlace where);
    // A restored change clashes with the record as it is now, of a kind kept twice: the record as
    // it is now is kept beside it as a copy, and `told` says so.
    QCoro::Task<> keepBothVersions(QString told);

    QStackedLayout* _stack;
    QWidget* _notFoundView;
    QLabel* _notFoundText;
    QPushButton* _notFoundBack;
    QPushButton* _floatingSave = nullptr;
    bool _shown = false;
    bool _loadFailed = false;
    // Set by navigateBack(), and by an agreed discard until the move it answered is over: the
    // user already chose to leave.
    bool _leaving = false;
    // The program ends: the editor goes without asking (leaveUnasked).
    bool _unasked = false;
    // The user agreed to discard: the window's close that follows asks nothing.
    bool _closeAgreed = false;
    QString _keptSnapshot;
    EditorFields _fields;
    QString _syncType;
    QString _syncModel;
    bool _syncCopies = false;
    std::optional<QString> _syncedId;
    // Whether the sync engine was told that the form holds unsaved changes (now, and ever).
    bool _toldUnsaved = false;
    bool _everToldUnsaved = false;
    QList<SyncRecordName> _toldCopies;
    // Refills started and not ended; a save asked for meanwhile runs after them.
    int _refillsPending = 0;
    mutable bool _saveAfterRefill = false;
    // A change came during a load or a save: the form is filled again once they are over.
    bool _refillAfterBusy = false;
    QPointer<QAbstractButton> _saveButton;
    DiscardQuestion _confirmDiscard;
    std::function<void()> _back;
    SaveFailureWords _saveFailure;
    QPointer<QWidget> _firstField;
    // Where the draft kept for this editor is (see draftPlace()); empty while none is.
    QString _draftKeptAt;
    // The program's end kept the draft (leaveUnasked): nothing changes it any more.
    bool _draftFinal = false;
    // See keepDraftBase().
    EditorFields::Values _draftBase;
    // What the form held when the user last agreed to discard it: while it still holds that, no
    // draft keeps it, whatever ends the editor afterwards (the window's close that asked, the
    // program's end).
    std::optional<EditorFields::Values> _discarded;
    // Inputs a restored draft changed whose record had changed elsewhere too: what the draft said
    // they held before the user's change (none: not known), kept for the next draft of them.
    QHash<QString, std::optional<QString>> _draftFrom;
};
