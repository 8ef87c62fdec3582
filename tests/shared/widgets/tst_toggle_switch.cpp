#include "shared/widgets/toggle_switch.h"
#include "support/test_main.h"

#include <QImage>

namespace {
// Where the white knob is drawn, as the x of the brightest column inside the track.
int knobX(ToggleSwitch& toggle) {
    const QImage image = toggle.grab().toImage();
    const int y = image.height() / 2;
    int best = -1;
    int bestLightness = -1;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.alpha() == 255 && c.lightness() > bestLightness && c.red() == c.green() &&
            c.green() == c.blue()) {
            bestLightness = c.lightness();
            best = x;
        }
    }
    return best;
}
} // namespace

class ToggleSwitchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The knob moves to the end of the track when on; the end follows the reading direction, and
    // a click anywhere on the row (the text too) switches it.
    void theKnobFollowsTheStateAndTheDirection_data() {
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("left to right") << false << false;
        QTest::newRow("right to left") << true << false;
        QTest::newRow("track at the end") << false << true;
    }
    void theKnobFollowsTheStateAndTheDirection() {
        QFETCH(bool, rtl);
        QFETCH(bool, atEnd);
        ToggleSwitch toggle(QStringLiteral("Show in community"));
        toggle.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        toggle.setTrackAtEnd(atEnd);
        toggle.setTrackColors(QColor(0, 0, 200), QColor(0, 0, 90));
        toggle.resize(300, toggle.sizeHint().height());
        QVERIFY(toggle.sizeHint().width() > ToggleSwitch::kTrackWidth + ToggleSwitch::kSpacing);
        const bool trackOnRight = rtl != atEnd;
        const int off = knobX(toggle);
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(trackOnRight ? 20 : 280, toggle.height() / 2));
        QVERIFY(toggle.isChecked());
        const int on = knobX(toggle);
        // On moves the knob towards the reading end: right in left-to-right, left in right-to-left.
        QVERIFY2(rtl ? on < off : on > off, qPrintable(QStringLiteral("%1 -> %2").arg(off).arg(on)));
        QVERIFY(trackOnRight ? on > 250 : on < 50);
    }
};

TOLVANE_TEST_MAIN(ToggleSwitchTest)
#include "tst_toggle_switch.moc"
