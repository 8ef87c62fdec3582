#include "core/managers/api_manager.h"
#include "core/managers/app_managers.h"
#include "core/managers/validator_manager.h"
#include "core/services/device_service.h"
#include "support/test_home.h"
#include "support/test_main.h"

using TestSupport::run;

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
};

TOLVANE_TEST_MAIN(AppManagersTest)
#include "tst_app_managers.moc"
