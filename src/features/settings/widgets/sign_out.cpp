#include "features/settings/widgets/sign_out.h"

#include "core/router/route_table.h"
#include "core/router/ui/root_navigator.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/await_within.h"
#include "core/utils/delay_scale.h"
#include "core/utils/spawn.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/settings_ui.h"

#include <QLocale>
#include <QStringList>
#include <exception>

namespace {
bool g_running = false;

// Clears the running mark however the sign-out ends.
struct RunningMark {
    RunningMark() { g_running = true; }
    ~RunningMark() { g_running = false; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;
};

// `records` is -1 when the store could not tell.
QCoro::Task<bool> askToDiscardUnsynced(QWidget* parent, int records, int deletes) {
    const Translations& texts = t();
    // A record that never reached the server is lost; a delete that never reached it is not
    // made, so what it deleted (or the member it removed) is still there at the next sign-in.
    QStringList parts;
    if (records != 0)
        parts << (records > 0 ? texts.logoutUnsyncedCount(records) : texts.logoutUnsyncedMessage());
    if (deletes > 0)
        parts << texts.logoutQueuedDeletes(deletes);
    const QString message = parts.join(QStringLiteral("\n\n"));
    const QuestionDialog question =
        makeQuestion(parent, QStringLiteral("discardUnsyncedDialog"), texts.logoutUnsyncedTitle(), message);
    // Named, not temporaries: GCC 12 mishandles aggregate temporaries around co_await.
    const DialogChoice cancel{texts.cancel(), QStringLiteral("keepSignedIn")};
    const DialogChoice confirm{texts.logout(), QStringLiteral("discardAndSignOut"),
                               QStringLiteral("color: #e53935; font-weight: 600;")};
    co_return co_await askYesNo(question.dialog, question.column, cancel, confirm);
}
} // namespace

bool signOutRunning() {
    return g_running;
}

QCoro::Task<bool> signOut(Registry& registry, QPointer<QWidget> asker) {
    if (g_running)
        co_return false;
    const RunningMark mark;
    // An editor shown with unsaved changes is asked first: keeping them keeps the user signed in.
    if (RootNavigator* navigator = navigatorKey().currentNavigator()) {
        const bool agreed = co_await navigator->mayLeavePages();
        if (!agreed)
            co_return false;
    }
    AuthNotifier* auth = registry.read(authProvider);
    // The outcome does not matter here: what counts is whether anything is still unsent. The
    // cycle also compares everything the server has with this device, so that records the
    // server lost count as unsent (and go to it again) instead of being trusted as synced.
    SyncService* sync = registry.read(syncServiceProvider);
    sync->checkServerNextCycle();
    // A server that does not answer must not hold the button for the length of a request's time
    // limit. Past the wait the cycle goes on by itself: what it has not sent yet counts as unsent
    // below, and a sign-out cuts it off (the engine drops the work of a session that ended).
    QCoro::Task<SyncOutcome> cycle = sync->syncNow();
    const std::optional<SyncOutcome> outcome = co_await awaitWithin(
        std::move(cycle), DelayScale::seconds(kServerWaitSeconds), QStringLiteral("signOut.sync"));
    if (!outcome)
        qInfo("Sign-out: the server did not answer in time; the sync goes on meanwhile");
    else if (outcome->kind == SyncOutcome::Kind::Failed)
        qInfo("Sign-out: the sync before it failed: %s", qUtf8Printable(outcome->message));
    // When the store cannot tell, the user decides as if changes were left.
    int unsynced = -1;
    try {
        unsynced = co_await auth->countUnsyncedRecords();
    } catch (const std::exception& e) {
        qWarning("Sign-out: could not check for unsent changes: %s", e.what());
    }
    // Deletes the server has not confirmed are dropped at sign-out too: the record (or member)
    // would come back on the next sign-in.
    const int deletes = sync->queuedServerDeletes();
    if (unsynced != 0 || deletes > 0) {
        // Without a view to ask over, nothing is discarded.
        if (!asker)
            co_return false;
        const bool discard = co_await askToDiscardUnsynced(asker, unsynced, deletes);
        if (!discard)
            co_return false;
    }
    // The signed-out state is published at once; the rest of the sign-out finishes on its own.
    spawn(auth->logout(), QStringLiteral("AuthNotifier.logout"));
    // A new router starts on the sign-in page alone; this covers a router not yet replaced.
    if (RootNavigator* current = navigatorKey().currentNavigator())
        current->go(RoutePaths::login, RootNavigator::Leave::Now);
    co_return true;
}
