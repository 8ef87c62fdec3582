/*
 * Checks how long an entry lasts at each position, that a record enters once, and that a card can
 * go halfway through. The tests follow an entry from two sides, the graphics effect on the card
 * and the animator's count of running entries. Both must be clear again once the entry ends.
 */
#include "shared/widgets/entry_animation.h"
#include "support/test_main.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

class EntryAnimationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theDurationGrowsWithThePositionUpToTheSeventh_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("ms");
        // Each place adds 40 ms to 250, up to position 6: 250 + 6 * 40 = 490. Position 19 would
        // give 1010 but stays at 490.
        QTest::newRow("first") << 0 << 250;
        QTest::newRow("second") << 1 << 290;
        QTest::newRow("seventh") << 6 << 490;
        QTest::newRow("twentieth") << 19 << 490;
    }
    void theDurationGrowsWithThePositionUpToTheSeventh() {
        QFETCH(int, position);
        QFETCH(int, ms);
        QCOMPARE(EntryAnimator::durationMs(position), ms);
    }

    void aCardEntersOnceAndTakesClicksAtOnce() {
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        auto* card = new QPushButton(QStringLiteral("Card"), &host);
        column->addWidget(card);
        host.resize(200, 100);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        EntryAnimator animator;
        QVERIFY(animator.enter(card, QStringLiteral("r1"), 0));
        auto* effect = qobject_cast<EntryEffect*>(card->graphicsEffect());
        QVERIFY(effect);
        QVERIFY(effect->progress() < 1);
        QCOMPARE(animator.running(), 1);
        // Input is never held back by the entry.
        QSignalSpy clicks(card, &QPushButton::clicked);
        QTest::mouseClick(card, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
        // The drawing slides within 16 pixels below the card.
        QCOMPARE(effect->boundingRectFor(QRectF(0, 0, 100, 40)), QRectF(0, 0, 100, 56));
        // From here `effect` must not be used, as the card drops its effect when the entry ends.
        QTRY_COMPARE_WITH_TIMEOUT(animator.running(), 0, 2000);
        QVERIFY(!card->graphicsEffect());
        // The same record never enters again, even with a new card.
        auto* again = new QPushButton(QStringLiteral("Card"), &host);
        // The refusal hangs on the key "r1", not on the widget.
        QVERIFY(!animator.enter(again, QStringLiteral("r1"), 0));
        QVERIFY(!again->graphicsEffect());
        QVERIFY(animator.hasEntered(QStringLiteral("r1")));
    }

    void aCardRemovedDuringItsEntryLeavesNothingRunning() {
        QWidget host;
        auto* card = new QWidget(&host);
        host.show();
        EntryAnimator animator;
        QVERIFY(animator.enter(card, QStringLiteral("r1"), 3));
        QCOMPARE(animator.running(), 1);
        // The count is read with no event loop in between, so it must drop during the deletion
        // itself.
        delete card;
        QCOMPARE(animator.running(), 0);
    }
};

TOLVANE_TEST_MAIN(EntryAnimationTest)
#include "tst_entry_animation.moc"
