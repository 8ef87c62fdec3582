/*
 * Drives an AuthNotifier through sign-in, second factor, sign-up, restore and sign-out against a
 * fake server, and checks the published state together with what happens to the token file, the
 * local store and the activity log. The fixture holds server, API client, store and logger as
 * separate parts, so a test can break one and watch the rest. Tasks are driven to their end with
 * run(); effects that may arrive later are awaited with the QTRY macros. A restart of the fixture
 * stands for a new program start: the client side is rebuilt, while the server, the store's
 * counters and the files carry over.
 */
#include "core/managers/user_activity_logger.h"
#include "core/persistence/preferences.h"
#include "core/services/device_service.h"
#include "core/session/auth_provider.h"
#include "core/session/store_owner.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "support/auth_fixture.h"
#include "support/disk_faults.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>

using TestSupport::run;

namespace {
// Every message the application logs while the handler is installed.
QStringList g_logLines;
// Qt takes a plain function as message handler, so it cannot hold a list of its own and writes to
// the global one.
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& text) {
    g_logLines << text;
}
} // namespace

// Tests that sign in build a fixture of their own, so no account state passes from one to the
// next. A slot whose name ends in _data supplies the rows for the slot of the same name without
// that ending.
class AuthProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Other tests compare statuses through toString(), so that a failed comparison prints a name;
    // this pins the form of that text, type name included.
    void statusTexts() {
        QCOMPARE(toString(AuthStatus::authenticated), QStringLiteral("AuthStatus.authenticated"));
        QCOMPARE(toString(AuthStatus::initial), QStringLiteral("AuthStatus.initial"));
    }

    void signInWithIdentifier_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("email");
        // Signed in by name, the account shows the address the server returned.
        QTest::newRow("user name") << "alice"
                                   << "alice"
                                   << "alice@example.test";
        QTest::newRow("e-mail") << "alice@example.test"
                                << "alice"
                                << "alice@example.test";
    }
    // Signs in with the remember flag set, checks the state and each side effect, then restarts
    // and expects the same account back from what was saved.
    void signInWithIdentifier() {
        QFETCH(QString, identifier);
        QFETCH(QString, username);
        QFETCH(QString, email);
        AuthFixture f;
        QSignalSpy spy(f.auth.get(), &HolderBase::changed);
        run(f.auth->login(identifier, ApiFixture::kPassword, true));
        QCOMPARE(toString(f.state().status), toString(AuthStatus::authenticated));
        QCOMPARE(f.state().username, std::optional<QString>(username));
        QCOMPARE(f.state().email, email.isEmpty() ? std::nullopt : std::optional<QString>(email));
        QCOMPARE(f.state().userId, std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(f.state().accounts, QList<UserAccount>{UserAccount{username}});
        QVERIFY(!f.state().nonce && !f.state().errorMessage && !f.state().isBanned);
        // A fresh fixture has no owner record. A store of unknown owner with nothing unsent is
        // emptied without a question, hence the one clear.
        QCOMPARE(f.store->clears, 1);
        QCOMPARE(f.store->cursorResets, 1);
        QVERIFY(spy.count() >= 2); // loading, then the rest
        // One sign-in registers the device once and asks for the suspension status once.
        QCOMPARE(f.server.count(QStringLiteral("POST"), QStringLiteral("devices/")), 1);
        QCOMPARE(f.server.count(QStringLiteral("GET"), QStringLiteral("auth/status/")), 1);
        QCOMPARE(f.metadataOf(QStringLiteral("login_success")).value(QStringLiteral("rememberMe")),
                 QJsonValue(true));
        QCOMPARE(f.logger.currentUser(), std::optional<QString>(QStringLiteral("1")));

        // After a restart the same name is shown.
        f.restart();
        QCOMPARE(toString(f.state().status), toString(AuthStatus::authenticated));
        QCOMPARE(f.state().username, std::optional<QString>(username));
        QCOMPARE(f.state().email, email.isEmpty() ? std::nullopt : std::optional<QString>(email));
        QCOMPARE(f.state().userId, std::optional<QString>(QStringLiteral("1")));
        // The list of accounts is not part of what a restore brings back, unlike the name, the
        // address and the id.
        QCOMPARE(f.state().accounts, QList<UserAccount>());
        // Still the one clear of the sign-in: a restore does not empty the store.
        QCOMPARE(f.store->clears, 1);
    }

    // Two ways to fail: the server refuses the credentials, then it cannot be reached. Each has a
    // message of its own.
    void failedSignIn() {
        AuthFixture f;
        run(f.auth->login(QStringLiteral("alice"), QStringLiteral("wrong"), true));
        QCOMPARE(toString(f.state().status), toString(AuthStatus::error));
        QCOMPARE(f.state().errorMessage, std::optional<QString>(QStringLiteral(
                                             "No active account found with the given credentials")));
        QCOMPARE(f.metadataOf(QStringLiteral("login_failed")).value(QStringLiteral("identifier")).toString(),
                 QStringLiteral("alice"));
        // The store is handed over only to a user the server has accepted, so a wrong password
        // leaves it alone.
        QCOMPARE(f.store->clears, 0);

        // The password is right this time, so the failure can come only from the broken
        // connection.
        f.server.closeConnection(QStringLiteral("POST"), QStringLiteral("auth/login/"));
        run(f.auth->login(QStringLiteral("alice"), ApiFixture::kPassword, true));
        QCOMPARE(f.state().errorMessage, std::optional<QString>(QStringLiteral("Cannot connect to server.")));
    }

    // Three sign-ins after the first follow the store from alice to alice, then to bob, then to
    // bob again; only the change of user may empty it.
    void storeIsKeptForTheSameUserOnly() {
        AuthFixture f;
        run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
        QCOMPARE(f.store->clears, 1);
        // Set after the first sign-in, so it stands for work alice did while signed in.
        f.store->unsynced = true;
        // The saved sign-in is refused at the next start, the user signs in again.
        f.server.expireAccessTokens();
        // Both kinds of token have to go: with only the access token expired, the client would
        // refresh it and the restore would succeed.
        f.server.revokeRefreshTokens();
        f.restart();
        QCOMPARE(toString(f.state().status), toString(AuthStatus::initial));
        run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
        QCOMPARE(f.store->clears, 1);
        QVERIFY(f.store->unsynced);
        // One reset for the first sign-in, one for the refused restore and one for the second
        // sign-in. The cursor starts over even when the store's content is kept.
        QCOMPARE(f.store->cursorResets, 3);
        // Someone else empties it, once the user agreed to lose alice's unsent changes.
        QList<AuthNotifier::ForeignChanges> asked;
        // Without a handler that agrees to the loss, bob's sign-in would be stopped, because the
        // store still holds unsent changes of another account.
        f.auth->setChangesQuestion(
            [&asked](AuthNotifier::ForeignChanges whose) -> QCoro::Task<AuthNotifier::HandOver> {
                asked << whose;
                co_return AuthNotifier::HandOver::Discard;
            });
        run(f.auth->login(QStringLiteral("bob"), QStringLiteral("bob-Pa55!"), true));
        QCOMPARE(asked, QList<AuthNotifier::ForeignChanges>{AuthNotifier::ForeignChanges::OtherAccount});
        // One clear from alice's first sign-in and one from the change to bob.
        QCOMPARE(f.store->clears, 2);
        QCOMPARE(f.state().userId, std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(f.state().accounts.size(), 2);
        // The restart emptied the list, alice's second sign-in and bob's first made it two;
        // signing in once more must not list bob twice.
        run(f.auth->login(QStringLiteral("bob"), QStringLiteral("bob-Pa55!"), true));
        QCOMPARE(f.state().accounts.size(), 2);
    }

    // The server ends the session: its refresh token is refused once, and the user is signed out
    // with the reason instead of a request loop of refreshes. The unsent work stays for the same
    // user, and signing in again clears the message.
    void anExpiredSessionSignsOutOnceWithTheReason() {
        AuthFixture f;
        run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
        QCOMPARE(toString(f.state().status), toString(AuthStatus::authenticated));
        f.store->unsynced = true;
        f.server.expireAccessTokens();
        f.server.revokeRefreshTokens();
        // Empties the request log, so that the refresh count below covers only what follows.
        f.server.clearLog();
        // Several requests meet the expired token at once, and more follow.
        auto first = f.api->get(QStringLiteral("devices/"));
        // Started before the first request is awaited, so both can meet the same expired token and
        // have to share one refresh.
        auto second = f.api->get(QStringLiteral("notifications/"));
        QCOMPARE(run(std::move(first)).statusCode, 401);
        QCOMPARE(run(std::move(second)).statusCode, 401);
        // By now the refresh has been refused. These requests must get their 401 without trying it
        // again.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(run(f.api->get(QStringLiteral("devices/"))).statusCode, 401);
        // Seven requests got a 401, two at once and five after them, yet only one refresh was
        // sent.
        QCOMPARE(f.server.count(QStringLiteral("POST"), QStringLiteral("auth/token/refresh/")), 1);
        QCOMPARE(toString(f.state().status), toString(AuthStatus::error));
        QCOMPARE(f.state().errorMessage,
                 std::optional<QString>(QStringLiteral("Your session has expired. Please sign in again.")));
        QVERIFY(!f.state().username && !f.state().userId);
        QVERIFY(!f.api->hasAccessToken() && !f.api->hasRefreshToken());
        QVERIFY(!QFile::exists(f.tokenFile()));
        QVERIFY(f.actions().contains(QStringLiteral("session_expired")));
        // Only the first sign-in's clear counts: an expired session drops the tokens and the
        // account, not the local data.
        QCOMPARE(f.store->clears, 1);
        QVERIFY(f.store->unsynced);
        // The user signs in again: the message goes and the unsent work is still there.
        run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
        QCOMPARE(toString(f.state().status), toString(AuthStatus::authenticated));
        QVERIFY(!f.state().errorMessage);
        // The owner record outlived the expiry, so the user is recognised as the same one and the
        // count stays at one.
        QCOMPARE(f.store->clears, 1);
        QVERIFY(f.store->unsynced);
    }

    // The password step yields only a nonce; the tokens come with the code. The steps are tried
    // out of order first, then with a wrong code, then with the right one.
    void twoFactorSignIn() {
        AuthFixture f;
        f.server.user(ApiFixture::kUser)->twoFactor = true;
        run(f.auth->verify2FA(QStringLiteral("123456")));
        // With no nonce there is nothing to verify, so the code is dropped before it reaches the
        // server.
        QCOMPARE(f.server.requests().size(), 0);

        run(f.auth->login(ApiFixture::kEmail, ApiFixture::kPassword, true));
        // A status of initial together with a nonce means that the password was accepted and the
        // code is still awaited. No token exists yet, in memory or on disk.
        QCOMPARE(toString(f.state().status), toString(AuthStatus::initial));
        QVERIFY(f.state().nonce);
        QVERIFY(!f.api->hasAccessToken());
        QVERIFY(!QFile::exists(f.tokenFile()));
        QVERIFY(f.actions().contains(QStringLiteral("login_2fa_required")));

        run(f.auth->verify2FA(QStringLiteral("000000")));
        QCOMPARE(toString(f.state().status), toString(AuthStatus::error));
        QCOMPARE(f.state().errorMessage, std::optional<QString>(QStringLiteral("Invalid or expired code.")));
        // The nonce outlives a wrong code, so the user can try another without entering the
        // password again.
        QVERIFY(f.state().nonce);
        QVERIFY(f.actions().contains(QStringLiteral("2fa_verify_failed")));

        run(f.auth->verify2FA(QStringLiteral("123456")));
        QCOMPARE(toString(f.state().status), toString(AuthStatus::authenticated));
        QVERIFY(!f.state().nonce);
        QCOMPARE(f.state().username, std::optional<QString>(QStringLiteral("alice")));
        // The address comes from the state completed in the second step, although verify2FA() is
        // given nothing but the code.
        QCOMPARE(f.state().email, std::optional<QString>(ApiFixture::kEmail));
        QCOMPARE(f.state().userId, std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(
            f.metadataOf(QStringLiteral("2fa_verify_success")).value(QStringLiteral("userId")).toString(),
            QStringLiteral("1"));
        // The remember flag was passed to login(), not to verify2FA(). The restart finds the
        // account only if that choice was carried over to the second step.
        f.restart();
        QCOMPARE(f.state().username, std::optional<QString>(QStringLiteral("alice")));
    }

    void suspension_data() {
        QTest::addColumn<QString>("until");
        QTest::addColumn<bool>("readable");
        QTest::newRow("date") << "2030-01-01T00:00:00Z" << true;
        // A date that cannot be read leaves the end unknown, but must not lift the suspension
        // itself.
        QTest::newRow("not a date") << "soon" << false;
    }
    // A suspended user is still signed in: the status stays authenticated and the suspension is
    // told in separate fields.
    void suspension() {
        QFETCH(QString, until);
        QFETCH(bool, readable);
        AuthFixture f;
        // Points at the fake server's own record of the account, so a change made through it is
        // what the next status request answers with, also after the restart.
        FakeServer::User* u = f.server.user(ApiFixture::kUser);
        u->banned = true;
        u->banReason = QStringLiteral("spam");
        u->bannedUntil = until;
        run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
        QCOMPARE(toString(f.state().status), toString(AuthStatus::authenticated));
        QVERIFY(f.state().isBanned);
        QCOMPARE(f.state().banReason, std::optional<QString>(QStringLiteral("spam")));
        QCOMPARE(f.state().banUntil.has_value(), readable);
        if (readable)
            QCOMPARE(*f.state().banUntil, QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC));
        // Lifted by the next start.
        u->banned = false;
        f.restart();
        QVERIFY(!f.state().isBanned);
        // Only the banned flag was taken back; the account's reason and date are still set on the
        // server. Neither may linger in the state.
        QVERIFY(!f.state().banReason && !f.state().banUntil);
    }

    // The views wait for the restore's decision before they build the sign-in page: the end is
    // announced once, after the state it decided is published, whichever way it went.
    void restoreAnnouncesItsEnd_data() {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("nothing saved") << "none" << false;
        QTest::newRow("refused") << "refused" << false;
        // A server that cannot be reached has refused nothing, so the saved sign-in counts.
        QTest::newRow("offline") << "offline" << true;
        QTest::newRow("confirmed") << "confirmed" << true;
    }
    void restoreAnnouncesItsEnd() {
        QFETCH(QString, saved);
        QFETCH(bool, signedIn);
        AuthFixture f;
        if (saved != QLatin1String("none"))
            run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
        // Spoils the saved sign-in only after it was made: refused by dead tokens, offline by a
        // cut connection. The confirmed row changes nothing, and for the first row nothing was
        // saved at all.
        if (saved == QLatin1String("refused")) {
            f.server.expireAccessTokens();
            f.server.revokeRefreshTokens();
        } else if (saved == QLatin1String("offline")) {
            f.server.closeConnection(QStringLiteral("*"), QStringLiteral("auth/verify/"));
        }
        // A new start, as restart() makes one, with the restore started the way the provider does.
        f.api->finishWorkInFlight();
        // The notifier goes first, then the device service, then the old client: the notifier
        // holds plain pointers to both, so it must not outlive them.
        f.auth.reset();
        f.devices.reset();
        f.api = f.makeApi();
        // The logger outlives the restart and would otherwise keep the pointer to the client just
        // replaced.
        f.logger.setApi(f.api.get());
        f.build();
        QVERIFY(!f.auth->restoring());
        int ends = 0;
        bool signedInAtEnd = false;
        // Connected before the restore is started, so the end cannot be missed. The state is read
        // inside the slot, which shows that it was already published when the signal came.
        connect(f.auth.get(), &AuthNotifier::restoreEnded, this, [&] {
            ++ends;
            signedInAtEnd = f.state().status == AuthStatus::authenticated;
        });
        f.auth->restoreLater();
        // The restore is pending as soon as restoreLater() returns, so a view that asks right away
        // knows that it has to wait.
        QVERIFY(f.auth->restoring());
        QTRY_VERIFY(!f.auth->restoring());
        // Counted rather than only noticed, since a second announcement would be an error too.
        QCOMPARE(ends, 1);
        QCOMPARE(signedInAtEnd, signedIn);
        QCOMPARE(f.state().status == AuthStatus::authenticated, signedIn);
    }

    void restoreWithoutRememberSendsNothing() {
        AuthFixture f;
        run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, false));
        // The sign-in's own requests are taken out, so that the count below shows what the restart
        // sent.
        f.server.clearLog();
        f.restart();
        QCOMPARE(f.state(), AuthState());
        QCOMPARE(f.server.requests().size(), 0);
    }

    // A refused restore removes the tokens and the account but leaves the local data, so that the
    // same user can come back to it.
    void refusedRestoreDropsTheSignIn() {
        AuthFixture f;
        run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
        f.server.expireAccessTokens();
        f.server.revokeRefreshTokens();
        const int clears = f.store->clears;
        f.restart();
        QCOMPARE(f.state(), AuthState());
        QVERIFY(!f.api->hasAccessToken());
        QVERIFY(!QFile::exists(f.tokenFile()));
        // One reset came with the sign-in, the second with the refused restore. It may come after
        // the restart has returned, so it is awaited.
        QTRY_COMPARE(f.store->cursorResets, 2);
        QCOMPARE(f.store->clears, clears);
        // The log names the reason, which tells a refused token from a server that did not answer;
        // the offline restore writes no such entry.
        QCOMPARE(f.metadataOf(QStringLiteral("init_failed")).value(QStringLiteral("reason")).toString(),
                 QStringLiteral("token_invalid"));
    }

    // A registration that breaks down is logged as an error; the sign-in and the suspension
    // check go on as if it had worked.
    void failedDeviceRegistrationIsLoggedAndSignInGoesOn() {
        // The first sign-in works normally and is the baseline: what the second one adds is what
        // the test is about.
        AuthFixture f;
        run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
        // The server says the id is taken; the new id cannot be saved.
        f.server.answer(QStringLiteral("POST"), QStringLiteral("devices/"), 400,
                        QByteArray(R"({"device_id": ["device with this device id already exists."]})"));
        // Set only now, so that the first sign-in still had a disk it could write to.
        f.kv->failWrites = true;
        run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
        QCOMPARE(toString(f.state().status), toString(AuthStatus::authenticated));
        QVERIFY(!f.state().errorMessage);
        // One check for each sign-in: the second went on to it although its registration had
        // failed.
        QCOMPARE(f.server.count(QStringLiteral("GET"), QStringLiteral("auth/status/")), 2);
        // The entry may be written after login() has ended, so it is awaited. It carries the cause
        // of the failed write, not the server's refusal.
        QTRY_COMPARE(f.metadataOf(QStringLiteral("error")).value(QStringLiteral("error")).toString(),
                     QStringLiteral("Device registration failed: No space left on device"));
    }

    // An id the disk cannot keep is said once a run, however often the sign-in meets it.
    void anIdThatCannotBeKeptIsSaidOnce() {
        AuthFixture f;
        // Created before the first sign-in, because the signal is sent only once in a run.
        QSignalSpy told(f.auth.get(), &AuthNotifier::deviceIdNotKept);
        // With the saved values gone, the device needs a new id, and saving that id is what fails.
        f.kv->values.clear();
        f.kv->failWrites = true;
        run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
        QTRY_COMPARE(told.size(), 1);
        QCOMPARE(told.at(0).at(0).toString(), t().deviceIdNotSaved(t().syncReasonStoreFull()));
        run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
        // Each of the two sign-ins logs its error, but the user is told only the first time.
        QTRY_COMPARE(f.actions().count(QStringLiteral("error")), 2);
        QCOMPARE(told.size(), 1);
        // An id that could not be saved is not sent to the server either: it would be lost by the
        // next start.
        QCOMPARE(f.server.count(QStringLiteral("POST"), QStringLiteral("devices/")), 0);
    }

    // Verification, device registration and suspension check are all cut off. The restore has to
    // live on what is saved, and keeps the tokens for when the server is back.
    void offlineRestoreKeepsTheSignIn() {
        AuthFixture f;
        run(f.auth->login(ApiFixture::kEmail, ApiFixture::kPassword, true));
        f.server.closeConnection(QStringLiteral("*"), QStringLiteral("auth/verify/"));
        f.server.closeConnection(QStringLiteral("*"), QStringLiteral("devices/"));
        f.server.closeConnection(QStringLiteral("*"), QStringLiteral("auth/status/"));
        f.restart();
        QCOMPARE(toString(f.state().status), toString(AuthStatus::authenticated));
        QCOMPARE(f.state().username, std::optional<QString>(QStringLiteral("alice")));
        QCOMPARE(f.state().userId, std::optional<QString>(QStringLiteral("1")));
        QVERIFY(f.api->hasAccessToken());
        QVERIFY(QFile::exists(f.tokenFile()));
        // This action belongs to a refused sign-in; losing the connection must not be logged as
        // one.
        QVERIFY(!f.actions().contains(QStringLiteral("init_failed")));
    }

    // A new account is signed in at once, without a second request by the user. The same name is
    // then tried again to see the refusal.
    void signUp() {
        AuthFixture f;
        run(f.auth->signup(QStringLiteral("carol@example.test"), QStringLiteral("carol"),
                           QStringLiteral("carol-Pa55!")));
        QCOMPARE(toString(f.state().status), toString(AuthStatus::authenticated));
        QCOMPARE(f.state().username, std::optional<QString>(QStringLiteral("carol")));
        QCOMPARE(f.state().email, std::optional<QString>(QStringLiteral("carol@example.test")));
        // The fixture's server already has alice as 1 and bob as 2, so the next account gets 3.
        QCOMPARE(f.state().userId, std::optional<QString>(QStringLiteral("3")));
        QCOMPARE(f.state().accounts, QList<UserAccount>{UserAccount{QStringLiteral("carol")}});
        // Not remembered: nothing on disk, nothing restored.
        QVERIFY(!QFile::exists(f.tokenFile()));
        QVERIFY(f.actions().contains(QStringLiteral("signup_success")));

        run(f.auth->signup(QStringLiteral("carol@example.test"), QStringLiteral("carol"),
                           QStringLiteral("x")));
        QCOMPARE(toString(f.state().status), toString(AuthStatus::error));
        // Only a part of the text is checked, enough to show that the refusal is about the name
        // being taken.
        QVERIFY(f.state().errorMessage->contains(QStringLiteral("already exists")));
        QCOMPARE(f.metadataOf(QStringLiteral("signup_failed")).value(QStringLiteral("username")).toString(),
                 QStringLiteral("carol"));
    }

    // Asking for a reset signs nobody in: on success the state returns to initial without a
    // message, and only a failure leaves the error status.
    void passwordReset() {
        AuthFixture f;
        run(f.auth->forgotPassword(QStringLiteral("alice@example.test")));
        QCOMPARE(toString(f.state().status), toString(AuthStatus::initial));
        QVERIFY(!f.state().errorMessage);
        // The body is not JSON and gives no reason, so the general message has to be shown.
        f.server.answer(QStringLiteral("POST"), QStringLiteral("auth/password/reset/"), 500, QByteArray("x"));
        run(f.auth->forgotPassword(QStringLiteral("alice@example.test")));
        QCOMPARE(toString(f.state().status), toString(AuthStatus::error));
        QCOMPARE(f.state().errorMessage,
                 std::optional<QString>(QStringLiteral("Unable to process request.")));
        QVERIFY(f.actions().contains(QStringLiteral("forgot_password_success")));
        QVERIFY(f.actions().contains(QStringLiteral("forgot_password_failed")));
    }

    void signOut() {
        AuthFixture f;
        run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
        f.store->unsynced = true;
        QVERIFY(run(f.auth->hasUnsyncedChanges()));
        // The task is kept instead of awaited. A coroutine of this kind runs at once up to its
        // first wait, so the checks below see what logout() does before it gives up control.
        auto pending = f.auth->logout();
        // At once: start state, no tokens, no token file.
        QCOMPARE(f.state(), AuthState());
        QVERIFY(!f.api->hasAccessToken());
        QVERIFY(!QFile::exists(f.tokenFile()));
        // A task can be moved but not copied, hence the move into run().
        run(std::move(pending));
        // One clear from the sign-in and one from the sign-out, which also discards the changes
        // marked unsent above.
        QTRY_COMPARE(f.store->clears, 2);
        QCOMPARE(f.metadataOf(QStringLiteral("logout")).value(QStringLiteral("username")).toString(),
                 QStringLiteral("alice"));
        QVERIFY(!f.logger.currentUser());
        // The next user takes over the store the sign-out emptied: nobody owns it any more.
        run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
        QCOMPARE(f.store->clears, 2);
        // Taking over a store without an owner drops the untouched default workspace instead of
        // emptying everything.
        QCOMPARE(f.store->defaultDrops, 1);

        // reset() returns to the start state as well, but leaves an action of its own in the log.
        f.auth->reset();
        QCOMPARE(f.state(), AuthState());
        QVERIFY(f.actions().contains(QStringLiteral("reset")));
    }

    // Who owned the store decides what a sign-in does with its unsent changes: a store nobody
    // owned is adopted; another account's changes go only when the user says so; an owner record
    // that is missing or unreadable is unknown, never nobody.
    void signInHandsTheStoreOverByItsOwner_data() {
        QTest::addColumn<QByteArray>("record"); // the owner file's content; "-" = no file
        QTest::addColumn<bool>("unsynced");
        QTest::addColumn<int>("answer");    // -1 = no question installed
        QTest::addColumn<QString>("asked"); // "", "other", "unknown"
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("clears");
        QTest::addColumn<int>("defaultDrops");
        // The answers are stored as numbers so that they fit one column with -1, which means that
        // no question is installed.
        const int discard = int(AuthNotifier::HandOver::Discard);
        const int keep = int(AuthNotifier::HandOver::Keep);
        const int cancel = int(AuthNotifier::HandOver::Cancel);
        QTest::newRow("nobody owned it: adopted")
            << QByteArray(R"({"value":""})") << true << -1 << "" << true << 0 << 1;
        // Alice signs in with id 1, so this record names her and the store is left exactly as it
        // is.
        QTest::newRow("same user keeps it")
            << QByteArray(R"({"value":"1"})") << true << -1 << "" << true << 0 << 0;
        // Id 99 is not alice, but with nothing unsent there is nothing to ask about: the store is
        // emptied straight away.
        QTest::newRow("other user, all synced")
            << QByteArray(R"({"value":"99"})") << false << -1 << "" << true << 1 << 0;
        QTest::newRow("other user, discard")
            << QByteArray(R"({"value":"99"})") << true << discard << "other" << true << 1 << 0;
        // Keeping would hand one account's unsent work to another, so for a known other owner this
        // answer stops the sign-in just as Cancel does.
        QTest::newRow("other user, keep is not offered")
            << QByteArray(R"({"value":"99"})") << true << keep << "other" << false << 0 << 0;
        QTest::newRow("other user, cancel")
            << QByteArray(R"({"value":"99"})") << true << cancel << "other" << false << 0 << 0;
        // With no way to ask, the sign-in is stopped rather than the changes lost.
        QTest::newRow("other user, nobody to ask")
            << QByteArray(R"({"value":"99"})") << true << -1 << "" << false << 0 << 0;
        // With an unknown owner the work may well be this user's own, so Keep is accepted and the
        // store is adopted.
        QTest::newRow("missing record, keep")
            << QByteArray("-") << true << keep << "unknown" << true << 0 << 1;
        QTest::newRow("missing record, discard")
            << QByteArray("-") << true << discard << "unknown" << true << 1 << 0;
        QTest::newRow("empty record file, cancel")
            << QByteArray() << true << cancel << "unknown" << false << 0 << 0;
        // Cut off in the middle of the JSON, as after an interrupted write: treated like a missing
        // record.
        QTest::newRow("unreadable record, keep")
            << QByteArray("{\"val") << true << keep << "unknown" << true << 0 << 1;
        // Nothing unsent means no question here either, and the store is emptied because its
        // content may be someone else's.
        QTest::newRow("missing record, all synced") << QByteArray("-") << false << -1 << "" << true << 1 << 0;
    }

    // Writes the owner record, sets the unsent changes and the answer, then signs alice in. Each
    // row gives the questions expected, the two counters and whether the sign-in went through.
    void signInHandsTheStoreOverByItsOwner() {
        QFETCH(QByteArray, record);
        QFETCH(bool, unsynced);
        QFETCH(int, answer);
        QFETCH(QString, asked);
        QFETCH(bool, signedIn);
        QFETCH(int, clears);
        QFETCH(int, defaultDrops);
        AuthFixture f;
        const QString recordPath =
            QDir(f.home.documents()).filePath(QStringLiteral(".tolvane/store_owner_id"));
        if (record != "-") {
            QFile file(recordPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(record);
        }
        // Set before the sign-in, which reads it to decide whether a question is needed at all.
        f.store->unsynced = unsynced;
        QStringList questions;
        if (answer >= 0) {
            f.auth->setChangesQuestion(
                [&questions,
                 answer](AuthNotifier::ForeignChanges whose) -> QCoro::Task<AuthNotifier::HandOver> {
                    questions << (whose == AuthNotifier::ForeignChanges::OtherAccount
                                      ? QStringLiteral("other")
                                      : QStringLiteral("unknown"));
                    co_return AuthNotifier::HandOver(answer);
                });
        }
        run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
        // Compares the whole list, so a question asked twice fails as well as one that is missing.
        QCOMPARE(questions, asked.isEmpty() ? QStringList() : QStringList{asked});
        QCOMPARE(f.store->clears, clears);
        QCOMPARE(f.store->defaultDrops, defaultDrops);
        if (signedIn) {
            QCOMPARE(toString(f.state().status), toString(AuthStatus::authenticated));
            // Whatever the record said before, a completed sign-in leaves the store owned by
            // alice.
            QCOMPARE(run(StoreOwnerRecord::load()), StoreOwner::user(QStringLiteral("1")));
        } else {
            // Stopped: signed out, no saved sign-in, the old owner still recorded.
            QCOMPARE(toString(f.state().status), toString(AuthStatus::initial));
            QVERIFY(!f.api->hasAccessToken());
            QVERIFY(!QFile::exists(f.tokenFile()));
            QVERIFY(f.store->unsynced);
            QFile file(recordPath);
            if (record == "-") {
                // A stopped sign-in must not create the record: a missing one means that the owner
                // is unknown, and the next attempt has to ask again.
                QVERIFY(!file.exists());
            } else {
                QVERIFY(file.open(QIODevice::ReadOnly));
                // Compared byte for byte, so even a record that cannot be read is left untouched.
                QCOMPARE(file.readAll(), record);
            }
        }
    }

    // A store this process created belongs to nobody, whatever an older record says; its local
    // work goes to the first account that signs in.
    void aNewStoreIsAdoptedByTheFirstSignIn() {
        AuthFixture f;
        // This record alone would make the store another account's. With unsent changes and no
        // question installed, the sign-in would then be stopped.
        QVERIFY(run(Preferences::save(StoreOwnerRecord::kKey, QStringLiteral("99"))));
        f.store->createdNew = true;
        f.store->unsynced = true;
        // The notifier is built again once the flags are set, so it meets the store as a new one
        // from its start.
        f.build();
        run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
        QCOMPARE(toString(f.state().status), toString(AuthStatus::authenticated));
        QCOMPARE(f.store->clears, 0);
        QCOMPARE(f.store->defaultDrops, 1);
        QVERIFY(f.store->unsynced);
    }

    // The real store: notes written offline survive the first sign-in and wait to be pushed;
    // the "Personal" workspace the store made by itself goes, one the user changed stays.
    void firstSignInKeepsOfflineWork() {
        // Here the real adapter takes the place of the fixture's counting store, so the rows
        // themselves are checked instead of the counters.
        AuthFixture f;
        TestStore db; // its home is the current one from here on
        NotesCompanion offline;
        offline.id = QStringLiteral("n1");
        offline.workspaceId = QStringLiteral("ws1");
        offline.title = QStringLiteral("Offline");
        offline.content = QStringLiteral("written before signing in");
        offline.deltaJson = QStringLiteral("[]");
        offline.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000);
        run(db->insertRow(offline));
        // Replaces the fixture's notifier but keeps its client, device service and logger, so the
        // sign-in still runs against the fake server.
        f.auth = std::make_unique<AuthNotifier>(f.api.get(), f.devices.get(),
                                                std::make_shared<DatabaseAccountStore>(&db.db()), &f.logger);
        run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
        QCOMPARE(toString(f.state().status), toString(AuthStatus::authenticated));
        const std::optional<Note> note = run(db->getById<Note>(QStringLiteral("n1")));
        QVERIFY(note.has_value());
        // The flag was not set when the note was written above, so it comes from the store and has
        // to survive the adoption.
        QVERIFY(note->needsPush);
        // The note names a workspace for which no row was made, so the store's own default was the
        // only one, and it is gone.
        QVERIFY(run(db->getWorkspaces()).isEmpty());
        QCOMPARE(run(StoreOwnerRecord::load()), StoreOwner::user(QStringLiteral("1")));
    }

    // The default workspace counts as the user's work only once it differs from what the store
    // made.
    void untouchedDefaultWorkspaceIsNotAnUnsentChange() {
        TestStore db;
        DatabaseAccountStore accounts(&db.db());
        QVERIFY(run(accounts.createdNewFile()));
        QCOMPARE(run(accounts.hasUnsyncedChanges()), false);
        // The statement changes nothing but the name, which has to be enough to make the workspace
        // an unsent change.
        run(db->customStatement(QStringLiteral("UPDATE workspaces SET name = 'Home'")));
        QCOMPARE(run(accounts.hasUnsyncedChanges()), true);
        run(accounts.dropUntouchedDefaultWorkspace());
        // The call removes only an untouched workspace; the renamed one is left.
        QCOMPARE(run(db->getWorkspaces()).size(), 1);
    }

    // A sign-out whose token file cannot be removed still sticks across a restart.
    void signOutSticksAcrossARestart() {
        AuthFixture f;
        run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
        {
            // Deleting a file needs write access to its folder, so this makes the removal fail.
            // The block ends before the restart, which then finds the folder writable again.
            const ReadOnlyFolder readOnly(QFileInfo(f.tokenFile()).absolutePath());
            run(f.auth->logout());
            // Shows that the fault took effect; otherwise the rest would test an ordinary
            // sign-out.
            QVERIFY(QFile::exists(f.tokenFile()));
        }
        f.restart();
        // The token file is still there, yet the restore must neither sign in from it nor ask the
        // server about it.
        QCOMPARE(f.state(), AuthState());
        QVERIFY(!f.api->hasAccessToken());
        QCOMPARE(f.server.count(QStringLiteral("GET"), QStringLiteral("auth/verify/")),
                 1); // the sign-in's own
    }

    // A store file that cannot be used ends the sign-in with a message naming the file, instead
    // of leaving it spinning; the file is kept as it was.
    void anUnusableStoreEndsTheSignInWithItsPath() {
        AuthFixture f;
        TestStore db; // its home is the current one from here on
        // Opening a file for writing does not create its folder, so that is made first.
        QDir().mkpath(QFileInfo(db.filePath()).absolutePath());
        const QByteArray garbage(4096, 'g');
        {
            QFile file(db.filePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        f.auth = std::make_unique<AuthNotifier>(f.api.get(), f.devices.get(),
                                                std::make_shared<DatabaseAccountStore>(&db.db()), &f.logger);
        run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
        QCOMPARE(toString(f.state().status), toString(AuthStatus::error));
        // The message is passed as the failure text, so a failed check shows what the user would
        // have read.
        QVERIFY2(f.state().errorMessage.value_or(QString()).contains(db.filePath()),
                 qPrintable(f.state().errorMessage.value_or(QString())));
        // The server had accepted the sign-in, so tokens were issued. They have to go again when
        // the store cannot be opened.
        QVERIFY(!f.api->hasAccessToken());
        QFile file(db.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage);
    }

    // Walks through sign-ins, a second factor, a refresh, a failed sign-up and a restart, and
    // collects each text that leaves the session: error messages, activity log, message log and
    // token file. No password, code or issued token may appear in them.
    void secretsNeverLeak() {
        g_logLines.clear();
        // Installed before the fixture is built and taken out after it is destroyed, so messages
        // from its start and its end are caught too.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
        QStringList texts;
        QList<ActivityLogEntry> events;
        QStringList secrets{ApiFixture::kPassword, QStringLiteral("bob-Pa55!"), QStringLiteral("123456")};
        {
            AuthFixture f;
            f.server.user(QStringLiteral("bob"))->twoFactor = true;
            // Has to be called right after a step that may fail, because the next step replaces
            // the message.
            auto note = [&f, &texts] {
                if (f.state().errorMessage)
                    texts << *f.state().errorMessage;
            };
            // The wrong password ends with the right one, so a text that repeats the rejected
            // input is found by the search for the right password.
            run(f.auth->login(ApiFixture::kUser, QStringLiteral("wrong-") + ApiFixture::kPassword, true));
            note();
            run(f.auth->login(ApiFixture::kUser, ApiFixture::kPassword, true));
            // The sign-out runs with an expired access token, so its handling of the refusal is
            // searched as well.
            f.server.expireAccessTokens();
            run(f.auth->logout());
            run(f.auth->login(QStringLiteral("bob"), QStringLiteral("bob-Pa55!"), true));
            run(f.auth->verify2FA(QStringLiteral("654321")));
            note();
            run(f.auth->verify2FA(QStringLiteral("123456")));
            // Forces a refresh, which adds newly issued tokens to those searched for below.
            f.server.expireAccessTokens();
            run(f.api->get(QStringLiteral("devices/"))); // refreshes
            f.server.closeConnection(QStringLiteral("POST"), QStringLiteral("auth/signup/"));
            run(f.auth->signup(QStringLiteral("d@example.test"), QStringLiteral("dave"),
                               QStringLiteral("dave-Pa55!")));
            note();
            secrets << QStringLiteral("dave-Pa55!");
            f.restart();
            // Copied out here because the fixture, and with it the log, ends with this block.
            events = f.events();
            // Taken after the restart, so that tokens issued during it are included.
            secrets << f.server.issuedAccessTokens() << f.server.issuedRefreshTokens();
            // The file is searched like the other texts: a saved token may not stand in it as
            // plain text.
            texts << f.tokenFileText();
            QVERIFY(f.server.issuedRefreshTokens().size() >= 2);
        }
        qInstallMessageHandler(previous);

        for (const ActivityLogEntry& e : events)
            texts << e.feature << e.action << e.screen.value_or(QString()) << e.metadata.value_or(QString());
        texts << g_logLines;
        // A search through nothing would pass, so the log must first prove that it recorded the
        // steps. The token count above does the same for the secrets.
        QVERIFY(events.size() >= 7);
        for (const QString& secret : secrets) {
            for (const QString& text : texts)
                QVERIFY2(!text.contains(secret), qPrintable(QStringLiteral("secret found in: ") + text));
        }
    }
};

// The class is declared in a .cpp with Q_OBJECT, so its generated moc code has to be included
// after it.
TOLVANE_TEST_MAIN(AuthProviderTest)
#include "tst_auth_provider.moc"
