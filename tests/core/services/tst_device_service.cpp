/*
 * Checks how a device is registered with the account server: which ids are stored, what body is
 * sent, and how refusals, lost connections and a full disk are handled. A test that talks to the
 * server builds its own DeviceFixture, so no stored ids or recorded requests pass from one test to
 * the next. The usual path is to sign in, script the server's answer if a refusal is wanted, run a
 * registration to its end, then compare the recorded requests with the store. Signing in has to
 * come first, since without it a registration sends nothing.
 */
#include "core/services/device_service.h"
#include "core/session/account_client.h"
#include "core/utils/app_version.h"
#include "support/api_fixture.h"
#include "support/disk_faults.h"
#include "support/fake_device.h"
#include "support/test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

using TestSupport::run;

namespace {
struct DeviceFixture : ApiFixture {
    // The api pointer comes from the ApiFixture base, which is constructed before any member here.
    DeviceFixture()
        : service(info, api.get(), store, QStringLiteral("1.2.3")) {}
    // A QVERIFY that fails here returns from signIn only: the failure is recorded, but the calling
    // test runs on without a session.
    void signIn() { QVERIFY(run(AccountClient(*api).login(kUser, kPassword)).success); }
    // Filters by method and path, so the login request does not enter the counts.
    QList<RecordedRequest> registrations() const {
        return server.requests(QStringLiteral("POST"), QStringLiteral("devices/"));
    }

    std::shared_ptr<FixedDeviceInfo> info = std::make_shared<FixedDeviceInfo>();
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    // Must stay below info and store: members are constructed in the order of declaration, and the
    // service is handed both pointers.
    DeviceService service;
};

const QByteArray kTaken = R"({"device_id": ["device with this device id already exists."]})";
} // namespace

class DeviceServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void uuidsAreVersion4() {
        // The fixed 4 is the version digit, and [89ab] holds the variant bits of an RFC 4122 id.
        // Upper-case hex would not match.
        const QRegularExpression form(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString id = DeviceService::_generateUuidV4();
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        // A set drops duplicates, so a size of 200 proves that no id came twice.
        QCOMPARE(seen.size(), 200);
    }

