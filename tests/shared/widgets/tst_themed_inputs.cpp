/*
 * Drives a themed text field, dropdown and time picker through focus changes, key presses, mouse
 * and wheel events, then compares what they show or report with fixed values. Qt Test runs the
 * private slots one after another, and each builds its own widgets, so no state passes between
 * them. Focus and layout need a window that is really up, so the tests that depend on them show it
 * and wait before they check. The dropdown and picker report through callbacks that write into
 * locals of the test.
 */
#include "shared/widgets/themed_dropdown.h"
#include "shared/widgets/themed_text_field.h"
#include "shared/widgets/time_picker.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

class ThemedInputsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textFieldBoxFollowsFocus() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // Created without a parent; adding it to the layout hands it to the window, which deletes
        // it.
        auto* field = new ThemedTextField(QStringLiteral("Title"), Qt::darkBlue, Qt::blue, Qt::white);
        auto* other = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        // Focus is parked on the plain input first, so the field is known to start without it and
        // the first colour check means something.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(field->currentBackground(), QColor(Qt::darkBlue));
        QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(field->isFocused());
        QCOMPARE(field->currentBackground(), QColor(Qt::blue));
        other->setFocus();
        QTRY_VERIFY(!field->isFocused());
        QCOMPARE(field->currentBackground(), QColor(Qt::darkBlue));
    }

    // The label shows in one place at a time: as the placeholder of an empty field without
    // focus, floating above the input otherwise.
    void labelAndPlaceholderNeverShowTogether() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new ThemedTextField(QStringLiteral("Email"), Qt::darkBlue, Qt::blue, Qt::white);
        auto* other = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // Waits for an active window, not just an exposed one, because hasFocus() stays false
        // while the window is inactive.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        auto* floating = field->findChild<QLabel*>();
        // A label holding only spaces counts as hidden.
        const auto labelShown = [floating] { return !floating->text().trimmed().isEmpty(); };
        // QLineEdit keeps its placeholder string while text is present and merely stops painting
        // it, so the string alone would not tell; the field must be empty too.
        const auto placeholderShown = [field] {
            return field->text().isEmpty() && !field->lineEdit()->placeholderText().isEmpty();
        };
        QVERIFY(!labelShown());
        QVERIFY(placeholderShown());
        field->lineEdit()->setFocus();
        QTRY_VERIFY(field->isFocused());
        QVERIFY(labelShown());
        QVERIFY(!placeholderShown());
        QTest::keyClicks(field->lineEdit(), QStringLiteral("a@b.c"));
        QVERIFY(labelShown());
        other->setFocus();
        QTRY_VERIFY(!field->isFocused());
        QVERIFY(labelShown());
        QVERIFY(!placeholderShown());
    }

    // A field with a suffix button is as high as one without.
    void singleLineFieldsShareOneHeight() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* plain = new ThemedTextField(QStringLiteral("Name"), Qt::black, Qt::darkGray, Qt::white);
        auto* eye = new QPushButton(QStringLiteral("eye"));
        // An explicit minimum replaces the button's own minimum size hint, so the layout may
        // squeeze it down to 20 pixels.
        eye->setMinimumHeight(20);
        auto* withSuffix = new ThemedTextField(QStringLiteral("Password"), Qt::black, Qt::darkGray, Qt::white,
                                               std::nullopt, 1, true, eye);
        layout->addWidget(plain);
        layout->addWidget(withSuffix);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(withSuffix->height(), plain->height());
        // Equal heights could come from the layout sharing out space, so the heights the fields
        // ask for are compared as well.
        QCOMPARE(withSuffix->sizeHint().height(), plain->sizeHint().height());
    }

    void passwordFieldHidesText() {
        auto* eye = new QPushButton(QStringLiteral("eye"));
        ThemedTextField field(QStringLiteral("Password"), Qt::black, Qt::darkGray, Qt::white, std::nullopt, 1,
                              true, eye);
        field.setText(QStringLiteral("secret"));
        QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Password);
        // One bullet for each of the six letters of "secret".
        QCOMPARE(field.lineEdit()->displayText(), QString(6, QChar(0x2022)));
        QCOMPARE(field.suffix(), eye);
        // Being inside the field also means the button is deleted with it.
        QVERIFY(field.isAncestorOf(eye));
        field.setObscureText(false);
        QCOMPARE(field.lineEdit()->displayText(), QStringLiteral("secret"));
    }

    void multiLineFieldAndTextSignal() {
        // With 4 in place of 1 the field is backed by a text edit and has no line edit, so
        // lineEdit() is null here.
        ThemedTextField field(QStringLiteral("Notes"), Qt::black, Qt::darkGray, Qt::white, std::nullopt, 4);
        QVERIFY(!field.lineEdit());
        QVERIFY(field.textEdit());
        QSignalSpy spy(&field, &ThemedTextField::textChanged);
        field.setText(QStringLiteral("a\nb"));
        QCOMPARE(field.text(), QStringLiteral("a\nb"));
        QVERIFY(!spy.isEmpty());
    }

    void dropdownReportsTheChosenValue() {
        // Declared before the dropdown, whose callback holds a reference to it, so it is destroyed
        // later.
        QVariant chosen;
        ThemedDropdown dropdown(std::nullopt, QStringLiteral("Repeat"),
                                {{1, QStringLiteral("Daily")}, {7, QStringLiteral("Weekly")}}, Qt::black,
                                Qt::darkGray, Qt::white, [&chosen](const QVariant& v) { chosen = v; });
        QVERIFY(!dropdown.value());
        QCOMPARE(dropdown.comboBox()->placeholderText(), QStringLiteral("Repeat"));
        dropdown.comboBox()->setCurrentIndex(1);
        // QComboBox emits activated() only for a user's choice, not for setCurrentIndex(), so the
        // signal is sent by hand. Row 1 is "Weekly", whose value is 7.
        Q_EMIT dropdown.comboBox()->activated(1);
        QCOMPARE(chosen, QVariant(7));
        // Takes a value, not a row: 1 selects "Daily" in row 0, while row 1 would be "Weekly".
        dropdown.setValue(1);
        QCOMPARE(dropdown.comboBox()->currentText(), QStringLiteral("Daily"));
    }

    void timePickerSteps() {
        QStringList reported;
        TimePicker picker(QStringLiteral("01:30:00"), [&reported](const QString& t) { reported << t; });
        picker.resize(300, 160);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        const auto columns = picker.columns();
        QCOMPARE(columns[0]->value(), QStringLiteral("01"));

        // A quick swipe up on the hours column.
        TimePickerColumn* hours = columns[0];
        const QPoint start(hours->width() / 2, hours->height() - 5);
        QTest::mousePress(hours, Qt::LeftButton, {}, start);
        // Built by hand so that it carries the left button as still held, as in a real drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(start.x(), 5), hours->mapToGlobal(QPointF(start.x(), 5)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        // The picker measures a swipe's speed on a monotonic real clock (QElapsedTimer).
        QTest::qWait(20);
        QApplication::sendEvent(hours, &move);
        QTest::mouseRelease(hours, Qt::LeftButton, {}, QPoint(start.x(), 5));
        // Comparing the whole list also proves that the swipe reported once and that building the
        // picker reported nothing.
        QCOMPARE(reported, QStringList{QStringLiteral("02:30:00")});

        // One wheel step towards the user on the seconds column.
        QWheelEvent wheel(QPointF(10, 10), columns[2]->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(columns[2], &wheel);
        // A notch of -120 steps down by one, and 00 wraps to 59 without borrowing: the minutes
        // stay at 30.
        QCOMPARE(reported.last(), QStringLiteral("02:30:59"));
        QCOMPARE(columns[2]->value(), QStringLiteral("59"));

        // A slow drag changes nothing.
        QTest::mousePress(hours, Qt::LeftButton, {}, start);
        // Slow on the monotonic real clock that the swipe's speed is measured by.
        QTest::qWait(300);
        QTest::mouseRelease(hours, Qt::LeftButton, {}, QPoint(start.x(), start.y() - 4));
        // Still the two earlier reports, one from the swipe and one from the wheel.
        QCOMPARE(reported.size(), 2);
    }
};

TOLVANE_TEST_MAIN(ThemedInputsTest)
#include "tst_themed_inputs.moc"
