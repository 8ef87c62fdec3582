#include "shared/widgets/elided_label.h"
#include "support/test_main.h"

#include <QFontMetrics>
#include <QVBoxLayout>

class ElidedLabelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsAtMostItsLinesAndKeepsTheWholeText_data() {
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<bool>("atLeast");
        QTest::newRow("one line, exact height") << 1 << false;
        QTest::newRow("two lines, exact height") << 2 << false;
        QTest::newRow("two lines, at least that high") << 2 << true;
    }
    void showsAtMostItsLinesAndKeepsTheWholeText() {
        QFETCH(int, maxLines);
        QFETCH(bool, atLeast);
        const QString full =
            QStringLiteral("Plan the <b>spring</b> garden: beds, seeds, paths and a bench by the pond");
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* label = new ElidedLabel(full, maxLines, &window);
        if (atLeast)
            label->setHeightMode(ElidedLabel::Height::AtLeastLines);
        column->addWidget(label);
        column->addStretch(1);
        window.resize(160, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QStringList lines = label->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), maxLines);
        QVERIFY(lines.last().endsWith(QStringLiteral("…")));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->fullText(), full);
        QCOMPARE(label->toolTip(), full);
        QCOMPARE(label->accessibleName(), full);
        const int linesHigh = QFontMetrics(label->font()).lineSpacing() * maxLines;
        QCOMPARE(label->minimumHeight(), linesHigh);
        QCOMPARE(label->maximumHeight() == linesHigh, !atLeast);

        // Room for the whole text shows it whole, on one line.
        window.resize(2000, 300);
        QTRY_COMPARE(label->text(), full);
        QCOMPARE(label->minimumHeight(), QFontMetrics(label->font()).lineSpacing());
    }

    void aNewFontReflowsTheText() {
        ElidedLabel label(QStringLiteral("A title that needs two lines at this width"), 2);
        label.resize(150, 40);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QFont big = label.font();
        big.setPixelSize(30);
        label.setFont(big);
        QCOMPARE(label.minimumHeight(),
                 QFontMetrics(big).lineSpacing() * int(label.text().count(QLatin1Char('\n')) + 1));
        QVERIFY(label.text().endsWith(QStringLiteral("…")));
    }
};

TOLVANE_TEST_MAIN(ElidedLabelTest)
#include "tst_elided_label.moc"
