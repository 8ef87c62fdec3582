/*
 * Drives the colour pickers as a user would, with typed hex codes, clicks on preset dots and
 * presses of dialog buttons, and compares the resulting colours. The dialog content is tested on
 * its own for its field, presets and accent; the two swatch buttons are tested through the dialogs
 * they open, with a callback that collects what they report. Buttons are found by their English
 * captions, so these tests need the English texts. The last test sets the palette and style sheet
 * of the whole application.
 */
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "shared/widgets/color_picker_button.h"
#include "shared/widgets/hsv_color_picker.h"
#include "shared/widgets/pro_color_picker.h"
#include "support/test_main.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

namespace {
QPushButton* buttonWithText(QWidget* root, const QString& text) {
    // Searches all descendants but not the root itself, and takes the first exact, case-sensitive
    // match. Callers use the result unchecked, so a changed caption gives them null.
    for (auto* b : root->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Saves a grab for a look by eye when TOLVANE_SCREENSHOTS names a folder.
void saveGrab(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("TOLVANE_SCREENSHOTS");
    // The result of the save is not checked, so a folder that cannot be written to does not fail a
    // test.
    if (!dir.isEmpty())
        widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
} // namespace

class ColourPickersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hexInput_data() {
        QTest::addColumn<QString>("typed");
        // The expected colour as 0xAARRGGBB after all keys were sent; each row starts from
        // 0xFF123456.
        QTest::addColumn<uint>("tempColor");
        QTest::newRow("green") << QStringLiteral("00ff00") << 0xFF00FF00u;
        QTest::newRow("upper case") << QStringLiteral("3F51B5") << 0xFF3F51B5u;
        // An incomplete code is not applied, so the start colour stays, also through the clearing
        // of the field before the typing.
        QTest::newRow("five digits change nothing") << QStringLiteral("00ff0") << 0xFF123456u;
        // The first six digits stand and give 0000FF. Had the field dropped its first digit to
        // make room, the result would be 000FF0.
        QTest::newRow("seventh digit refused") << QStringLiteral("0000ff0") << 0xFF0000FFu;
        // Both z keys are refused without using up any of the six places, so 00ff00 still fits.
        QTest::newRow("non-hex refused") << QStringLiteral("zz00ff00") << 0xFF00FF00u;
    }

    void hexInput() {
        QFETCH(QString, typed);
        QFETCH(uint, tempColor);
        ColorPickerDialogContent content(QColor::fromRgba(0xFF123456), Qt::black, Qt::magenta, Qt::gray,
                                         false, ProColorPicker::_generateColorPalette(), {}, {});
        QLineEdit* field = content.hexController();
        QCOMPARE(field->text(), QStringLiteral("123456"));
        field->clear();
        // Sent key by key so that each character meets the field's input checks; setText would not
        // be held to a validator.
        QTest::keyClicks(field, typed);
        QVERIFY(field->text().size() <= 6);
        QCOMPARE(content.tempColor().rgba(), tempColor);
    }

    void hexHelpers() {
        // Alpha is dropped: 0x80FF8000 becomes #ff8000. This form is lower case with a hash sign,
        // while the field shows upper case without one.
        QCOMPARE(ColorPickerDialogContent::_colorToHex(QColor::fromRgba(0x80FF8000)),
                 QStringLiteral("#ff8000"));
        // A leading space and hash sign are tolerated, but the rest must be six hex digits: five
        // digits, or a g in sixth place, give no colour.
        QCOMPARE(ColorPickerDialogContent::_parseHex(QStringLiteral(" #00FF00")),
                 std::optional<QColor>(QColor(0, 255, 0)));
        QVERIFY(!ColorPickerDialogContent::_parseHex(QStringLiteral("00ff0")));
        QVERIFY(!ColorPickerDialogContent::_parseHex(QStringLiteral("00ff0g")));
    }

    void presetsMarkAndRewriteTheField() {
        const QList<QColor> presets = ProColorPicker::_generateColorPalette();
        QCOMPARE(presets.size(), 37);
        // The dots follow the order of this list, and the tests here address them by index: 0 is
        // F44336, 4 is 3F51B5 and 9 is 4CAF50.
        QCOMPARE(presets.at(4).rgba(), 0xFF3F51B5u);
        ColorPickerDialogContent content(QColor::fromRgba(0xFF3F51B5), Qt::black, Qt::magenta, Qt::gray,
                                         false, presets, {}, {});
        QVERIFY(content.presetDots().at(4)->isSelected());
        QCOMPARE(content.hexController()->text(), QStringLiteral("3F51B5"));
        // Connected after construction, so it counts only what the tap causes.
        QSignalSpy sets(&content, &ColorPickerDialogContent::tempColorChanged);
        QTest::mouseClick(content.presetDots().at(0), Qt::LeftButton);
        // Set once by the tap; the rewritten field does not set it again.
        QCOMPARE(sets.size(), 1);
        QCOMPARE(content.hexController()->text(), QStringLiteral("F44336"));
        QVERIFY(content.presetDots().at(0)->isSelected());
        QVERIFY(!content.presetDots().at(4)->isSelected());
        QCOMPARE(content.picker()->color().rgba(), 0xFFF44336u);
    }

    void proPickerAppliesOrCancels() {
        Registry registry;
        QList<QColor> reported;
        QWidget window;
        auto* picker = new ProColorPicker(
            registry, QColor::fromRgba(0x803F51B5), [&reported](const QColor& c) { reported << c; }, 32,
            &window);
        window.show();
        // Untouched: the colour comes back as it was, alpha included.
        QDialog* dialog = picker->_showColorPickerDialog();
        // The call that opens the dialog returns while it is still open, which lets the test press
        // its buttons; a blocking call would never get here.
        QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Apply")), Qt::LeftButton);
        QCOMPARE(reported, QList<QColor>{QColor::fromRgba(0x803F51B5)});
        dialog = picker->_showColorPickerDialog();
        QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Cancel")), Qt::LeftButton);
        QCOMPARE(reported.size(), 1);
        dialog = picker->_showColorPickerDialog();
        auto* content = dialog->findChild<ColorPickerDialogContent*>();
        // A preset replaces the alpha too: the picker started at 0x80, and 0xFF4CAF50 is reported.
        QTest::mouseClick(content->presetDots().at(9), Qt::LeftButton);
        QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Apply")), Qt::LeftButton);
        QCOMPARE(reported.last().rgba(), 0xFF4CAF50u);
    }

    void accentFallsBackWithoutPrimary() {
        ColorPickerDialogContent content(Qt::red, Qt::black, QColor::fromRgba(0xFF7B1FA2), Qt::gray, false,
                                         ProColorPicker::_generateColorPalette(), {}, {});
        QVERIFY(buttonWithText(&content, QStringLiteral("Apply"))
                    ->styleSheet()
                    .contains(QLatin1String("#7b1fa2")));
        // A palette without the accent: the dialog uses the fallback purple.
        Registry registry;
        // The theme defines a surface colour and nothing else. Its id x becomes custom_x in the
        // list of palettes.
        registry.read(allPalettesProvider)
            ->setCustomThemes({{QStringLiteral("x"),
                                QStringLiteral("Plain"),
                                {{QStringLiteral("color-surface"), QStringLiteral("#ffffff")}}}});
        // The palette list may be filled later, so the new theme is chosen only once the list has
        // grown past 8.
        QTRY_VERIFY(registry.read(allPalettesProvider)->palettes().size() > 8);
        registry.read(currentPaletteIdProvider)->set(QStringLiteral("custom_x"));
        QWidget window;
        // Starts from red, so the purple found in the button's style cannot come from the picked
        // colour.
        auto* picker = new ProColorPicker(registry, Qt::red, {}, 32, &window);
        QDialog* dialog = picker->_showColorPickerDialog();
        QVERIFY(
            buttonWithText(dialog, QStringLiteral("Apply"))->styleSheet().contains(QLatin1String("#7b1fa2")));
        dialog->reject();
    }

    void colorPickerButtonSelectsOrCancels() {
        QList<QColor> reported;
        QWidget window;
        auto* button = new ColorPickerButton(
            QColor(10, 20, 30), [&reported](const QColor& c) { reported << c; }, 48, &window);
        window.show();
        QDialog* dialog = button->_openPicker();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Pick a colour"));
        QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Cancel")), Qt::LeftButton);
        QVERIFY(reported.isEmpty());
        dialog = button->_openPicker();
        QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Select")), Qt::LeftButton);
        // An exact comparison: an untouched colour must not come back altered by a trip through
        // HSV.
        QCOMPARE(reported, QList<QColor>{QColor(10, 20, 30)});
        dialog = button->_openPicker();
        auto* picker = dialog->findChild<HsvColorPicker*>();
        // Two pixels from the right and top edges, where saturation and brightness are near their
        // highest. The start colour has a brightness of only about 12% (30 of 255), so the pick
        // must differ.
        QTest::mouseClick(picker->area(), Qt::LeftButton, {}, QPoint(picker->area()->width() - 2, 2));
        QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Select")), Qt::LeftButton);
        QCOMPARE(reported.size(), 2);
        QVERIFY(reported.last() != QColor(10, 20, 30));
        // The swatch shows the pick, and the next dialog starts from it.
        QCOMPARE(button->color(), reported.last());
        dialog = button->_openPicker();
        const QColor start = dialog->findChild<HsvColorPicker*>()->color();
        // Conversion to HSV and back may round a channel by one step, hence the tolerance of 1.
        QVERIFY(qAbs(start.red() - reported.last().red()) <= 1 &&
                qAbs(start.green() - reported.last().green()) <= 1 &&
                qAbs(start.blue() - reported.last().blue()) <= 1);
        QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Cancel")), Qt::LeftButton);
        QCOMPARE(button->color(), reported.last());
    }

    // Return in a dialog's colour code chooses the typed colour, as its main button does.
    void returnInTheColourCodeChooses() {
        QList<QColor> reported;
        Registry registry;
        QWidget window;
        auto* pro = new ProColorPicker(
            registry, Qt::red, [&reported](const QColor& c) { reported << c; }, 32, &window);
        auto* square = new ColorPickerButton(
            Qt::red, [&reported](const QColor& c) { reported << c; }, 48, &window);
        window.show();
        QApplication::setActiveWindow(&window);
        for (int i = 0; i < 2; ++i) {
            // A closed dialog may be deleted while events run; the guarded pointer then reads
            // null, and the wait below accepts either a deleted or a hidden dialog.
            const QPointer<QDialog> dialog(i == 0 ? pro->_showColorPickerDialog() : square->_openPicker());
            QApplication::setActiveWindow(dialog);
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QLineEdit* code = dialog->findChild<QLineEdit*>();
            QVERIFY(code);
            code->setFocus();
            // The typed digits must replace the old code, since a field that already holds six
            // digits takes no more.
            code->selectAll();
            QTest::keyClicks(code, QStringLiteral("00ff00"));
            QTest::keyClick(code, Qt::Key_Return);
            QTRY_VERIFY(!dialog || !dialog->isVisible());
            // One report per dialog: 1 after the first and 2 after the second. A Return that was
            // handled twice would already give 2 in the first round.
            QCOMPARE(reported.size(), i + 1);
            // Compares the RGB values, as QColor's own equality also tells apart colours held in
            // different colour models.
            QCOMPARE(reported.last().rgb(), QColor(0, 255, 0).rgb());
        }
        QCOMPARE(reported.size(), 2);
    }

    // Grabs of the dialogs in a light and a dark palette, for a look by eye.
    void dialogsInLightAndDarkPalettes() {
        // Without a screenshot folder this still checks that both dialogs open in each palette;
        // their looks are not compared.
        for (const QString& id : {QStringLiteral("golden"), QStringLiteral("indigo")}) {
            Registry registry;
            registry.read(currentPaletteIdProvider)->set(id);
            const ThemeData theme = registry.read(themeDataProvider)->state();
            // Palette and style sheet are set before the widgets are built, so the swatches and
            // dialogs start out in this theme.
            QApplication::setPalette(theme.palette);
            qApp->setStyleSheet(theme.styleSheet);
            QWidget window;
            window.resize(200, 100);
            auto* pro = new ProColorPicker(registry, QColor::fromRgba(0xFF3F51B5), {}, 36, &window);
            auto* square = new ColorPickerButton(QColor::fromRgba(0xFFFF9800), {}, 48, &window);
            // There is no layout, so the second swatch is moved clear of the first, which is 36
            // wide.
            square->move(60, 0);
            window.show();
            saveGrab(&window, QStringLiteral("swatches-") + id);
            QDialog* dialog = pro->_showColorPickerDialog();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            saveGrab(dialog, QStringLiteral("pro-color-dialog-") + id);
            dialog->reject();
            dialog = square->_openPicker();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            saveGrab(dialog, QStringLiteral("color-button-dialog-") + id);
            dialog->reject();
        }
        // The style sheet belongs to the application and would otherwise outlive this test.
        qApp->setStyleSheet(QString());
    }
};

TOLVANE_TEST_MAIN(ColourPickersTest)
#include "tst_colour_pickers.moc"
