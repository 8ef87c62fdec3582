#include "shared/widgets/emoji_plate.h"

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <algorithm>

namespace {
const QColor kFace(0x5B, 0x4E, 0xE8);

// The columns of the button that hold ink (anything but its face) in the rows of its text.
QList<bool> inkColumns(QPushButton& button, Qt::LayoutDirection direction) {
    button.setLayoutDirection(direction);
    button.setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                        "border-radius: 12px; padding: 6px 9px; }")
                             .arg(kFace.name()));
    button.resize(button.sizeHint());
    const QImage image = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QList<bool> ink;
    for (int x = 0; x < image.width(); ++x) {
        bool any = false;
        for (int y = image.height() / 2 - 5; y <= image.height() / 2 + 5; ++y) {
            const QColor c = image.pixelColor(x, y);
            any = any || qAbs(c.red() - kFace.red()) + qAbs(c.green() - kFace.green()) +
                                 qAbs(c.blue() - kFace.blue()) >
                             90;
        }
        ink << any;
    }
    return ink;
}

// The share of the columns that agree when `b` is moved by `dx`.
double alike(const QList<bool>& a, const QList<bool>& b, int dx) {
    int same = 0;
    for (int x = 0; x < a.size(); ++x)
        same += a.at(x) == b.value(x + dx, false) ? 1 : 0;
    return double(same) / double(a.size());
}
} // namespace

class EmojiLabelButtonTest : public QObject {
    Q_OBJECT

private slots:
    // The button with its emoji drawn once looks as the button with the emoji in its text: as
    // wide, with the emoji and the label where they stood and as far apart (a pixel off at most).
    void looksAsTheEmojiInTheText_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QString>("label");
        QTest::newRow("left to right")
            << Qt::LeftToRight << QStringLiteral("📊") << QStringLiteral("Dashboard");
        QTest::newRow("with a variation selector")
            << Qt::LeftToRight << QStringLiteral("⏱️") << QStringLiteral("Timer");
    }
    void looksAsTheEmojiInTheText() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, emoji);
        QFETCH(QString, label);
        QPushButton text(emoji + QLatin1Char(' ') + label);
        EmojiLabelButton pictured(emoji, label);
        const QList<bool> expected = inkColumns(text, direction);
        const QList<bool> actual = inkColumns(pictured, direction);
        QVERIFY2(qAbs(actual.size() - expected.size()) <= 1,
                 qPrintable(QStringLiteral("%1 against %2").arg(actual.size()).arg(expected.size())));
        const double best =
            std::max({alike(expected, actual, -1), alike(expected, actual, 0), alike(expected, actual, 1)});
        QVERIFY2(best > 0.97, qPrintable(QString::number(best)));
        // Where a colour font draws it, the emoji is the button's icon and the label its text.
        if (!emojiLabelIcon(emoji, pictured.font(), pictured.devicePixelRatioF(), direction).isNull()) {
            QCOMPARE(pictured.text(), label);
            QVERIFY(!pictured.icon().isNull());
        }
    }
};

QTEST_MAIN(EmojiLabelButtonTest)
#include "tst_emoji_label_button.moc"
