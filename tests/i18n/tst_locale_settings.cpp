/*
 * Tests switching the interface language with a table loader that the tests control. Before each
 * test, init clears the shared Loads record and installs controlledLoad, which notes the requested
 * language, waits while hold is set and throws for languages marked as failing. The tests call
 * setLocale, drive the returned task with TestSupport::run and then compare the settings, the
 * provider's texts and the emitted signals. A held load has to be released before its request is
 * driven to the end, otherwise the run does not finish.
 */
#include "app_locale_printer.h"
#include "i18n/language_tables.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <chrono>
#include <qcorotimer.h>
#include <stdexcept>

namespace {
// Table loads that a test can hold open and make fail.
struct Loads {
    // Languages in the order their loads began, noted before any waiting or failure, so failed
    // loads count too.
    QList<AppLocale> started;
    bool hold = false;
    QList<AppLocale> failing;
};

Loads& loads() {
    static Loads l;
    return l;
}

QCoro::Task<> controlledLoad(AppLocale locale) {
    loads().started.append(locale);
    // Sleeping hands control back to the event loop, so a test can go on and clear hold in the
    // meantime. The failing list is read only after the wait, so it can still be changed while a
    // load is held.
    while (loads().hold)
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    if (loads().failing.contains(locale))
        throw std::runtime_error("table could not be read");
}

// The task is taken by value so that the coroutine owns it while suspended. failure is only a
// reference, so the caller's string has to outlive the run, as it does in failureOf.
QCoro::Task<> catching(QCoro::Task<AppLocale> task, QString& failure) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
}

// Drives a request that is expected to fail and gives its error text (empty if it succeeded).
QString failureOf(QCoro::Task<AppLocale> task) {
    QString failure;
    TestSupport::run(catching(std::move(task), failure));
    return failure;
}
} // namespace

class LocaleSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        // The record is one static object for the whole run. Without the reset, loads from earlier
        // tests would spoil the counts, and a hold left set would block the next load.
        loads() = {};
        LanguageTables::setLoaderForTesting(controlledLoad);
    }

    void cleanupTestCase() { LanguageTables::setLoaderForTesting({}); }

    void englishAnswersBeforeAnySwitch() {
        QCOMPARE(t().locale(), AppLocale::en);
        QCOMPARE(t().settings(), QStringLiteral("Settings"));
        LocaleSettings settings;
        QVERIFY(!settings.currentLocale().has_value());
        QCOMPARE(settings.resolvedLocale(), AppLocale::en);
    }

    void switchingToEnglishLoadsNothing() {
        LocaleSettings settings;
        QCOMPARE(TestSupport::run(settings.setLocale(AppLocale::en)), AppLocale::en);
        QVERIFY(loads().started.isEmpty());
        QCOMPARE(settings.currentLocale(), std::optional(AppLocale::en));
    }

    void englishAnswersUntilTheSwitchCompletes() {
        LocaleSettings settings;
        TranslationProvider provider(settings);
        QSignalSpy textsChanged(&provider, &TranslationProvider::textsChanged);
        loads().hold = true;
        auto request = settings.setLocale(AppLocale::de);
        // Spins the event loop until the load has begun. From here on it waits in controlledLoad
        // and the switch is half done.
        QTRY_COMPARE(loads().started.size(), 1);
        QVERIFY(settings.isLoading(AppLocale::de));
        QCOMPARE(settings.currentTranslations().locale(), AppLocale::en);
        QCOMPARE(provider.texts().locale(), AppLocale::en);

        loads().hold = false;
        QCOMPARE(TestSupport::run(std::move(request)), AppLocale::de);
        QCOMPARE(settings.currentTranslations().locale(), AppLocale::de);
        QCOMPARE(settings.currentTranslations().settings(), QStringLiteral("Einstellungen"));
        QCOMPARE(provider.texts().locale(), AppLocale::de);
        QCOMPARE(textsChanged.size(), 1);
        QVERIFY(!settings.isLoading(AppLocale::de));
    }

    void aLanguageIsBuiltOnceAndKept() {
        LocaleSettings settings;
        TranslationProvider provider(settings);
        TestSupport::run(settings.setLocale(AppLocale::es));
        const Translations* first = &provider.texts();
        TestSupport::run(settings.setLocale(AppLocale::en));
        QCOMPARE(provider.texts().locale(), AppLocale::en);
        TestSupport::run(settings.setLocale(AppLocale::es));
        // Comparing addresses, not texts, shows that the same object returns after the detour
        // through English and was not built anew.
        QCOMPARE(&provider.texts(), first);
        QCOMPARE(settings.loaded(AppLocale::es).get(), first);
        QCOMPARE(loads().started, QList<AppLocale>{AppLocale::es});
    }

    void switchingToTheCurrentLanguageChangesNothing() {
        LocaleSettings settings;
        TranslationProvider provider(settings);
        TestSupport::run(settings.setLocale(AppLocale::pt));
        // The spies are attached after the first switch to pt, so they see only what the repeated
        // request emits.
        QSignalSpy textsChanged(&provider, &TranslationProvider::textsChanged);
        QSignalSpy localeChanged(&settings, &LocaleSettings::localeChanged);
        const Translations* before = &provider.texts();
        QCOMPARE(TestSupport::run(settings.setLocale(AppLocale::pt)), AppLocale::pt);
        QCOMPARE(&provider.texts(), before);
        QCOMPARE(textsChanged.size(), 0);
        QCOMPARE(localeChanged.size(), 0);
        QCOMPARE(loads().started.size(), 1);
    }

    void buildSyncNeedsTheLoadedTable() {
        // Building without waiting needs the table in memory, so fa throws until setLocale has
        // loaded it. English works at once.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, buildTranslationsSync(AppLocale::fa));
        QCOMPARE(buildTranslationsSync(AppLocale::en)->locale(), AppLocale::en);
        LocaleSettings settings;
        TestSupport::run(settings.setLocale(AppLocale::fa));
        QCOMPARE(buildTranslationsSync(AppLocale::fa)->locale(), AppLocale::fa);
    }

    void aFailedLoadLeavesTheLanguageAsItWas() {
        LocaleSettings settings;
        TranslationProvider provider(settings);
        TestSupport::run(settings.setLocale(AppLocale::de));
        QSignalSpy textsChanged(&provider, &TranslationProvider::textsChanged);
        loads().failing = {AppLocale::fa};
        QCOMPARE(failureOf(settings.setLocale(AppLocale::fa)), QStringLiteral("table could not be read"));
        QCOMPARE(settings.currentLocale(), std::optional(AppLocale::de));
        QCOMPARE(provider.texts().locale(), AppLocale::de);
        QCOMPARE(textsChanged.size(), 0);
        // Not stuck as loading: the next request loads again and succeeds.
        QVERIFY(!settings.isLoading(AppLocale::fa));
        loads().failing.clear();
        TestSupport::run(settings.setLocale(AppLocale::fa));
        QCOMPARE(provider.texts().locale(), AppLocale::fa);
        // One failed load and one that succeeded: the failure was not kept as a result.
        QCOMPARE(loads().started.count(AppLocale::fa), 2);
    }

    void overlappingRequestsLoadOnceAndFollowTheLoad() {
        LocaleSettings settings;
        TranslationProvider provider(settings);
        loads().hold = true;
        auto first = settings.setLocale(AppLocale::zh);
        QTRY_COMPARE(loads().started.size(), 1);
        // The second request goes on without waiting: Chinese is current, English answers.
        QCOMPARE(TestSupport::run(settings.setLocale(AppLocale::zh)), AppLocale::zh);
        QCOMPARE(settings.currentLocale(), std::optional(AppLocale::zh));
        QCOMPARE(settings.currentTranslations().locale(), AppLocale::en);
        QCOMPARE(provider.texts().locale(), AppLocale::en);
        loads().hold = false;
        TestSupport::run(std::move(first));
        QCOMPARE(settings.currentTranslations().locale(), AppLocale::zh);
        QCOMPARE(provider.texts().locale(), AppLocale::zh);
        // Two requests but one load: the second did not start another while the first was still
        // held.
        QCOMPARE(loads().started.size(), 1);
    }

    void aFailedOverlappingLoadTakesBackTheLanguage() {
        LocaleSettings settings;
        TranslationProvider provider(settings);
        TestSupport::run(settings.setLocale(AppLocale::de));
        // Set only now, because the run that loads de would never finish on a held load.
        loads().hold = true;
        loads().failing = {AppLocale::ar};
        auto first = settings.setLocale(AppLocale::ar);
        // Looks for ar itself, as de is already in the record and a bare size would have to count
        // it.
        QTRY_VERIFY(loads().started.contains(AppLocale::ar));
        TestSupport::run(settings.setLocale(AppLocale::ar));
        QCOMPARE(settings.currentLocale(), std::optional(AppLocale::ar));
        // Attached once ar is current, so the single signal counted below is the return to de
        // after the failure.
        QSignalSpy localeChanged(&settings, &LocaleSettings::localeChanged);
        loads().hold = false;
        QCOMPARE(failureOf(std::move(first)), QStringLiteral("table could not be read"));
        QCOMPARE(settings.currentLocale(), std::optional(AppLocale::de));
        QCOMPARE(localeChanged.size(), 1);
        QCOMPARE(settings.currentTranslations().locale(), AppLocale::de);
        QCOMPARE(provider.texts().locale(), AppLocale::de);
    }

    // t() and the views read the installed settings; once those go, English answers again.
    void textsFollowTheInstalledSettings() {
        {
            // The block ends the life of the installed settings. The provider is declared after
            // them and so is destroyed first, while the settings it was built on still exist.
            LocaleSettings installed;
            LocaleSettings::setCurrent(&installed);
            TranslationProvider provider(LocaleSettings::current());
            TestSupport::run(installed.setLocale(AppLocale::de));
            QCOMPARE(t().locale(), AppLocale::de);
            QCOMPARE(TranslationProvider::of().locale(), AppLocale::de);
        }
        QCOMPARE(t().locale(), AppLocale::en);
        QVERIFY(&LocaleSettings::current() != nullptr);
    }

    void viewsNeedAProvider() {
        // The current settings must have no provider at this point, or of() would not throw and
        // QFAIL would end the test.
        QVERIFY(!LocaleSettings::current().provider());
        try {
            TranslationProvider::of();
            QFAIL("no provider, no texts");
        } catch (const std::logic_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Please wrap your app with \"TranslationProvider\"."));
        }
    }
};

TOLVANE_TEST_MAIN(LocaleSettingsTest)
#include "tst_locale_settings.moc"
