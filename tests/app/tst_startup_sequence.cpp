/*
 * Runs `runStartup` against a fake set of steps and checks which steps finish, in what order, and
 * with which values. Each fake step appends a line to a shared list, the awaited ones after a
 * short sleep, and values returned by early steps reappear in the lines of later ones. The
 * finished list is compared with one expected list, so a missing, repeated or reordered step fails
 * the test. A second run makes two steps throw and expects the remaining lines unchanged, plus two
 * reported failures.
 */
#include "app/startup_sequence.h"
#include "core/providers/registry.h"
#include "support/test_main.h"

#include <qcorotimer.h>
#include <stdexcept>

namespace {
// Records every step; the awaited ones take a while, so a step that did not wait for the one
// before it would show up out of order.
class RecordingSteps final : public StartupSteps {
public:
    // Holds finished steps only: a step that throws leaves no line here.
    QStringList order;
    QStringList failures;
    // Set both flags before the run starts; the steps read them only after their sleep.
    bool failNotifications = false;
    bool failWindow = false;
    Registry registry;

    QCoro::Task<> initNotifications() override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        // Thrown after the sleep, so the exception reaches the caller through the awaited task,
        // and before the append, so "2 notifications" stays out of `order`.
        if (failNotifications)
            throw std::runtime_error("no notification service");
        order << QStringLiteral("2 notifications");
    }
    QCoro::Task<QString> loadSavedLanguage() override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        order << QStringLiteral("3 load language");
        // Comes back in two later lines, "3 set locale zh-Hans" and "13 seed zh-Hans ocean", which
        // shows that the loaded code is passed on.
        co_return QStringLiteral("zh-Hans");
    }
    void setLocale(const QString& code) override { order << QStringLiteral("3 set locale ") + code; }
    QCoro::Task<QString> loadSavedPaletteId() override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        order << QStringLiteral("4 load palette");
        // Differs from the language code, so swapped arguments would show as "13 seed ocean
        // zh-Hans".
        co_return QStringLiteral("ocean");
    }
    QCoro::Task<> loadValidationRules() override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        order << QStringLiteral("5 validation rules");
    }
    QCoro::Task<> setUpWindow() override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (failWindow)
            throw std::runtime_error("no window manager");
        order << QStringLiteral("6 window");
    }
    Registry& createRegistry() override {
        order << QStringLiteral("7 registry");
        // A reference to the member, so this object must outlive whatever keeps the registry.
        return registry;
    }
    void createStore(Registry& r) override { order << QStringLiteral("8 store") + same(r); }
    void createManagers(Registry& r) override { order << QStringLiteral("9 managers") + same(r); }
    void startLogFlushTimer() override { order << QStringLiteral("10 flush timer"); }
    void installNotificationHooks(Registry& r) override {
        order << QStringLiteral("11 notification hooks") + same(r);
    }
    void startAlarmChecks(Registry& r) override { order << QStringLiteral("12 alarms") + same(r); }
    void seedLanguageAndPalette(Registry& r, const QString& code, const QString& id) override {
        order << QStringLiteral("13 seed %1 %2").arg(code, id) + same(r);
    }
    void persistPaletteChanges(Registry& r) override {
        order << QStringLiteral("14 palette persistence") + same(r);
    }
    void createUserState(Registry& r) override { order << QStringLiteral("15 user state") + same(r); }
    void createNavigatorKey() override { order << QStringLiteral("16 navigator key"); }
    void showRootView(Registry& r) override { order << QStringLiteral("17 root view") + same(r); }
    void reportFailure(const QString& step, const QString& message) override {
        failures << step + QStringLiteral(": ") + message;
    }

private:
    // Compares addresses, not contents. The right registry adds nothing; another one turns "8
    // store" into "8 store (other registry)", which no longer matches `allSteps`.
    QString same(Registry& r) const {
        return &r == &registry ? QString() : QStringLiteral(" (other registry)");
    }
};

// The texts must match those built in `RecordingSteps` character for character, including the
// joined-on language and palette.
const QStringList allSteps{QStringLiteral("2 notifications"),
                           QStringLiteral("3 load language"),
                           QStringLiteral("3 set locale zh-Hans"),
                           QStringLiteral("4 load palette"),
                           QStringLiteral("5 validation rules"),
                           QStringLiteral("6 window"),
                           QStringLiteral("7 registry"),
                           QStringLiteral("8 store"),
                           QStringLiteral("9 managers"),
                           QStringLiteral("10 flush timer"),
                           QStringLiteral("11 notification hooks"),
                           QStringLiteral("12 alarms"),
                           QStringLiteral("13 seed zh-Hans ocean"),
                           QStringLiteral("14 palette persistence"),
                           QStringLiteral("15 user state"),
                           QStringLiteral("16 navigator key"),
                           QStringLiteral("17 root view")};
} // namespace

class StartupSequenceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsEveryStepInOrderOnOneRegistry() {
        RecordingSteps steps;
        TestSupport::run(runStartup(steps));
        QCOMPARE(steps.order, allSteps);
        QVERIFY(steps.failures.isEmpty());
    }

    void optionalServicesNeverStopStartUp() {
        RecordingSteps steps;
        steps.failNotifications = true;
        // Both fail in one run, so the first failure must not keep the later window step from
        // being tried.
        steps.failWindow = true;
        TestSupport::run(runStartup(steps));
        // A copy, because `allSteps` is shared and const. `removeAll` matches whole strings, so 17
        // lines become 15; a text that matches nothing would be left in and fail the comparison.
        QStringList expected = allSteps;
        expected.removeAll(QStringLiteral("2 notifications"));
        expected.removeAll(QStringLiteral("6 window"));
        QCOMPARE(steps.order, expected);
        // Checks order and wording too: each entry joins the step's name, ": " and the exception's
        // text.
        QCOMPARE(steps.failures, (QStringList{QStringLiteral("notifications: no notification service"),
                                              QStringLiteral("window: no window manager")}));
    }
};

TOLVANE_TEST_MAIN(StartupSequenceTest)
#include "tst_startup_sequence.moc"
