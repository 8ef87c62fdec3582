#pragma once

#include <QList>
#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

// The parts of what a screen shows while it loads, when it fails or when it has nothing to show.

// A label for a centred message: plain text, wrapped.
QLabel* centredLabel(QWidget* parent);
// Fills the view with an indeterminate progress ring in its middle.
void fillWithBusyRing(QWidget* view);
// Stacks the labels in the middle of the view, one under the other; a button goes below them,
// centred, after a gap.
void centreInView(QWidget* view, const QList<QWidget*>& labels, QAbstractButton* button = nullptr);
// Keeps what the view centres (an empty list's text) above the `foot` pixels at its bottom that
// buttons floating over it take (a list's "+"), however short the view is: the view asks for that
// much more height rather than let them cover a line.
void keepAboveFoot(QWidget* view, int foot);
