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
// Keeps what the view centres (an empty list's text) clear of the buttons floating over its foot
// (a list's "+"), measured where they are placed, not where their size hints would put them:
// whenever the view or one of them moves, changes size, shows or hides, the view's bottom margin
// becomes what they take above its bottom edge, and a gap. However short the view is, it asks for
// that much more height (its page scrolls) rather than let them cover a line.
void keepClearOfFloating(QWidget* view, const QList<QWidget*>& floating, int gap = 8);
