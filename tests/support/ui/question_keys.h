#pragma once

#include <QDialog>
#include <QtTest>

// Presses Enter where the keyboard is when a question has just opened, as a user who answers by
// habit would: on the question's focused button, or the question itself when nothing in it has
// the focus.
inline void pressEnterOnQuestion(QDialog* question) {
    QWidget* target = question->focusWidget() ? question->focusWidget() : question;
    QTest::keyClick(target, Qt::Key_Return);
}
