#include "support/settle.h"

#include "core/database/app_database.h"
#include "support/test_main.h"

#include <QCoreApplication>

void TestSupport::settle(AppDatabase& db) {
    // The worker runs its jobs in order, so a round trip returns after every job posted before
    // it; each round lets the continuations of the last one post theirs.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        run(db.customSelect(QStringLiteral("SELECT 1")));
        QVERIFY(QTest::qWaitFor([&db] { return db.operationsInFlight() == 0; }));
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}
