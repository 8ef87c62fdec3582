/*
 * Checks that an exception thrown inside a slot is reported and does not stop the application. One
 * case throws from queued calls and collects what the SpawnErrors hook receives; the other breaks
 * the validation schema and reads the errors the activity log gathers from the sign-in screen. The
 * hook and the schema are process-wide state, so they are put back after each test. The file has
 * its own main because the tests need TolvaneApplication as the application object.
 */
#include "app/tolvane_application.h"
#include "core/managers/user_activity_logger.h"
#include "core/managers/validator_manager.h"
#include "core/providers/registry.h"
#include "core/utils/spawn.h"
#include "features/auth/providers/account_session.h"
#include "features/auth/screens/login_screen.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "support/api_fixture.h"
#include "support/memory_activity_log_store.h"
#include "support/test_main.h"
#include "support/ui/api_account_session.h"

#include <QPushButton>
#include <QTimer>
#include <stdexcept>

namespace {
// Entries without metadata are skipped, so the sizes the tests compare count only errors that
// carry a text.
QStringList loggedErrors(const MemoryActivityLogStore& store) {
    QStringList out;
    for (const ActivityLogEntry& e : store.all()) {
        if (e.action == QLatin1String("error") && e.metadata)
            out << *e.metadata;
    }
    return out;
}
} // namespace

// Runs under the application's own application object, as main() does.
class SlotErrorsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        new TranslationProvider(this);
        TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en));
    }

    void cleanup() {
        // The handler set by a test holds a reference to that test's local list, so it must not
        // outlive the test.
        SpawnErrors::setHandler(nullptr);
        ValidatorManager::setSchema(ValidatorManager::defaultSchema());
    }

    void throwingSlotReachesTheErrorHookAndTheLoopGoesOn() {
        QStringList reports;
        SpawnErrors::setHandler([&reports](const QString& context, const QString& message) {
            reports << context + QStringLiteral(": ") + message;
        });
        QTimer::singleShot(0, qApp, [] { throw std::runtime_error("slot failed"); });
        QObject target;
        // An int is no std::exception and has no what(), hence the fixed text "unknown exception"
        // expected below.
        QMetaObject::invokeMethod(
            &target, [] { throw 42; }, Qt::QueuedConnection);
        // Set only if the loop still delivers events after both throws.
        bool laterRan = false;
        QTimer::singleShot(1, qApp, [&laterRan] { laterRan = true; });
        QTRY_VERIFY(laterRan);
        QCOMPARE(reports.size(), 2);
        QVERIFY2(reports.at(0).endsWith(QStringLiteral(": slot failed")), qPrintable(reports.at(0)));
        QVERIFY2(reports.at(1).endsWith(QStringLiteral(": unknown exception")), qPrintable(reports.at(1)));
    }

    void brokenPresetAtTheSignInScreenIsLoggedNotFatal() {
        QJsonObject schema = ValidatorManager::defaultSchema();
        // insert replaces the whole "screens" value: the login identifier, naming a preset that
        // does not exist, is the only screen entry left.
        schema.insert(
            QStringLiteral("screens"),
            QJsonObject{{QStringLiteral("login"),
                         QJsonObject{{QStringLiteral("identifier"),
                                      QJsonObject{{QStringLiteral("preset"), QStringLiteral("gone")}}}}}});
        ValidatorManager::setSchema(schema);

        auto logStore = std::make_shared<MemoryActivityLogStore>();
        UserActivityLogger logger;
        logger.init(logStore);
        ApiFixture fx;
        Registry registry;
        registry.override(accountSessionProvider,
                          static_cast<AccountSession*>(new ApiAccountSession(*fx.api)));
        // The cast holds because the override above registered an ApiAccountSession; its recorded
        // calls are checked at the end.
        auto* session = static_cast<ApiAccountSession*>(registry.read(accountSessionProvider));

        auto screen = std::make_unique<LoginScreen>(registry);
        screen->resize(800, 700);
        screen->show();
        // The first frame registers the inputs, which meets the missing preset.
        QTRY_COMPARE(loggedErrors(*logStore).size(), 1);
        QVERIFY(loggedErrors(*logStore).first().contains(QStringLiteral("Preset not found: gone")));

        // Pressing the button tries again, fails the same way, and signs nobody in.
        QPushButton* button = nullptr;
        for (QPushButton* b : screen->findChildren<QPushButton*>()) {
            // className() returns a C string, so QByteArray is used to compare the text and not
            // the pointers.
            if (b->metaObject()->className() == QByteArray("AccountPrimaryButton"))
                button = b;
        }
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        // One error from the first frame plus one from the press makes 2.
        QTRY_COMPARE(loggedErrors(*logStore).size(), 2);
        QVERIFY(session->calls.isEmpty());
        QVERIFY(screen->isVisible());
    }
};

int main(int argc, char* argv[]) {
    TestSupport::prepareProcess();
    TolvaneApplication app(argc, argv);
    SlotErrorsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_slot_errors.moc"

#if defined(__SANITIZE_ADDRESS__)
// Qt's libraries keep no frame pointers: only the full unwinder sees far enough up the stacks of
// what Qt abandons when a slot's exception passes through notify (see the leak suppressions).
extern "C" const char* __asan_default_options() {
    // The sanitizer runtime calls this function by its unmangled name at startup; the full
    // unwinder makes each allocation slower.
    return "fast_unwind_on_malloc=0";
}
#endif
