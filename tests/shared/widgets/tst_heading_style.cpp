/*
 * Checks the letter spacing of headings and the height of their labels. Spacing would pull apart
 * scripts whose letters join, so it is left out for them. The label test measures the ink of
 * accented capitals and compares it with the height the label asks for.
 */
#include "shared/widgets/heading_style.h"
#include "support/test_main.h"

#include <QLabel>

class HeadingStyleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void spacingLeftOutForJoiningScripts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("joins");
        QTest::newRow("English") << QStringLiteral("PINNED") << false;
        QTest::newRow("Spanish") << QStringLiteral("PERSONALIZACIÓN") << false;
        QTest::newRow("Portuguese") << QStringLiteral("PERSONALIZAÇÃO") << false;
        // Chinese is spaced too: what counts is whether letters join, not whether the script is
        // Latin.
        QTest::newRow("Chinese") << QStringLiteral("已固定") << false;
        QTest::newRow("Persian") << QStringLiteral("سنجاق شده") << true;
        QTest::newRow("Arabic") << QStringLiteral("مثبتة") << true;
    }
    void spacingLeftOutForJoiningScripts() {
        QFETCH(QString, text);
        QFETCH(bool, joins);
        QCOMPARE(HeadingStyle::joinsLetters(text), joins);
        const QFont spaced = HeadingStyle::spaced(QFont(), text, QFont::AbsoluteSpacing, 1);
        // An untouched QFont has percentage spacing of 0, while a spaced one has absolute spacing
        // of 1. The left side is therefore true only where no spacing was set.
        QCOMPARE(spaced.letterSpacing() == 0 || spaced.letterSpacingType() == QFont::PercentageSpacing,
                 joins);
    }

    // The label's box holds the marks over capitals.
    void marksOverCapitalsFitTheLabel_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("acute") << QStringLiteral("PERSONALIZACIÓN");
        QTest::newRow("tilde") << QStringLiteral("PERSONALIZAÇÃO");
        QTest::newRow("ring") << QStringLiteral("ÅÄÖ");
    }
    void marksOverCapitalsFitTheLabel() {
        QFETCH(QString, text);
        QLabel label;
        QFont font = label.font();
        font.setPixelSize(12);
        font.setBold(true);
        label.setFont(font);
        HeadingStyle::apply(&label, text, QFont::AbsoluteSpacing, 1);
        label.adjustSize();
        // Read back after `apply`, so the measure uses the font the label ended up with.
        const QFontMetrics metrics(label.font());
        // Heights above the baseline are negative: a top of -13 means 13 pixels of ink, and with a
        // descent of 3 the label needs 16.
        const int inkAboveBaseline = -metrics.tightBoundingRect(text).top();
        // The label asks for room for the ink above the baseline and the descent below it.
        const int needed = inkAboveBaseline + metrics.descent();
        QVERIFY2(label.sizeHint().height() >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(label.sizeHint().height()).arg(needed)));
        QCOMPARE(label.text(), text);
    }
};

TOLVANE_TEST_MAIN(HeadingStyleTest)
#include "tst_heading_style.moc"