    void firstRegistrationStoresBothIdsAndReusesThem() {
        DeviceFixture f;
        f.signIn();
        run(f.service.registerCurrentDevice());
        QVERIFY(f.store->values.contains(QStringLiteral("device_id")));
        QVERIFY(f.store->values.contains(QStringLiteral("push_token")));
        const auto sent = f.registrations();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].bearer(), *f.api->accessToken());
        // Compared as bytes, not as parsed JSON, so the order of the keys and the absence of
        // spaces count too. A new field in the request has to be added here.
        QCOMPARE(sent[0].body,
                 QByteArray("{\"device_id\":\"") + f.store->values[QStringLiteral("device_id")].toLatin1() +
                     "\",\"device_name\":\"test-pc\",\"platform\":\"linux\",\"os_version\":\"12\","
                     "\"model\":\"Debian GNU/Linux 12\",\"manufacturer\":\"\",\"app_version\":\"1.2.3\","
                     "\"push_token\":\"" +
                     f.store->values[QStringLiteral("push_token")].toLatin1() + "\"}");
        run(f.service.registerCurrentDevice());
        QCOMPARE(f.registrations().last().body, sent[0].body);
        // Two registrations leave one device on the server because both carried the same
        // device_id.
        QCOMPARE(f.server.devices(ApiFixture::kUser).size(), 1);
    }

    // The refusal is recognised whether the field holds a list of messages or a plain text, and
    // with either wording.
    void takenIdIsReplacedAndSentAgain_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("list") << kTaken;
        QTest::newRow("text") << QByteArray(R"({"device_id": "This id already exists"})");
    }
    void takenIdIsReplacedAndSentAgain() {
        QFETCH(QByteArray, answer);
        DeviceFixture f;
        f.signIn();
        // The closing 1 limits the refusal to one request, so the second, under a new id, gets
        // through. The test below leaves it out and is refused until the renewals run out.
        f.server.answer(QStringLiteral("POST"), QStringLiteral("devices/"), 400, answer, 1);
        run(f.service.registerCurrentDevice());
        const auto sent = f.registrations();
        QCOMPARE(sent.size(), 2);
        const QString first = sent[0].object().value(QStringLiteral("device_id")).toString();
        const QString second = sent[1].object().value(QStringLiteral("device_id")).toString();
        QVERIFY(first != second);
        QCOMPARE(f.store->values[QStringLiteral("device_id")], second);
        // Only the device id is renewed; the push token must survive the retry.
        QCOMPARE(sent[0].object().value(QStringLiteral("push_token")),
                 sent[1].object().value(QStringLiteral("push_token")));
    }

    void renewalsAreBounded() {
        DeviceFixture f;
        f.signIn();
        f.server.answer(QStringLiteral("POST"), QStringLiteral("devices/"), 400, kTaken);
        run(f.service.registerCurrentDevice());
        // The first attempt plus the permitted renewals. A server that refuses without end
        // therefore cannot keep the service looping.
        QCOMPARE(f.registrations().size(), 1 + DeviceService::kMaxIdRenewals);
    }

    // A new id is called for only by status 400 together with a complaint about device_id. The
    // first row has the right status but another field, the last has the right body but status
    // 500.
    void otherRefusalsEndSilently_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("400 other field") << 400 << QByteArray(R"({"platform": ["already exists"]})");
        QTest::newRow("400 not json") << 400 << QByteArray("<html>");
        QTest::newRow("500") << 500 << kTaken;
    }
    void otherRefusalsEndSilently() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        DeviceFixture f;
        f.signIn();
        f.server.answer(QStringLiteral("POST"), QStringLiteral("devices/"), status, body);
        run(f.service.registerCurrentDevice());
        QCOMPARE(f.registrations().size(), 1);
        const QString id = f.store->values[QStringLiteral("device_id")];
        run(f.service.registerCurrentDevice());
        // A second registration after the refusal must still find the same id, so a failure of
        // another kind does not discard it.
        QCOMPARE(f.store->values[QStringLiteral("device_id")], id);
    }

    void unreachableServerIsSilent() {
        DeviceFixture f;
        f.signIn();
        f.server.closeConnection(QStringLiteral("POST"), QStringLiteral("devices/"));
        run(f.service.registerCurrentDevice());
        // Only a lower bound, so the test does not fix how often a dropped connection is tried.
        // Silence is checked by run() returning: an exception would fail the test.
        QVERIFY(f.registrations().size() >= 1);
    }

    void signedOutDoesNothing() {
        DeviceFixture f;
        run(f.service.registerCurrentDevice());
        // Zero reads shows that the session is checked before the store is touched, so no ids are
        // created for a signed-out user.
        QCOMPARE(f.store->reads, 0);
        QVERIFY(f.store->values.isEmpty());
        QCOMPARE(f.server.requests().size(), 0);
    }

    void unknownSystemSendsFallbacks() {
        DeviceFixture f;
        // The service shares this object, so emptying it after construction still reaches the
        // registration.
        f.info->info.reset();
        f.signIn();
        run(f.service.registerCurrentDevice());
        const QJsonObject sent = f.registrations().last().object();
        QCOMPARE(sent.value(QStringLiteral("device_name")).toString(), QStringLiteral("Unknown Device"));
        QCOMPARE(sent.value(QStringLiteral("platform")).toString(), QStringLiteral("unknown"));
        QCOMPARE(sent.value(QStringLiteral("os_version")).toString(), QString());
        QCOMPARE(sent.value(QStringLiteral("model")).toString(), QString());
        QCOMPARE(sent.value(QStringLiteral("manufacturer")).toString(), QString());
        QCOMPARE(sent.value(QStringLiteral("app_version")).toString(), QStringLiteral("1.2.3"));
    }

    // Without a version of its own the registration reports the build's version, the same one
    // the settings list shows and the update check sends.
    void registrationReportsTheBuildVersion() {
        DeviceFixture f;
        // Built without the version argument, since the fixture's own service is given 1.2.3 and
        // would hide the default.
        DeviceService service(f.info, f.api.get(), f.store);
        f.signIn();
        run(service.registerCurrentDevice());
        QCOMPARE(f.registrations().last().object().value(QStringLiteral("app_version")).toString(),
                 appVersion());
        // Pins the number itself, so this line has to change along with the build's version.
        QCOMPARE(appVersion(), QStringLiteral("2.5.0"));
    }

    // With the configuration folder full, the installation's id cannot be kept: a registration
    // under it would be a new device at every start, so none is sent, and the failure says why in
    // the disk-full words, once for each registration. Once there is room the id is kept and sent.
    void anIdThatCannotBeKeptRegistersNoDevice() {
#ifndef Q_OS_LINUX
        QSKIP("The file-size limit exists on Linux only");
#endif
        DeviceFixture f;
        // Uses the store that writes to disk; the fixture's memory store could not run out of
        // room.
        DeviceService service(f.info, f.api.get(), std::make_shared<SettingsKeyValueStore>(),
                              QStringLiteral("1.2.3"));
        f.signIn();
        // Asks QSettings for the path instead of spelling it out, so the folder follows the
        // platform's configuration location.
        const QString folder = QFileInfo(QSettings(QSettings::IniFormat, QSettings::UserScope,
                                                   QStringLiteral("Tolvane"), QStringLiteral("device"))
                                             .fileName())
                                   .absolutePath();
        QVERIFY(QDir().mkpath(folder));
        for (int start = 0; start < 3; ++start) {
            // Lives for one pass of the loop, so the limit is gone before the registrations that
            // follow it.
            UnwritableFolder full(folder, true);
            try {
                run(service.registerCurrentDevice());
                QFAIL("registered under an id that was not kept");
            } catch (const std::runtime_error& e) {
                // Only the ending is compared, which leaves the text before the colon free to
                // change.
                QVERIFY2(QString::fromUtf8(e.what()).endsWith(QStringLiteral(": The disk is full.")),
                         e.what());
            }
        }
        QCOMPARE(f.registrations().size(), 0);
        QCOMPARE(f.server.devices(ApiFixture::kUser).size(), 0);

        run(service.registerCurrentDevice());
        run(service.registerCurrentDevice());
        QCOMPARE(f.registrations().size(), 2);
        // Two requests but one device: the second registration read back the id that the first had
        // stored.
        QCOMPARE(f.server.devices(ApiFixture::kUser).size(), 1);
    }

    // Reads the real machine rather than a fake, so it passes on Linux only.
    void systemInfoNamesThisComputer() {
        const std::optional<DeviceInfo> info = SystemDeviceInfo().read();
        QVERIFY(info);
        QCOMPARE(info->platform, QStringLiteral("linux"));
        QVERIFY(!info->model.isEmpty());
    }
};

// The moc include after this is needed because a class with Q_OBJECT is defined in a .cpp file.
TOLVANE_TEST_MAIN(DeviceServiceTest)
#include "tst_device_service.moc"
