#include "core/managers/aes_gcm.h"
#include "core/managers/keychain_secret_protector.h"
#include "core/managers/token_storage.h"
#include "core/session/account_client.h"
#include "core/utils/delay_scale.h"
#include "support/api_fixture.h"
#include "support/disk_faults.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>

using TestSupport::run;

namespace {
void writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

QJsonObject readObject(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(f.readAll()).object();
}

const QByteArray kLegacy =
    R"({"access":"plain-access","refresh":"plain-refresh","remember":true,"username":"old","email":null})";

// Whether the Secret Service has come on the session bus, within five seconds.
bool secretServiceServes() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        QProcess ask;
        ask.start(QStringLiteral("dbus-send"),
                  {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                   QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                   QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                   QStringLiteral("string:org.freedesktop.secrets")});
        ask.waitForFinished(5000);
        if (ask.readAllStandardOutput().contains("boolean true"))
            return true;
        QTest::qWait(100);
    }
    return false;
}

void restoreBusAddress(const QByteArray& address) {
    if (address.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}

// Signs in as the account holder does: the account request, then saving the sign-in.
bool signIn(ApiManager& api, const QString& identifier) {
    if (!run(AccountClient(api).login(identifier, ApiFixture::kPassword)).success)
        return false;
    api.saveSignIn();
    return true;
}
} // namespace

class TokenStorageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aesGcmRoundTripAndTamper() {
        const QByteArray key = AesGcm::randomKey();
        QCOMPARE(key.size(), AesGcm::kKeySize);
        const auto sealed = AesGcm::seal(key, QByteArray("token"));
        QVERIFY(sealed);
        QVERIFY(!sealed->contains("token"));
        QCOMPARE(AesGcm::open(key, *sealed), std::optional<QByteArray>(QByteArray("token")));
        QByteArray tampered = *sealed;
        tampered[14] = char(tampered[14] ^ 1);
        QCOMPARE(AesGcm::open(key, tampered), std::nullopt);
        QCOMPARE(AesGcm::open(AesGcm::randomKey(), *sealed), std::nullopt);
        QCOMPARE(AesGcm::seal(key, QByteArray()).has_value(), true);
    }

    void protectedRoundTrip() {
        TestHome home;
        auto protector = std::make_shared<FakeSecretProtector>();
        TokenStorage storage(protector);
        storage.init();
        QCOMPARE(storage.filePath(), QDir(home.documents()).filePath(QStringLiteral(".tolvane/tokens.json")));
        const SavedSignIn in{QStringLiteral("acc-1"), QStringLiteral("ref-1"), true, QStringLiteral("alice"),
                             std::nullopt};
        QVERIFY(run(storage.save(in)));

        QFile f(storage.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(!text.contains("acc-1"));
        QVERIFY(!text.contains("ref-1"));
        QVERIFY(text.startsWith("{\"access\":\""));
        QVERIFY(text.contains("\"remember\":true,\"username\":\"alice\",\"email\":null}"));
        QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                    QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());

        const auto loaded = run(storage.load());
        QVERIFY(loaded);
        QCOMPARE(loaded->signIn, in);
        QVERIFY(!loaded->hadPlainValues);

        // Another key (another user's keyring) cannot read it: no sign-in rather than garbage.
        protector->rotateKey();
        QCOMPARE(run(storage.load()).has_value(), false);
    }

    void unreadableFilesGiveNothing_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("not json") << QByteArray("tokens!");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("marked but not protected")
            << QByteArray("{\"access\":\"VFZQMWdhcmJhZ2U=\",\"refresh\":null,\"remember\":true}");
    }
    void unreadableFilesGiveNothing() {
        QFETCH(QByteArray, text);
        TestHome home;
        TokenStorage storage(std::make_shared<FakeSecretProtector>());
        storage.init();
        QCOMPARE(run(storage.load()).has_value(), false);
        writeFile(storage.filePath(), text);
        QCOMPARE(run(storage.load()).has_value(), false);
    }

    void clearOfMissingFileIsHarmless() {
        TestHome home;
        TokenStorage storage(std::make_shared<FakeSecretProtector>());
        storage.init();
        storage.clear();
        QVERIFY(!QFile::exists(storage.filePath()));
    }

    void withoutProtectionNothingIsWritten() {
        TestHome home;
        auto protector = std::make_shared<FakeSecretProtector>();
        TokenStorage storage(protector);
        storage.init();
        QVERIFY(run(storage.save(SavedSignIn{QStringLiteral("a"), QStringLiteral("r"), true, {}, {}})));
        protector->setAvailable(false);
        QVERIFY(!run(storage.save(SavedSignIn{QStringLiteral("a2"), QStringLiteral("r2"), true, {}, {}})));
        // The older file is gone too, so no stale sign-in comes back at the next start.
        QVERIFY(!QFile::exists(storage.filePath()));
    }

    void clearDropsPendingSave() {
        TestHome home;
        auto protector = std::make_shared<FakeSecretProtector>();
        protector->setDelayMs(20);
        TokenStorage storage(protector);
        storage.init();
        auto pending = storage.save(SavedSignIn{QStringLiteral("a"), QStringLiteral("r"), true, {}, {}});
        storage.clear();
        QCOMPARE(run(std::move(pending)), false);
        QVERIFY(!QFile::exists(storage.filePath()));
    }

    void keychainWithoutSecretServiceProtectsNothing() {
        // The test machine has no session bus: the keychain answers at once that it cannot help.
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("a session bus is present");
        KeychainSecretProtector protector(QStringLiteral("TolvaneTest"));
        QCOMPARE(run(protector.protect(QByteArray("x"))), std::nullopt);
        QCOMPARE(run(protector.unprotect(QByteArray("x"))), std::nullopt);
    }

    // The client's rules on top of the file.
    void legacyPlainValuesAreReadOnceAndRewrittenProtected() {
        ApiFixture f;
        writeFile(f.tokenFile(), kLegacy);
        auto api = f.makeApi();
        QCOMPARE(api->accessToken(), std::optional<QString>(QStringLiteral("plain-access")));
        QCOMPARE(api->username(), std::optional<QString>(QStringLiteral("old")));
        const QByteArray text = f.tokenFileText();
        QVERIFY(!text.contains("plain-access"));
        QVERIFY(!text.contains("plain-refresh"));
        auto again = f.makeApi();
        QCOMPARE(again->accessToken(), std::optional<QString>(QStringLiteral("plain-access")));
    }

    void legacyPlainValuesWithoutProtectorAreRemoved() {
        ApiFixture f;
        f.protector->setAvailable(false);
        writeFile(f.tokenFile(), kLegacy);
        auto api = f.makeApi();
        // Usable for this session, gone from the disk.
        QCOMPARE(api->accessToken(), std::optional<QString>(QStringLiteral("plain-access")));
        QVERIFY(!QFile::exists(f.tokenFile()));
    }

    void legacyValuesBecomeProtectedAfterRefresh() {
        ApiFixture f;
        const auto tokens = f.server.issueTokens(ApiFixture::kUser);
        writeFile(
            f.tokenFile(),
            QJsonDocument(QJsonObject{{"access", "stale"}, {"refresh", tokens.second}, {"remember", true}})
                .toJson());
        auto api = f.makeApi();
        QCOMPARE(run(api->get(QStringLiteral("devices/"))).statusCode, 200);
        const QJsonObject saved = readObject(f.tokenFile());
        QVERIFY(saved.value(QStringLiteral("access")).toString() != api->accessToken());
        QVERIFY(saved.value(QStringLiteral("refresh")).toString() != tokens.second);
        QCOMPARE(f.makeApi()->accessToken(), api->accessToken());
    }

    void rememberOffWritesNothingAndIsNotRestored() {
        ApiFixture f;
        f.api->setRemember(false);
        QVERIFY(signIn(*f.api, ApiFixture::kUser));
        QVERIFY(!QFile::exists(f.tokenFile()));
        QVERIFY(!f.makeApi()->hasAccessToken());

        // A file written with remember false by an older version is deleted at start.
        writeFile(f.tokenFile(),
                  R"({"access":"a","refresh":"r","remember":false,"username":"u","email":null})");
        auto api = f.makeApi();
        QVERIFY(!api->hasAccessToken());
        QVERIFY(!api->username());
        QVERIFY(!QFile::exists(f.tokenFile()));
        QCOMPARE(f.server.requests().size(), 1); // only the sign-in above
    }

    // Writing the token file is a step of its own: the account request alone holds the sign-in
    // in memory only.
    void theSignInIsWrittenOnlyWhenSaved() {
        ApiFixture f;
        f.api->setRemember(true);
        QVERIFY(run(AccountClient(*f.api).login(ApiFixture::kUser, ApiFixture::kPassword)).success);
        QVERIFY(f.api->hasAccessToken());
        QVERIFY(!QFile::exists(f.tokenFile()));
        f.api->saveSignIn();
        QTRY_VERIFY(QFile::exists(f.tokenFile()));
        QCOMPARE(f.makeApi()->accessToken(), f.api->accessToken());
    }

    void rememberOnRestoresTheSignIn() {
        ApiFixture f;
        f.api->setRemember(true);
        QVERIFY(signIn(*f.api, ApiFixture::kEmail));
        auto api = f.makeApi();
        QCOMPARE(api->accessToken(), f.api->accessToken());
        QVERIFY(api->remember());
        // Saved as shown on screen: the name before "@" and the e-mail.
        QCOMPARE(api->username(), std::optional<QString>(QStringLiteral("alice")));
        QCOMPARE(api->email(), std::optional<QString>(ApiFixture::kEmail));
        api->clearSignIn();
        QVERIFY(!QFile::exists(f.tokenFile()));
    }

    // A token file that cannot be deleted (a read-only folder; on Windows, a file another
    // program holds open) must still not sign the old user back in at the next start.
    void signOutSticksWhenTheFileCannotBeRemoved() {
        ApiFixture f;
        f.api->setRemember(true);
        QVERIFY(signIn(*f.api, ApiFixture::kUser));
        QVERIFY(f.makeApi()->hasAccessToken());
        TokenStorage::Cleared cleared;
        {
            const ReadOnlyFolder readOnly(QFileInfo(f.tokenFile()).absolutePath());
            cleared = f.api->clearSignIn();
            QVERIFY(QFile::exists(f.tokenFile())); // the fault is real: the file stayed
        }
        QCOMPARE(cleared, TokenStorage::Cleared::Overwritten);
        QVERIFY(!f.api->hasAccessToken());
        auto restarted = f.makeApi();
        QVERIFY(!restarted->hasAccessToken());
        QVERIFY(!restarted->remember());
        QVERIFY(!restarted->username());
        QVERIFY(!f.tokenFileText().contains("\"remember\":true"));
    }

    // A save that the disk cuts short (full disk) keeps the previous sign-in file whole and says
    // it failed, instead of leaving a short file that restores nobody.
    void aSaveThatFailsAtFlushKeepsThePreviousFile() {
#ifndef Q_OS_LINUX
        QSKIP("The file-size limit exists on Linux only");
#endif
        ApiFixture f;
        TokenStorage storage(f.protector);
        storage.init();
        const SavedSignIn first{QStringLiteral("acc-1"), QStringLiteral("ref-1"), true,
                                QStringLiteral("alice"), std::nullopt};
        QVERIFY(run(storage.save(first)));
        const QByteArray before = f.tokenFileText();
        SavedSignIn second = first;
        second.access = QString(8000, QLatin1Char('a'));
        bool saved = true;
        {
            const FileSizeLimit full(before.size() + 16);
            saved = run(storage.save(second));
        }
        QVERIFY(!saved);
        QCOMPARE(f.tokenFileText(), before);
        QCOMPARE(run(storage.load())->signIn, first);
    }

    void signInDoesNotWaitForASlowSecretStore() {
        ApiFixture f;
        f.api->setRemember(true);
        f.protector->setDelayMs(10);
        QVERIFY(signIn(*f.api, ApiFixture::kUser));
        QVERIFY(f.api->hasAccessToken());
        QVERIFY(!QFile::exists(f.tokenFile()));
        QTRY_VERIFY(QFile::exists(f.tokenFile()));
        QCOMPARE(f.makeApi()->accessToken(), f.api->accessToken());
    }

    void saveThatOutlastsItsLimitWritesNothing() {
        ApiFixture f;
        f.api->setRemember(true);
        // Far beyond the limit of a minute, scaled like every delay in tests.
        f.protector->setDelayMs(int(DelayScale::seconds(ApiManager::kTokenSaveLimitSeconds).count()) * 3);
        QVERIFY(signIn(*f.api, ApiFixture::kUser));
        // The limit is kept on the real clock (scaled), so the late save is waited for.
        QTest::qWait(int(DelayScale::seconds(ApiManager::kTokenSaveLimitSeconds).count()) * 8);
        QVERIFY(f.protector->protectCalls() >= 1);
        QVERIFY(!QFile::exists(f.tokenFile()));
        QVERIFY(f.api->hasAccessToken());
    }

    void startWithoutSecretStoreKeepsTheSavedSignIn() {
        ApiFixture f;
        f.api->setRemember(true);
        QVERIFY(signIn(*f.api, ApiFixture::kUser));
        QVERIFY(QFile::exists(f.tokenFile()));

        f.protector->setAvailable(false);
        auto locked = f.makeApi();
        QVERIFY(!locked->hasAccessToken());
        QVERIFY(QFile::exists(f.tokenFile()));

        f.protector->setAvailable(true);
        QCOMPARE(f.makeApi()->accessToken(), f.api->accessToken());

        // A key that is at hand but does not open the file: that file is of no use any more.
        f.protector->rotateKey();
        QVERIFY(!f.makeApi()->hasAccessToken());
        QVERIFY(!QFile::exists(f.tokenFile()));
    }

    void withoutProtectorSignInLastsForTheSession() {
        ApiFixture f;
        f.protector->setAvailable(false);
        f.api->setRemember(true);
        QVERIFY(signIn(*f.api, ApiFixture::kUser));
        QVERIFY(f.api->hasAccessToken());
        QVERIFY(!QFile::exists(f.tokenFile()));
    }

    // Last: it leaves the process on a session bus that has gone.
    // The keychain's work runs on a thread of its own. On a real Secret Service (a session bus
    // and gnome-keyring of this test's own): two saves at once make one key, and a protector of
    // the next start finds it and reads what the first one protected.
    void keychainKeepsOneKeyOnARealSecretService() {
        const QString busProgram = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString keyringProgram = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (busProgram.isEmpty() || keyringProgram.isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty())
            QSKIP("no dbus-daemon, dbus-send or gnome-keyring-daemon");
        QTemporaryDir dir;
        QProcess bus;
        bus.start(busProgram, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForReadyRead(10'000));
        const QByteArray oldAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());
        QProcess keyring;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        keyring.setProcessEnvironment(env);
        keyring.start(keyringProgram, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                       QStringLiteral("--components=secrets")});
        QVERIFY(keyring.waitForStarted(10'000));
        keyring.write("test-keyring-password");
        keyring.waitForBytesWritten(5000);
        keyring.closeWriteChannel();
        // A lookup before it serves would make the bus start another keyring, a locked one. A
        // keyring that cannot serve here (no memory it may lock, no runtime directory) says
        // nothing of the keychain's own work.
        if (!secretServiceServes()) {
            keyring.kill();
            bus.kill();
            keyring.waitForFinished(5000);
            bus.waitForFinished(5000);
            restoreBusAddress(oldAddress);
            QSKIP("the keyring did not come on the session bus");
        }

        // GLib's D-Bus client (the keychain's) ends its process with SIGTERM when its bus goes,
        // which it does at the end of this test, failed or not.
        std::signal(SIGTERM, SIG_IGN);
        std::optional<QByteArray> first;
        std::optional<QByteArray> second;
        {
            KeychainSecretProtector protector(QStringLiteral("TolvaneTest"));
            // The keyring may take a moment before it answers.
            for (int attempt = 0; attempt < 20 && !first; ++attempt) {
                QCoro::Task<std::optional<QByteArray>> one = protector.protect(QByteArray("one"));
                QCoro::Task<std::optional<QByteArray>> two = protector.protect(QByteArray("two"));
                first = run(std::move(one));
                second = run(std::move(two));
                if (!first)
                    QTest::qWait(250);
            }
        }
        QVERIFY(first);
        QVERIFY(second);
        KeychainSecretProtector next(QStringLiteral("TolvaneTest"));
        QSignalSpy lookups(&next, &KeychainSecretProtector::keyLookupFinished);
        QCOMPARE(run(next.unprotect(*first)), std::optional<QByteArray>(QByteArray("one")));
        QCOMPARE(run(next.unprotect(*second)), std::optional<QByteArray>(QByteArray("two")));
        QCOMPARE(run(next.unprotect(*first)), std::optional<QByteArray>(QByteArray("one")));
        // The key is asked of the Secret Service once; later uses take the one kept.
        QCOMPARE(lookups.count(), 1);

        keyring.terminate();
        keyring.waitForFinished(5000);
        bus.terminate();
        bus.waitForFinished(5000);
        restoreBusAddress(oldAddress);
    }
};

TOLVANE_TEST_MAIN(TokenStorageTest)
#include "tst_token_storage.moc"
