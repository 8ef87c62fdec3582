#pragma once

#include <QString>
#include <initializer_list>

class QPalette;
class QPushButton;
class QWidget;

// Makes the choice that keeps things as they are the one Enter takes: it is the default button
// and has the focus when the question opens. The choices that lose work never become the
// default, even when the focus reaches them (a click or Space still chooses them).
void preferSafeChoice(QPushButton* safe, std::initializer_list<QPushButton*> risky);

// Asks before an action that cannot be undone: the heading in bold, the message, and the choice
// to keep things as they are (the default) beside the action in red. True only for the action.
bool confirmAction(QWidget* parent, const QString& heading, const QString& message, const QString& keepText,
                   const QString& actionText);

// A push button's style sheet with its text colours (a red "Delete") made readable on the faces
// the style paints for the button in `palette`, pressed or not.
QString readableOnButtonFaces(const QString& styleSheet, const QPalette& palette);
