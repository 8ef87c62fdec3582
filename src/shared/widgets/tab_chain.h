#pragma once

#include <QList>

class QWidget;

// Puts the widgets in the Tab order right after `anchor`, in the order given, each followed by
// the controls inside it. Widgets made after the rest of a screen (the cards of a list that loads
// or scrolls in) would otherwise come after every other control of the window. The anchor must
// take the focus itself. A frame that hands its focus to a control inside it (a focus proxy)
// cannot be moved: that control stays beside it, where both were made.
void chainTabOrder(QWidget* anchor, const QList<QWidget*>& widgets);
