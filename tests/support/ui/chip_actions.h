#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QtTest>

// The ways a user flips a choice chip. A screen reader's "toggle" and a program's setChecked()
// change the chip's state without any click, so a chip that listened only to clicks would show
// one choice while the screen used another.
enum class ChipAction { Click, Space, ScreenReaderToggle, SetChecked };
Q_DECLARE_METATYPE(ChipAction)

// The "action" column of a data table, one row per way.
inline void addChipActionRows() {
    QTest::addColumn<ChipAction>("action");
    QTest::newRow("click") << ChipAction::Click;
    QTest::newRow("space") << ChipAction::Space;
    QTest::newRow("screen reader toggle") << ChipAction::ScreenReaderToggle;
    QTest::newRow("setChecked") << ChipAction::SetChecked;
}

inline void actOnChip(QAbstractButton* chip, ChipAction action) {
    QVERIFY(chip);
    switch (action) {
    case ChipAction::Click:
        chip->click();
        break;
    case ChipAction::Space:
        QTest::keyClick(chip, Qt::Key_Space);
        break;
    case ChipAction::ScreenReaderToggle: {
        QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(chip)->actionInterface();
        QVERIFY(actions && actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        actions->doAction(QAccessibleActionInterface::toggleAction());
        break;
    }
    case ChipAction::SetChecked:
        chip->setChecked(!chip->isChecked());
        break;
    }
}
