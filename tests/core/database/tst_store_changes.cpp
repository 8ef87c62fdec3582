// The one change channel: a reader of some tables is called once per burst of reports naming
// them, after the turn that brought them, once it is no longer busy, and never after its context.
#include "core/database/store_changes.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <memory>

namespace {
constexpr TableMask kNotes = tableBit(TableId::Notes);

// A report as the store delivers it after a commit.
void report(TestStore& store, TableMask tables) {
    Q_EMIT store->tablesChanged(tables);
}
} // namespace

class StoreChangesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aBurstReloadsOnceInALaterTurn() {
        TestStore store;
        QObject context;
        int reloads = 0;
        StoreChanges::follow(&store.db(), kNotes | tableBit(TableId::Goals), &context,
                             [&reloads] { ++reloads; });

        // A real commit to a followed table.
        TestSupport::run(store->insertRow(TestSupport::plainNote(QStringLiteral("n1"))));
        QTRY_COMPARE(reloads, 1);

        // A pull's commit and the push results that follow it in the same turn: one reload, and
        // not inside the report, where the writer is still on the stack.
        report(store, kNotes);
        report(store, tableBit(TableId::Goals));
        report(store, kNotes | tableBit(TableId::Timings));
        QCOMPARE(reloads, 1);
        TestSupport::settle(store.db());
        QCOMPARE(reloads, 2);

        // Tables nobody follows here change nothing.
        report(store, tableBit(TableId::Timings) | tableBit(TableId::Workspaces));
        TestSupport::settle(store.db());
        QCOMPARE(reloads, 2);

        // A report after the reload ran is a change of its own, never folded into the last one.
        report(store, kNotes);
        TestSupport::settle(store.db());
        QCOMPARE(reloads, 3);
    }

    void aBusyReaderTakesWhatCameMeanwhileOnceDone() {
        TestStore store;
        QObject context;
        bool busy = true;
        int asked = 0;
        int reloads = 0;
        StoreChanges::followWhenIdle(
            &store.db(), kNotes, &context,
            [&busy, &asked] {
                ++asked;
                return busy;
            },
            [&reloads] { ++reloads; });

        report(store, kNotes);
        // Asked again while busy, without reloading; further reports wait with the first one.
        QTRY_VERIFY(asked >= 2);
        report(store, kNotes);
        report(store, kNotes);
        const int askedBefore = asked;
        QTRY_VERIFY(asked > askedBefore);
        QCOMPARE(reloads, 0);

        busy = false;
        QTRY_COMPARE(reloads, 1);
        // Idle, nothing more is due: the reader is not asked again.
        const int askedWhenDone = asked;
        TestSupport::settle(store.db());
        QCOMPARE(asked, askedWhenDone);
        QCOMPARE(reloads, 1);

        // An idle reader reloads at the next turn.
        report(store, kNotes);
        TestSupport::settle(store.db());
        QCOMPARE(reloads, 2);
    }

    void nothingOutlivesTheContext_data() {
        QTest::addColumn<bool>("busyFirst");
        QTest::newRow("gone before the report") << false;
        QTest::newRow("gone while the reader is busy") << true;
    }
    void nothingOutlivesTheContext() {
        QFETCH(bool, busyFirst);
        TestStore store;
        auto context = std::make_unique<QObject>();
        int asked = 0;
        int reloads = 0;
        StoreChanges::followWhenIdle(
            &store.db(), kNotes, context.get(),
            [&asked, busyFirst] {
                ++asked;
                return busyFirst;
            },
            [&reloads] { ++reloads; });
        if (busyFirst) {
            report(store, kNotes);
            QTRY_VERIFY(asked >= 2);
        }
        context.reset();
        const int askedAtTheEnd = asked;
        report(store, kNotes);
        TestSupport::settle(store.db());
        QTest::qWait(120);
        QCOMPARE(asked, askedAtTheEnd);
        QCOMPARE(reloads, 0);
    }

    // A report already on its way when the context goes is dropped with it.
    void aReloadDueWhenTheContextGoesIsDropped() {
        TestStore store;
        auto context = std::make_unique<QObject>();
        int reloads = 0;
        StoreChanges::follow(&store.db(), kNotes, context.get(), [&reloads] { ++reloads; });
        report(store, kNotes);
        context.reset();
        TestSupport::settle(store.db());
        QCOMPARE(reloads, 0);
    }

    void withoutAStoreNothingIsFollowed() {
        QObject context;
        int reloads = 0;
        StoreChanges::follow(nullptr, kNotes, &context, [&reloads] { ++reloads; });
        QCoreApplication::processEvents();
        QCOMPARE(reloads, 0);
    }
};

TOLVANE_TEST_MAIN(StoreChangesTest)
#include "tst_store_changes.moc"
