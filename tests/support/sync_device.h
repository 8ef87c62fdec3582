#pragma once

#include "core/database/app_database.h"
#include "core/managers/api_manager.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/registry.h"
#include "core/sync/sync_manager.h"
#include "support/fake_secret_protector.h"
#include "support/fake_server.h"
#include "support/memory_activity_log_store.h"

#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <memory>
#include <optional>

// Readable comparisons of the engine's values in test failures.
namespace QTest {
template <> inline char* toString(const SyncPhase& phase) {
    return qstrdup(qPrintable(::phaseText(phase)));
}
template <> inline char* toString(const SyncOutcome::Kind& kind) {
    static const char* const names[] = {"Done", "SkippedSyncOff", "SkippedSignedOut", "SkippedAlreadyRunning",
                                        "Failed"};
    return qstrdup(names[int(kind)]);
}
template <> inline char* toString(const SyncOutcome& outcome) {
    QScopedArrayPointer<char> kind(toString(outcome.kind));
    return qstrdup(qPrintable(QString::fromLatin1(kind.data()) + QStringLiteral(": ") + outcome.message));
}
template <> inline char* toString(const SyncState& state) {
    return qstrdup(
        qPrintable(::phaseText(state.phase) + QStringLiteral(" ") + state.errorMessage.value_or(QString()) +
                   QStringLiteral(" ") +
                   (state.lastSyncedAtLocal ? state.lastSyncedAtLocal->toString(Qt::ISODate) : QString())));
}
} // namespace QTest

// One simulated device: its own store file, server client, activity log and sync engine, talking
// to a FakeServer that other devices may share. Signing in publishes the signed-in state the
// engine listens to, as the account holder would after emptying the store.
class SyncDevice {
public:
    // `config` replaces the server's client configuration; one that cannot be used leaves the
    // client unready, as the app is with a broken configuration file.
    explicit SyncDevice(FakeServer& server, std::optional<QJsonObject> config = std::nullopt);
    ~SyncDevice();

    // Signs in to the server, empties the store and publishes the signed-in state; the engine's
    // own first cycle (and the default workspace after it) has finished when this returns.
    void signIn(const QString& username, const QString& password);
    // Lets the session expire and signs in again as the same user, keeping the store as the
    // account holder does (only the sync cursor is forgotten); the first cycle has finished when
    // this returns.
    void signInAgain(const QString& username, const QString& password);
    // Closes the application and starts it again on the same files (store, tokens, queued
    // deletes), still signed in; with `syncAtStart` off the start's own cycle finds sync switched
    // off (as on a start without a network), and sync is on again when this returns.
    void reopen(bool syncAtStart = false);
    // The application ends abruptly, in the middle of whatever it was doing (a cycle waiting for
    // the server never goes on), and starts again on the same files, still signed in; the start's
    // own cycle has finished when this returns.
    void crashAndStart();
    // After the registry this device's store and engine were lent to took them down (the program
    // closed): starts again on the same files, still signed in, the start's own cycle finding
    // sync switched off.
    void startAgainAfterLoan();
    // Signed in with "Remember me": the tokens wait on disk for the next start.
    void keepTokensForNextStart();
    // Publishes the signed-out state and forgets the tokens (the store is left as it is).
    void signOut();
    // Forgets the tokens and publishes the state of a session the server ended (refresh refused).
    void expireSession();
    // Runs one cycle and waits for it.
    SyncOutcome sync();
    // Runs a statement on the store / reads one number from it.
    void exec(const QString& sql, const QList<SqlValue>& args = {});
    qint64 scalar(const QString& sql, const QList<SqlValue>& args = {});
    // Waits until no cycle runs and nothing of a sign-in is left to do.
    void settle();
    // Puts this device's store and sync engine in the registry's place, as the application's
    // screens have them. The registry owns both from then on, and must go before the device.
    void lendTo(Registry& registry);

    AppDatabase& db() { return *_db; }
    SyncManager& engine() { return *_engine; }
    ApiManager& api() { return *_api; }
    // The texts of every failure the engine logged so far.
    QStringList errors();
    QString storePath() const;

    FakeServer& server;
    StateHolder<AuthState> auth;
    SyncEnabledHolder enabled{true};
    // What the fake converter was given; it answers "<html>" + the Delta text.
    QStringList converted;
    // When set, the converter fails for every note.
    bool converterFails = false;
    // How long the converter takes for each note, as a long rich text does.
    std::atomic<int> converterDelayMs{0};
    // How many notes the converter was given so far.
    qsizetype convertedCount();
    // Whether the periodic cycles keep running after a sign-in; off, so that every cycle a test
    // sees is one it started.
    bool periodic = false;

private:
    void build();
    void open();
    void startAgain(bool syncAtStart);

    QTemporaryDir _dir;
    std::optional<QJsonObject> _config;
    std::shared_ptr<FakeSecretProtector> _protector = std::make_shared<FakeSecretProtector>();
    std::shared_ptr<MemoryActivityLogStore> _logStore = std::make_shared<MemoryActivityLogStore>();
    UserActivityLogger _logger;
    std::unique_ptr<AppDatabase> _db;
    std::unique_ptr<ApiManager> _api;
    std::unique_ptr<SyncManager> _engine;
    bool _lent = false;
};

// Two cycles run so that `late`'s push, made without seeing `early`'s, lands on the server right
// after `early`'s and before `early` pulls, and how each ended.
struct RacedCycles {
    SyncOutcome early;
    SyncOutcome late;
};
RacedCycles pushRightAfter(SyncDevice& early, SyncDevice& late);

// A server with one user, and one home of that user, signed in.
inline void oneHomeSignedIn(std::unique_ptr<FakeServer>& server, std::unique_ptr<SyncDevice>& device,
                            const QString& user, const QString& password) {
    server = std::make_unique<FakeServer>();
    server->addUser(user, user + QStringLiteral("@example.test"), password);
    device = std::make_unique<SyncDevice>(*server);
    device->signIn(user, password);
}

// A server with one user, and two homes of that user, both signed in.
inline void twoHomesOnOneAccount(std::unique_ptr<FakeServer>& server, std::unique_ptr<SyncDevice>& a,
                                 std::unique_ptr<SyncDevice>& b, const QString& user,
                                 const QString& password) {
    server = std::make_unique<FakeServer>();
    server->addUser(user, user + QStringLiteral("@example.test"), password);
    a = std::make_unique<SyncDevice>(*server);
    b = std::make_unique<SyncDevice>(*server);
    a->signIn(user, password);
    b->signIn(user, password);
}
