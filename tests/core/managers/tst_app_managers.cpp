#include "core/managers/api_manager.h"
#include "core/managers/app_managers.h"
#include "core/managers/validator_manager.h"
#include "core/services/device_service.h"
#include "core/utils/asset_loader.h"
#include "core/utils/spawn.h"
#include "support/api_fixture.h"
#include "support/fake_device.h"
#include "support/test_home.h"
#include "support/test_main.h"

#include <QPointer>
#include <QRegularExpression>

using TestSupport::run;

namespace {
// Counts the coroutine frames of the holder below that have not run to their end.
struct FrameCount {
    explicit FrameCount(int& alive)
        : _alive(alive) {
        ++_alive;
    }
    ~FrameCount() { --_alive; }
    int& _alive;
};

// A holder that awaits the server the way feature holders do.
class WaitingHolder final : public QObject {
public:
    explicit WaitingHolder(ApiManager* api)
        : _api(api) {}

    struct Outcome {
        int alive = 0;
        QString ending;
        bool holderAliveWhenResumed = false;
    };

    QCoro::Task<> load(Outcome* outcome) {
        const FrameCount frame(outcome->alive);
        const QPointer<WaitingHolder> self(this);
        try {
            co_await _api->get(QStringLiteral("feed/"));
            outcome->ending = QStringLiteral("answered");
        } catch (const ApiAborted&) {
            outcome->ending = QStringLiteral("aborted");
        } catch (const std::exception& e) {
            outcome->ending = QString::fromUtf8(e.what());
        }
        outcome->holderAliveWhenResumed = bool(self);
    }

private:
    ApiManager* _api;
};

const Provider<WaitingHolder> waitingHolderProvider(QStringLiteral("waitingHolder"), [](Registry& registry) {
    return new WaitingHolder(registry.read(appManagersProvider)->apiManager());
});
} // namespace

class AppManagersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buildsTheFiveManagersOnce() {
        TestHome home;
        Registry registry;
        AppManagers* managers = registry.read(appManagersProvider);
        QCOMPARE(registry.read(appManagersProvider), managers);
        QVERIFY(managers->validatorManager());
        QVERIFY(managers->apiManager());
        QVERIFY(managers->spaceManager());
        QVERIFY(managers->fontManager());
        QVERIFY(managers->deviceService());
        // The shipped configuration points at the local test server.
        run(managers->apiManager()->ready());
        QCOMPARE(managers->apiManager()->baseUrl(), QStringLiteral("http://127.0.0.1:8765/api"));
        QVERIFY(!managers->apiManager()->hasAccessToken());
    }

    // The registry ends the server client's requests before any holder goes: the awaiting
    // coroutine resumes into its live holder with the closing error and runs to its end, and
    // nothing is reported or logged as a failure.
    void requestsInFlightEndWhileTheHoldersLive() {
        ApiFixture f;
        int reports = 0;
        SpawnErrors::setHandler([&reports](const QString&, const QString&) { ++reports; });
        const auto restoreHandler = qScopeGuard([] { SpawnErrors::setHandler(nullptr); });
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

        auto registry = std::make_unique<Registry>();
        registry->override(appManagersProvider,
                           new AppManagers(*registry->read(assetLoaderProvider), f.api.release(),
                                           std::make_shared<FixedDeviceInfo>(),
                                           std::make_shared<MemoryKeyValueStore>()));
        ApiManager* api = registry->read(appManagersProvider)->apiManager();
        f.server.hold(QStringLiteral("GET"), QStringLiteral("feed/"));
        WaitingHolder::Outcome outcome;
        spawn(registry->read(waitingHolderProvider)->load(&outcome));
        QTRY_COMPARE(f.server.heldCount(), 1);
        QCOMPARE(api->requestsInFlight(), 1);
        QCOMPARE(outcome.alive, 1);

        registry.reset();
        QCOMPARE(outcome.alive, 0);
        QCOMPARE(outcome.ending, QStringLiteral("aborted"));
        QVERIFY(outcome.holderAliveWhenResumed);
        QCOMPARE(reports, 0);
    }

    // Once closing, the client sends nothing more: a later request ends at once the same way.
    void aClosedClientSendsNothing() {
        ApiFixture f;
        run(f.api->ready());
        f.api->finishWorkInFlight();
        QVERIFY(f.api->isClosing());
        QVERIFY_THROWS_EXCEPTION(ApiAborted, run(f.api->get(QStringLiteral("feed/"))));
        QVERIFY_THROWS_EXCEPTION(ApiAborted, run(f.api->postUnsigned(QStringLiteral("login_path"), {})));
        QCOMPARE(f.server.requests().size(), 0);
    }
};

TOLVANE_TEST_MAIN(AppManagersTest)
#include "tst_app_managers.moc"
