#include "i18n/locale_settings.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/hsv_color_picker.h"
#include "shared/widgets/themed_dropdown.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// What a screen reader reads of a choice list over the platform's bridge: the entries of its
// list child that are selected, and its text.
struct HeardList {
    QString name;
    int entries = 0;
    QStringList selected;
    QString text;
};

HeardList hear(QComboBox* combo) {
    HeardList heard;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(combo);
    heard.name = face->text(QAccessible::Name);
    if (face->childCount() > 0) {
        QAccessibleInterface* list = face->child(0);
        if (list && list->role() == QAccessible::List) {
            heard.entries = list->childCount();
            for (int i = 0; i < list->childCount(); ++i) {
                QAccessibleInterface* entry = list->child(i);
                if (entry && entry->state().selected)
                    heard.selected << entry->text(QAccessible::Name);
            }
        }
    }
    if (QAccessibleTextInterface* text = face->textInterface())
        heard.text = text->text(0, text->characterCount());
    return heard;
}
} // namespace

class AccessibleValuesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AccessibleControls::install(); }

    // A choice list is read as the toolkit's own is: a list child whose current entry is the
    // selected one, and the entry shown as its text; its name stays its label. Told only as a
    // value text, a reader never heard "5 min".
    void aChoiceListIsAListToAReader_data() {
        QTest::addColumn<bool>("themed");
        QTest::newRow("themed dropdown") << true;
        QTest::newRow("named combo box") << false;
    }
    void aChoiceListIsAListToAReader() {
        QFETCH(bool, themed);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        QComboBox* combo = nullptr;
        if (themed) {
            auto* dropdown = new ThemedDropdown(
                QVariant(5), QStringLiteral("Reminder"),
                {{0, QStringLiteral("None")}, {5, QStringLiteral("5 min")}, {10, QStringLiteral("10 min")}},
                Qt::white, Qt::white, Qt::black, {}, &window);
            column->addWidget(dropdown);
            combo = dropdown->comboBox();
        } else {
            combo = new QComboBox(&window);
            combo->addItems({QStringLiteral("None"), QStringLiteral("5 min"), QStringLiteral("10 min")});
            combo->setCurrentIndex(1);
            combo->setAccessibleName(QStringLiteral("Reminder"));
            column->addWidget(combo);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(QAccessible::queryAccessibleInterface(combo)->role(), QAccessible::ComboBox);
        HeardList heard = hear(combo);
        QCOMPARE(heard.name, QStringLiteral("Reminder"));
        QCOMPARE(heard.entries, 3);
        QCOMPARE(heard.selected, QStringList{QStringLiteral("5 min")});
        QCOMPARE(heard.text, QStringLiteral("5 min"));
        QCOMPARE(QAccessible::queryAccessibleInterface(combo)->text(QAccessible::Value),
                 QStringLiteral("5 min"));

        // Chosen by keys on the closed list, and by the program.
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        heard = hear(combo);
        QCOMPARE(heard.selected, QStringList{QStringLiteral("10 min")});
        QCOMPARE(heard.text, QStringLiteral("10 min"));
        combo->setCurrentIndex(0);
        QCOMPARE(hear(combo).selected, QStringList{QStringLiteral("None")});
        QCOMPARE(hear(combo).text, QStringLiteral("None"));
        combo->setCurrentIndex(-1);
        QVERIFY(hear(combo).selected.isEmpty());
        QCOMPARE(hear(combo).name, QStringLiteral("Reminder"));
    }

    // A date or time field tells the part its arrows change as its value, with that part's
    // range, and the whole as its text: the toolkit's told 0 while it showed "23:51".
    void aDateOrTimeFieldTellsItsValue() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* time = new QTimeEdit(QTime(23, 51), &window);
        time->setDisplayFormat(QStringLiteral("HH:mm"));
        time->setAccessibleName(QStringLiteral("Alarm Time"));
        auto* date = new QDateEdit(QDate(2026, 2, 14), &window);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setDateRange(QDate(2020, 1, 1), QDate(2030, 1, 1));
        column->addWidget(time);
        column->addWidget(date);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(time);
        QCOMPARE(face->role(), QAccessible::SpinBox);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Alarm Time"));
        QCOMPARE(face->text(QAccessible::Value), QStringLiteral("23:51"));
        QAccessibleTextInterface* text = face->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("23:51"));
        QAccessibleValueInterface* value = face->valueInterface();
        QVERIFY(value);
        time->setCurrentSection(QDateTimeEdit::HourSection);
        QCOMPARE(value->currentValue().toInt(), 23);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), 23);
        time->setCurrentSection(QDateTimeEdit::MinuteSection);
        QCOMPARE(value->currentValue().toInt(), 51);
        QCOMPARE(value->maximumValue().toInt(), 59);
        value->setCurrentValue(5);
        QCOMPARE(time->time(), QTime(23, 5));
        face->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(time->time(), QTime(23, 6));
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("23:06"));

        QAccessibleInterface* day = QAccessible::queryAccessibleInterface(date);
        QCOMPARE(day->textInterface()->text(0, day->textInterface()->characterCount()),
                 QStringLiteral("2026-02-14"));
        date->setCurrentSection(QDateTimeEdit::YearSection);
        QCOMPARE(day->valueInterface()->currentValue().toInt(), 2026);
        QCOMPARE(day->valueInterface()->minimumValue().toInt(), 2020);
        QCOMPARE(day->valueInterface()->maximumValue().toInt(), 2030);
        date->setCurrentSection(QDateTimeEdit::DaySection);
        QCOMPARE(day->valueInterface()->currentValue().toInt(), 14);
        QCOMPARE(day->valueInterface()->maximumValue().toInt(), 28);
    }

    // The colour picker's square and hue strip are sliders with their values: the brightness
    // (what Increase and Decrease change) with the saturation in the square's description, and
    // the hue in degrees.
    void colourSlidersTellTheirValues() {
        HsvColorPicker picker(QColor::fromHsvF(0.5f, 0.4f, 0.8f), 300, 0.6, false);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QAccessibleInterface* square = QAccessible::queryAccessibleInterface(picker.area());
        QAccessibleInterface* hue = QAccessible::queryAccessibleInterface(picker.hueSlider());
        QCOMPARE(square->role(), QAccessible::Slider);
        QCOMPARE(hue->role(), QAccessible::Slider);
        QVERIFY(square->valueInterface());
        QVERIFY(hue->valueInterface());
        QCOMPARE(square->valueInterface()->currentValue().toInt(), 80);
        QCOMPARE(square->valueInterface()->minimumValue().toInt(), 0);
        QCOMPARE(square->valueInterface()->maximumValue().toInt(), 100);
        QCOMPARE(square->text(QAccessible::Description),
                 t().nameAndValue(t().colourSaturation(), QStringLiteral("40%")));
        QCOMPARE(hue->valueInterface()->currentValue().toInt(), 180);
        QCOMPARE(hue->valueInterface()->maximumValue().toInt(), 360);

        picker.area()->setFocus();
        QTest::keyClick(picker.area(), Qt::Key_Up);
        QTest::keyClick(picker.area(), Qt::Key_Right);
        QCOMPARE(square->valueInterface()->currentValue().toInt(), 85);
        QCOMPARE(square->text(QAccessible::Description),
                 t().nameAndValue(t().colourSaturation(), QStringLiteral("45%")));
        picker.hueSlider()->setFocus();
        QTest::keyClick(picker.hueSlider(), Qt::Key_Up);
        QCOMPARE(hue->valueInterface()->currentValue().toInt(), 185);

        // Set by a screen reader, as the keys would set them.
        square->valueInterface()->setCurrentValue(30);
        QCOMPARE(qRound(picker.color().valueF() * 100), 30);
        hue->valueInterface()->setCurrentValue(90);
        QCOMPARE(qRound(picker.color().hueF() * 360), 90);
    }

    // A button that shows a value ("Alarm Time: 23:47", a date) gets the focus back from the
    // dialog that sets it before the dialog's answer is shown. A screen reader that read its name
    // before keeps that name for the object it read it of: the button is a new object to it once
    // the focus is back, so the name it reads with the focus is the one shown by then.
    void aButtonIsReadAfreshWhenItsWindowGivesTheFocusBack_data() {
        QTest::addColumn<bool>("showsValue");
        QTest::newRow("named for what it sets") << true;
        QTest::newRow("named by its value") << false;
    }
    void aButtonIsReadAfreshWhenItsWindowGivesTheFocusBack() {
        QFETCH(bool, showsValue);
        const auto named = [showsValue](const char* time) {
            return showsValue ? t().nameAndValue(QStringLiteral("Alarm Time"), QString::fromLatin1(time))
                              : QString::fromLatin1(time);
        };
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* other = new QPushButton(QStringLiteral("Other"), &window);
        auto* button = new QPushButton(QStringLiteral("23:47"), &window);
        if (showsValue) {
            button->setAccessibleName(QStringLiteral("Alarm Time"));
            AccessibleControls::setShowsValue(button);
        }
        column->addWidget(other);
        column->addWidget(button);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        button->setFocus(Qt::TabFocusReason);
        const QAccessible::Id read = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(button));
        QCOMPARE(QAccessible::accessibleInterface(read)->text(QAccessible::Name), named("23:47"));

        QWidget dialog;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.hide();
        // The platform gives the focus back first, the answer is shown after.
        QApplication::setActiveWindow(&window);
        QTRY_COMPARE(QApplication::focusWidget(), button);
        button->setText(QStringLiteral("22:47"));
        QAccessibleInterface* now = QAccessible::queryAccessibleInterface(button);
        QVERIFY(QAccessible::uniqueId(now) != read);
        QCOMPARE(now->text(QAccessible::Name), named("22:47"));

        // Focus moved within the window is the same object as before.
        other->setFocus(Qt::TabFocusReason);
        button->setFocus(Qt::BacktabFocusReason);
        QCOMPARE(QAccessible::queryAccessibleInterface(button), now);
    }
};

TOLVANE_TEST_MAIN(AccessibleValuesTest)
#include "tst_accessible_values.moc"
