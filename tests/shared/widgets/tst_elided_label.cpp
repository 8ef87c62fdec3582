#include "shared/widgets/elided_label.h"
#include "shared/widgets/elided_text.h"
#include "support/test_main.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {
// The lines laid out over the whole text, however long: what elidedLines must give.
QStringList wholeTextLines(const QFont& font, const QString& text, int width, int maxLines) {
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const QFontMetrics metrics(font);
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            lines << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}
} // namespace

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

    // A long text (a note's body on its card) is laid out only as far as its lines reach; the
    // lines are the same as over the whole text, also where its beginning holds no break or
    // where the whole text fits after all.
    void longTextsGiveTheLinesOfTheWholeText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("maxLines");
        const QString words =
            QStringLiteral("The plan for the week was read again, and the open questions were "
                           "put to the team; answers follow with their dates. ")
                .repeated(40);
        const QString arabic =
            QStringLiteral("قرأنا خطة الأسبوع مرة أخرى وطرحنا الأسئلة على الفريق. ").repeated(60);
        QTest::newRow("words, narrow, four lines") << words << 120 << 4;
        QTest::newRow("words, wide, four lines") << words << 420 << 4;
        QTest::newRow("words, one line") << words << 200 << 1;
        QTest::newRow("one long run, then words")
            << QString(QStringLiteral("x")).repeated(700) + words << 150 << 3;
        QTest::newRow("right to left") << arabic << 180 << 4;
        QTest::newRow("fits on its lines") << QStringLiteral("short words ").repeated(30) << 2000 << 4;
        // Marks without width: a long beginning of the text fits on a line after all.
        QTest::newRow("marks without width") << QStringLiteral("a") + QString(QChar(0x0301)).repeated(400) +
                                                    QStringLiteral(" and then the words")
                                             << 200 << 2;
        QTest::newRow("ends just after the last line") << QStringLiteral("word ").repeated(80) << 90 << 4;
    }
    void longTextsGiveTheLinesOfTheWholeText() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, maxLines);
        QFont font;
        font.setPixelSize(13);
        QCOMPARE(elidedLines(font, text, width, maxLines), wholeTextLines(font, text, width, maxLines));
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

    // A workspace's icon is drawn 1.6 times the text's size, whether that size is given in points
    // or in pixels (the rail's and the list's fonts), so both load the emoji's font once. A word
    // in place of the emoji is made smaller until it fits its box.
    void theWorkspaceIconFontIsOneSizeAndAWordFits() {
        QFont points;
        points.setPointSizeF(9);
        QCOMPARE(workspaceIconFont(points).pointSizeF(), 14.4);
        QFont pixels;
        pixels.setPixelSize(12);
        const QFont scaled = workspaceIconFont(pixels);
        QCOMPARE(scaled.pixelSize(), -1);
        QVERIFY(qAbs(scaled.pointSizeF() - QFontInfo(pixels).pointSizeF() * 1.6) < 0.01);

        const QString word = QStringLiteral("Workshop");
        const QFont fitted = fittedFont(workspaceIconFont(points), word, 34);
        QVERIFY(QFontMetrics(fitted).horizontalAdvance(word) <= 34 || fitted.pointSizeF() == 6);
        QCOMPARE(fittedFont(workspaceIconFont(points), QStringLiteral("W"), 34).pointSizeF(), 14.4);
    }
};

TOLVANE_TEST_MAIN(ElidedLabelTest)
#include "tst_elided_label.moc"
