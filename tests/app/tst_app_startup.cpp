#include "app/app_startup.h"
#include "core/providers/registry.h"
#include "core/utils/asset_loader.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/snack_bar.h"
#include "support/test_main.h"

#include <QGuiApplication>
#include <QScreen>

class AppStartupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A first start opens at 1280x800 where the screen has room, never larger than the screen.
    void windowIsFramelessResizableAndNeverSmallerThan600By500() {
        AppStartup startup;
        TestSupport::run(startup.setUpWindow());
        QWidget* window = startup.window();
        QVERIFY(window);
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        QCOMPARE(window->size(), QSize(1280, 800).boundedTo(screen));
        QCOMPARE(window->minimumSize(), QSize(600, 500));
        QCOMPARE(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        window->resize(500, 400);
        QCOMPARE(window->size(), QSize(600, 500));
    }

    // Asked by a later start: a minimised window comes back and says the application was
    // already running.
    void broughtForwardWindowShowsItWasAlreadyRunning() {
        AppStartup startup;
        startup.bringWindowForward(); // no window yet: nothing happens
        TestSupport::run(startup.setUpWindow());
        QWidget* window = startup.window();
        window->showMinimized();
        startup.bringWindowForward();
        QVERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());
        QVERIFY(SnackBar::current(window));
        QCOMPARE(SnackBar::current(window)->text(), t().appAlreadyRunning());
    }

    // One loader and its cache for the whole application: the start-up's steps, the registry's
    // holders and the drawing helpers read the one the start-up was given, and the drawing
    // helpers' loader before it comes back when the start-up goes.
    void theLoaderGivenIsTheOneEveryoneReads() {
        const AssetLoader* before = &AssetLoader::forDrawing();
        auto assets = std::make_unique<AssetLoader>(QStringLiteral(TOLVANE_SOURCE_ASSETS));
        AssetLoader* given = assets.get();
        {
            AppStartup startup(std::move(assets));
            QCOMPARE(&AssetLoader::forDrawing(), given);
            Registry& registry = startup.createRegistry();
            QCOMPARE(registry.read(assetLoaderProvider), given);
        }
        QCOMPARE(&AssetLoader::forDrawing(), before);
    }
};

TOLVANE_TEST_MAIN(AppStartupTest)
#include "tst_app_startup.moc"
