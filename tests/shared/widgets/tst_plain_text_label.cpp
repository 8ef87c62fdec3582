/*
 * Paints a label red on black and measures the span of its ink to tell which side the text stands
 * on, for each mix of interface direction, alignment and script. A second test compares size hints
 * to show that markup is not interpreted.
 */
#include "shared/widgets/plain_text_label.h"
#include "support/test_main.h"
#include "support/ui/label_ink.h"

class PlainTextLabelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A text sits at the interface's start (or end) whatever the direction of its own letters.
    void sidesFollowTheInterfaceDirection_data() {
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("onTheRight");
        QTest::newRow("latin name, left-to-right") << false << int(Qt::AlignLeading) << "demo" << false;
        QTest::newRow("latin name, right-to-left") << true << int(Qt::AlignLeading) << "demo" << true;
        QTest::newRow("arabic text, right-to-left") << true << int(Qt::AlignLeading) << "مرحبا" << true;
        QTest::newRow("counter at the end, right-to-left")
            << true << int(Qt::AlignTrailing) << "12/50" << false;
        // Qt mirrors left and right in a right-to-left layout unless AlignAbsolute is set, so this
        // row keeps its side.
        QTest::newRow("absolute right stays right")
            << true << int(Qt::AlignRight | Qt::AlignAbsolute) << "demo" << true;
    }
    void sidesFollowTheInterfaceDirection() {
        QFETCH(bool, rightToLeft);
        QFETCH(int, alignment);
        QFETCH(QString, text);
        QFETCH(bool, onTheRight);
        PlainTextLabel label(text);
        label.setAlignment(Qt::Alignment(alignment) | Qt::AlignVCenter);
        paintRedOnBlack(label);
        label.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        const auto [first, last] = inkSpan(label);
        // A label that drew nothing must fail here, since an empty span could still pass one of
        // the one-sided checks below.
        QVERIFY(last > first);
        if (onTheRight)
            QVERIFY2(first > 200, qPrintable(QString::number(first)));
        else
            QVERIFY2(last < 200, qPrintable(QString::number(last)));
    }

    void markupIsShownAsTyped() {
        PlainTextLabel label(QStringLiteral("<b>bold</b> &amp;"));
        QCOMPARE(label.textFormat(), Qt::PlainText);
        // Tags and the entity count as typed, 17 characters against 6, so the hint must be wider
        // than that of the rendered text.
        QVERIFY(label.sizeHint().width() > PlainTextLabel(QStringLiteral("bold &")).sizeHint().width());
    }
};

TOLVANE_TEST_MAIN(PlainTextLabelTest)
#include "tst_plain_text_label.moc"
