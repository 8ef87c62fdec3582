/*
 * Checks that the focus ring follows keyboard focus, that keys run hand-drawn controls, and that
 * the ring's colours contrast on the palettes in the asset file. The first two tests build the
 * same window of four controls and need it active before sending keys, since focus is only held in
 * an active window. The ring is then read through its target and rectangle, mostly with retrying
 * checks that let the event loop run.
 */
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/utils/asset_loader.h"
#include "core/utils/material_scheme.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/key_activation.h"
#include "shared/widgets/themed_text_field.h"
#include "support/test_main.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A window with a plain button, a hand-drawn card, a line edit and a themed field, created in that
// order, which is also their Tab order. The host owns the widgets through the parent link, so the
// raw pointers stay good as long as the fixture lives. The card's callbacks count into the
// fixture's own fields.
struct Fixture {
    Fixture() {
        auto* column = new QVBoxLayout(&host);
        button = new QPushButton(QStringLiteral("Save"), &host);
        card = new QWidget(&host);
        card->setMinimumHeight(60);
        KeyActivation::install(
            card, [this] { ++taps; }, [this] { ++longPresses; });
        field = new QLineEdit(&host);
        // Made without a parent; adding it to the layout below hands it to the host.
        themed = new ThemedTextField(QStringLiteral("Name"), Qt::darkBlue, Qt::blue, Qt::white);
        column->addWidget(button);
        column->addWidget(card);
        column->addWidget(field);
        column->addWidget(themed);
        ring = new FocusRing(&host);
        host.resize(400, 300);
        host.show();
        host.activateWindow();
    }

    QWidget host;
    QPushButton* button;
    QWidget* card;
    QLineEdit* field;
    ThemedTextField* themed;
    FocusRing* ring;
    int taps = 0;
    int longPresses = 0;
};
} // namespace

class FocusRingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Tab moves a visible ring from control to control, hand-drawn ones included; a mouse press
    // hides it until the keyboard moves the focus again.
    void ringFollowsTheKeyboardFocus() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.host));
        // Focus set from code carries no keyboard reason, so the ring must stay without a target.
        f.field->setFocus();
        QTRY_VERIFY(f.field->hasFocus());
        QVERIFY(!f.ring->target());
        // Backtab walks the creation order in reverse: field, card, button.
        QTest::keyClick(f.field, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), f.card);
        QTRY_COMPARE(f.ring->target(), f.card);
        QTest::keyClick(f.card, Qt::Key_Backtab);
        QTRY_COMPARE(f.ring->target(), f.button);
        // The ring's rectangle is in the host's coordinates, the same as the geometry of a direct
        // child. The ring widget itself must enclose that rectangle.
        QCOMPARE(f.ring->ringRect(), f.button->geometry());
        QVERIFY(f.ring->geometry().contains(f.button->geometry()));
        QVERIFY(f.ring->isVisible());

        QTest::keyClick(f.button, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.card);
        QTRY_COMPARE(f.ring->target(), f.card);
        QCOMPARE(f.ring->ringRect(), f.card->geometry());

        QTest::mouseClick(f.field, Qt::LeftButton);
        QTRY_VERIFY(!f.ring->target());
        QVERIFY(!f.ring->isVisible());

        QTest::keyClick(f.field, Qt::Key_Backtab);
        QTRY_COMPARE(f.ring->target(), f.card);

        // A themed field is ringed as a whole box, not just its inner editor.
        QTest::keyClick(f.card, Qt::Key_Tab);
        // The second Tab leaves the line edit for the editor inside the themed field, and the two
        // Backtabs below undo both steps.
        QTest::keyClick(f.field, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.themed->lineEdit());
        QTRY_COMPARE(f.ring->target(), f.themed);
        QCOMPARE(f.ring->ringRect(), f.themed->geometry());
        QTest::keyClick(f.themed->lineEdit(), Qt::Key_Backtab);
        QTest::keyClick(f.field, Qt::Key_Backtab);
        QTRY_COMPARE(f.ring->target(), f.card);

        // The ring moves with its control.
        f.card->setFixedHeight(90);
        // The focus does not change here, so the ring has to notice the new geometry by itself.
        QTRY_COMPARE(f.ring->ringRect(), f.card->geometry());
    }

    void handDrawnControlsRunOnEnterSpaceAndTheMenuKey() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.host));
        // A plain QWidget takes no focus by default; the policy comes from installing the key
        // activation.
        QCOMPARE(f.card->focusPolicy(), Qt::StrongFocus);
        f.card->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.card, Qt::Key_Return);
        QTest::keyClick(f.card, Qt::Key_Enter);
        QTest::keyClick(f.card, Qt::Key_Space);
        QCOMPARE(f.taps, 3);
        QTest::keyClick(f.card, Qt::Key_Menu);
        // Shift+F10 counts the same as the Menu key, which brings the long presses to two.
        QTest::keyClick(f.card, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(f.longPresses, 2);
        // Other keys pass on.
        QTest::keyClick(f.card, Qt::Key_A);
        QCOMPARE(f.taps, 3);
    }

    // The ring is drawn in the theme's text colour with a band of its page colour, which stand
    // apart on every shipped palette, light or dark.
    void ringColoursStandApartOnEveryPalette() {
        const auto palettes = parsePaletteFile(
            AssetLoader(QStringLiteral(TOLVANE_SOURCE_ASSETS)).load(QStringLiteral("config/palettes.json")));
        // The lower bound on the count keeps the loop below from passing over an empty or cut-off
        // list.
        QVERIFY(palettes && palettes->size() >= 8);
        for (const ThemePalette& palette : *palettes) {
            const QPalette colours = ThemeData::fromColors(palette.colors).palette;
            QColor ring = colours.color(QPalette::WindowText);
            // The ratio is taken for the opaque colour, whatever alpha the palette gives its text.
            ring.setAlpha(255);
            QVERIFY2(contrastRatio(ring, colours.color(QPalette::Window)) >= 3.0, qPrintable(palette.id));
        }
    }
};

TOLVANE_TEST_MAIN(FocusRingTest)
#include "tst_focus_ring.moc"
