#include "core/providers/registry.h"
#include "core/providers/state_holder.h"
#include "core/utils/exception_text.h"
#include "core/utils/id_source.h"
#include "core/utils/json_text.h"
#include "core/utils/paths.h"
#include "core/utils/spawn.h"
#include "support/fake_clock.h"
#include "support/test_home.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <qcorotimer.h>
#include <stdexcept>

// Qt Test calls the private slots itself; a slot whose name ends in _data fills a table, and the
// slot of the same name then runs once for each row.
class CoreUtilsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void idsNeverRepeatWithinOneMillisecond() {
        FakeClock clock(5000);
        IdSource ids;
        // The expected values are the clock's reading or one more than the last value, whichever
        // is greater: with the clock still at 5000 they run 5000, 5001, 5002. The prefix plays no
        // part in the count, so ids of different kinds do not share a number either.
        QCOMPARE(ids.next(QStringLiteral("ws_")), QStringLiteral("ws_5000"));
        QCOMPARE(ids.next(QStringLiteral("pag_")), QStringLiteral("pag_5001"));
        QCOMPARE(ids.next(), QStringLiteral("5002"));
        clock.setMs(10000);
        QCOMPARE(ids.next(QStringLiteral("alm_")), QStringLiteral("alm_10000"));
        // A clock that steps back never makes an id repeat.
        clock.setMs(100);
        // The count is shared with next(): the last value was 10000 and the clock now says 100, so
        // 10001 follows.
        QCOMPARE(ids.nextValue(), 10001);
    }

    // Ids and names the server sends as numbers or other values still read as the same text.
    void jsonValueText_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << QJsonValue(QStringLiteral("ws 7")) << QStringLiteral("ws 7");
        QTest::newRow("whole number") << QJsonValue(42.0) << QStringLiteral("42");
        // Thirteen digits must come out in full; QString::number with its default six significant
        // digits would give 9.0072e+12.
        QTest::newRow("large whole number") << QJsonValue(9007199254740.0) << QStringLiteral("9007199254740");
        QTest::newRow("fraction") << QJsonValue(2.5) << QStringLiteral("2.5");
        QTest::newRow("true") << QJsonValue(true) << QStringLiteral("true");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QStringLiteral("null");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QStringLiteral("null");
        QTest::newRow("array") << QJsonValue(QJsonArray{1, QStringLiteral("a")})
                               << QStringLiteral("[1,\"a\"]");
        QTest::newRow("object") << QJsonValue(QJsonObject{{QStringLiteral("k"), 1}})
                                << QStringLiteral("{\"k\":1}");
    }
    void jsonValueText() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        // The leading :: reaches the free function; without it this slot's own name would hide it.
        QCOMPARE(::jsonValueText(value), text);
    }

    void documentsFollowsHome() {
        TestHome home;
        QCOMPARE(Paths::documents(), home.documents());
    }

    void registryCreatesOnceAndDestroysInReverse() {
        // Declared outside the inner scope because the lambdas still write to it, by reference,
        // while the objects are torn down.
        QStringList destroyed;
        int created = 0;
        {
            Registry registry;
            Provider<QObject> first(QStringLiteral("first"), [&](Registry&) {
                ++created;
                auto* o = new QObject;
                connect(o, &QObject::destroyed, [&destroyed] { destroyed << QStringLiteral("first"); });
                return o;
            });
            Provider<QObject> second(QStringLiteral("second"), [&](Registry& r) {
                // Reading first from inside this factory creates it while second is still being
                // made. The reverse order of destruction then takes second away before the object
                // it was built on.
                r.read(first);
                auto* o = new QObject;
                connect(o, &QObject::destroyed, [&destroyed] { destroyed << QStringLiteral("second"); });
                return o;
            });
            QObject* a = registry.read(second);
            QCOMPARE(registry.read(second), a);
            QCOMPARE(created, 1);
        }
        QCOMPARE(destroyed, (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    }

    void familyMembersAreDistinct() {
        Registry registry;
        ProviderFamily<StateHolder<QString>, QString> family(
            QStringLiteral("label"),
            [](Registry&, const QString& arg) { return new StateHolder<QString>(arg); });
        auto* a = registry.read(family(QStringLiteral("a")));
        auto* b = registry.read(family(QStringLiteral("b")));
        QVERIFY(a != b);
        QCOMPARE(a->state(), QStringLiteral("a"));
        // An equal argument leads back to the same object, so the argument's value is what tells
        // members apart.
        QCOMPARE(registry.read(family(QStringLiteral("a"))), a);
    }

    void holderEmitsOnlyOnRealChange() {
        StateHolder<int> holder(1);
        QSignalSpy spy(&holder, &HolderBase::changed);
        holder.set(1);
        QCOMPARE(spy.count(), 0);
        holder.set(2);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(holder.previous(), 1);
        QCOMPARE(holder.state(), 2);
    }

    void runGivesResultsAndRethrowsEscapingErrors() {
        QCOMPARE(TestSupport::run([]() -> QCoro::Task<int> {
                     // The sleep suspends the task, so run() has to keep events going until the
                     // timer fires before there is a 7 to return.
                     co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                     co_return 7;
                 }()),
                 7);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, TestSupport::run([]() -> QCoro::Task<> {
                                     co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                                     throw std::runtime_error("late");
                                 }()));
    }

    void spawnedTaskRunsToEndAndReportsEscapingErrors() {
        QStringList reports;
        SpawnErrors::setHandler(
            [&](const QString& ctx, const QString& msg) { reports << ctx + QLatin1Char(':') + msg; });
        bool finished = false;
        // The flag is passed as a parameter, not captured: the lambda is a temporary that is gone
        // once this statement ends, while parameters are copied into the coroutine's frame and
        // outlive the sleep.
        spawn([](bool* done) -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            *done = true;
        }(&finished));
        spawn(
            []() -> QCoro::Task<int> {
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                throw std::runtime_error("boom");
            }(),
            QStringLiteral("job"));
        // Nothing awaits the spawned tasks, so the QTRY macros run the event loop until their
        // timers have fired.
        QTRY_VERIFY(finished);
        QTRY_COMPARE(reports, QStringList{QStringLiteral("job:boom")});
        // The handler refers to the local list, so it is taken out before that list goes away.
        SpawnErrors::setHandler({});
    }

    // What a catch-all handler logs: the message of a standard exception, a plain word for
    // anything else, and no crash when nothing is being handled.
    void currentExceptionTextNamesWhatWasCaught() {
        const auto caught = [](auto thrown) {
            try {
                throw thrown;
            } catch (...) {
                // Called while the exception is still being handled; once the catch block is left
                // there is no current exception to describe.
                return currentExceptionText();
            }
        };
        QCOMPARE(caught(std::runtime_error("disk full")), QStringLiteral("disk full"));
        // Derives from std::logic_error, not std::runtime_error, so the message has to be found
        // through their common base, std::exception.
        QCOMPARE(caught(std::out_of_range("row 7")), QStringLiteral("row 7"));
        QCOMPARE(caught(42), QStringLiteral("unknown exception"));
        QCOMPARE(currentExceptionText(), QStringLiteral("no exception"));
    }
};

TOLVANE_TEST_MAIN(CoreUtilsTest)
#include "tst_core_utils.moc"
