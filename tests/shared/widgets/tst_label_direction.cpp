#include "shared/widgets/label_direction.h"
#include "support/test_main.h"
#include "support/ui/label_ink.h"

namespace {
// Which side the ink is on: -1 left, 0 the middle, 1 right.
int side(QLabel& label) {
    const auto [first, last] = inkSpan(label);
    if (last <= first)
        return -2;
    if (last < 200)
        return -1;
    if (first > 200)
        return 1;
    return 0;
}
} // namespace

class LabelDirectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { LabelDirection::install(); }

    // A plain label's text stands at the interface's start (or end, or middle), whatever the
    // direction of its own letters.
    void textsStandWhereTheInterfaceStarts_data() {
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("side");
        QTest::newRow("date, right-to-left") << true << int(Qt::AlignLeft) << "2026-12-17" << 1;
        QTest::newRow("latin word, right-to-left") << true << int(Qt::AlignLeading) << "Today" << 1;
        QTest::newRow("count at the end, right-to-left") << true << int(Qt::AlignRight) << "12" << -1;
        QTest::newRow("latin word, left-to-right") << false << int(Qt::AlignLeft) << "Today" << -1;
        QTest::newRow("centred stays centred") << true << int(Qt::AlignHCenter) << "12" << 0;
        QTest::newRow("absolute left stays left")
            << true << int(Qt::AlignLeft | Qt::AlignAbsolute) << "Today" << -1;
    }
    void textsStandWhereTheInterfaceStarts() {
        QFETCH(bool, rightToLeft);
        QFETCH(int, alignment);
        QFETCH(QString, text);
        QFETCH(int, side);
        QLabel label(text);
        label.setAlignment(Qt::Alignment(alignment) | Qt::AlignVCenter);
        paintRedOnBlack(label);
        label.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(::side(label), side);
    }

    // The side moves with the interface's direction, and an alignment the code sets later is
    // the one followed from then on.
    void theSideFollowsLaterChanges() {
        QLabel label(QStringLiteral("2026-12-17"));
        paintRedOnBlack(label);
        QCOMPARE(side(label), -1);
        label.setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(side(label), 1);
        label.setLayoutDirection(Qt::LeftToRight);
        QCOMPARE(side(label), -1);
        label.setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        label.setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(side(label), -1);
        label.setLayoutDirection(Qt::LeftToRight);
        QCOMPARE(side(label), 1);
    }
};

TOLVANE_TEST_MAIN(LabelDirectionTest)
#include "tst_label_direction.moc"
