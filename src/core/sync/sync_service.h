#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"
#include "core/sync/sync_state.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>

// How one requested sync cycle ended, so that a screen that started it can tell the user what
// really happened instead of assuming success.
struct SyncOutcome {
    enum class Kind { Done, SkippedSyncOff, SkippedSignedOut, SkippedAlreadyRunning, Failed };
    Kind kind = Kind::Done;
    // The reason of a failure.
    QString message;

    friend bool operator==(const SyncOutcome&, const SyncOutcome&) = default;
};

// What the holders and screens ask of the sync engine.
class SyncService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Runs one cycle unless sync is off or nobody is signed in. A call made while a cycle runs
    // has one more cycle follow it as soon as it ends (one, however many calls), so that what
    // was saved meanwhile goes too, and completes with that cycle's outcome (the running one's,
    // when none can follow). Never throws.
    virtual QCoro::Task<SyncOutcome> syncNow() = 0;
    // Queues the delete of a record on the server, with the server version this device last saw
    // of it, and returns; never throws: the caller deletes its local row and starts a cycle. The
    // cycle sends the delete once a pull has shown that the server still holds that version (a
    // newer one holds an edit the delete never saw: the record comes back and the user is told).
    // A delete the server did not confirm stays queued and is retried, and the pull does not
    // bring that record back meanwhile.
    virtual QCoro::Task<> deleteFromServer(QString model, QString serverId) = 0;

    // True from a sign-in until the first cycle after it has ended. The workspace list makes no
    // default workspace meanwhile: the engine makes one when that cycle leaves the store without
    // any workspace, so a second device does not add a second "Personal".
    virtual bool defaultWorkspaceDeferred() const { return false; }
    // The next cycle compares everything the server has with what this device holds as synced,
    // and sends again what the server no longer has (before a sign-out, for example).
    virtual void checkServerNextCycle() {}
    // Server deletes of the signed-in user that the server has not confirmed yet; signing out
    // drops them.
    virtual int queuedServerDeletes() const { return 0; }
    // Whether the delete of that record waits for a cycle that reaches the server.
    virtual bool serverDeleteQueued(const QString& /*model*/, const QString& /*serverId*/) const {
        return false;
    }

    // A note or page open in an editor with changes not saved yet ("notes" or "pages" and the
    // local id): a pull treats it as changed here, so that another device's version becomes a
    // copy instead of replacing the one under the editor.
    void setUnsavedInEditor(const QString& typeKey, const QString& localId, bool unsaved) {
        const QString key = typeKey + QLatin1Char('/') + localId;
        if (unsaved)
            _unsavedInEditor.insert(key);
        else
            _unsavedInEditor.remove(key);
    }
    const QSet<QString>& unsavedInEditor() const { return _unsavedInEditor; }
    // The editor open on that record went away; `saved` when its typed text was saved. Left
    // without a save, a copy of another device's version that a pull made only to keep that text
    // (the record took the same version) is dropped, unless it changed since.
    virtual void editorLeft(const QString& /*typeKey*/, const QString& /*localId*/, bool /*saved*/) {}
    // An editor of a record of a kind kept twice on a conflict is about to show typed text begun
    // on an older version of it (a draft), where the record changed since: the record as stored
    // now is kept beside it as a copy, as a pull keeps another device's version, and dropped as
    // such a copy is when the editor is left without a save. The copy's name; none when none was
    // made.
    virtual QCoro::Task<std::optional<SyncRecordName>> keepCopyForEditor(QString /*typeKey*/,
                                                                         QString /*localId*/) {
        co_return std::nullopt;
    }

    // The user has read the `count` oldest of SyncState::unreadClashes: they are forgotten.
    virtual void markClashesRead(qsizetype /*count*/) {}

    // Published after every change; nothing shows it, but tests and diagnostics read it.
    const SyncState& syncState() const { return _syncState; }

Q_SIGNALS:
    void syncStateChanged();

protected:
    void publishSyncState(SyncState next) {
        if (next == _syncState)
            return;
        _syncState = std::move(next);
        Q_EMIT syncStateChanged();
    }

private:
    SyncState _syncState;
    QSet<QString> _unsavedInEditor;
};

// Sync on or off for this run of the application (every start begins with sync on).
using SyncEnabledHolder = StateHolder<bool>;
extern const Provider<SyncEnabledHolder> syncEnabledProvider;

// The one sync engine (a SyncManager), made by this provider's own factory and created at
// start-up; holders keep the pointer, so it is never replaced. Tests put a fake in its place.
extern const Provider<SyncService> syncServiceProvider;
// The same holder under the engine's own name.
extern const Provider<SyncService>& syncManagerProvider;
