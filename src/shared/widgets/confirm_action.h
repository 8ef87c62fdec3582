#pragma once

#include <QString>
#include <functional>
#include <initializer_list>
#include <qcorotask.h>

class QPalette;
class QPushButton;
class QWidget;

// Makes the choice that keeps things as they are the one Enter takes: it is the default button
// and has the focus when the question opens. The choices that lose work never become the
// default, even when the focus reaches them (a click or Space still chooses them).
void preferSafeChoice(QPushButton* safe, std::initializer_list<QPushButton*> risky);

// Asks before an action that cannot be undone: the heading in bold, the message, and the choice
// to keep things as they are (the default) beside the action in red. The question is opened,
// never run in a loop of its own: the answer comes once given, true only for the action. The
// question belongs to `parent` and goes with it, answering false.
QCoro::Task<bool> confirmAction(QWidget* parent, QString heading, QString message, QString keepText,
                                QString actionText);
// confirmAction with Cancel and Delete.
QCoro::Task<bool> confirmDeletion(QWidget* parent, QString heading, QString message);
// Who asks before a deletion: confirmDeletion, or what a test answers in its place.
using DeletionQuestion =
    std::function<QCoro::Task<bool>(QWidget* parent, const QString& heading, const QString& message)>;

// A push button's style sheet with its text colours (a red "Delete") made readable on the faces
// the style paints for the button in `palette`, pressed or not.
QString readableOnButtonFaces(const QString& styleSheet, const QPalette& palette);
