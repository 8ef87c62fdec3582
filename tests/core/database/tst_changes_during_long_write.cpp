// What follows the store's changes while a long write is under way (a pull applying its answer):
// reports that come meanwhile are taken once, after it, and never by a follower gone by then.
#include "core/database/store_changes.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QPointer>

using TestSupport::run;

class ChangesDuringLongWriteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Writes during the long write reload nothing until it ends, then once, reading all of
    // them; a follower that went meanwhile is not called.
    void reportsDuringALongWriteReloadOnceAfterIt() {
        TestStore store;
        QObject follower;
        int reloads = 0;
        int rowsSeen = 0;
        StoreChanges::follow(&store.db(), tableBit(TableId::Notes), &follower, [&] {
            ++reloads;
            rowsSeen = int(run(store->select(Query<Note>())).size());
        });
        auto gone = std::make_unique<QObject>();
        int goneReloads = 0;
        StoreChanges::follow(&store.db(), tableBit(TableId::Notes), gone.get(), [&] { ++goneReloads; });

        std::shared_ptr<void> write = store->markLongWrite();
        QVERIFY(store->longWriteUnderWay());
        QSignalSpy ended(&store.db(), &AppDatabase::longWriteEnded);
        for (int i = 0; i < 3; ++i)
            run(store->insertRow(TestSupport::plainNote(QStringLiteral("n%1").arg(i))));
        // Many turns of the event loop: a reload would have come by now.
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(reloads, 0);
        QCOMPARE(goneReloads, 0);

        gone.reset();
        write.reset();
        QCOMPARE(ended.size(), 1);
        QVERIFY(!store->longWriteUnderWay());
        QTRY_COMPARE(reloads, 1);
        QCOMPARE(rowsSeen, 3);
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(reloads, 1);
        QCOMPARE(goneReloads, 0);

        // With no long write under way, a write reloads as before.
        run(store->insertRow(TestSupport::plainNote(QStringLiteral("n3"))));
        QTRY_COMPARE(reloads, 2);
        QCOMPARE(rowsSeen, 4);
    }
};

TOLVANE_TEST_MAIN(ChangesDuringLongWriteTest)
#include "tst_changes_during_long_write.moc"
