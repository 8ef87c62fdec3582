#pragma once

#include <QList>

class QWidget;

// Puts the widgets in the Tab order right after `anchor`, in the order given, each followed by
// the controls inside it. Widgets made after the rest of a screen (the cards of a list that loads
// or scrolls in) would otherwise come after every other control of the window. The anchor must
// take the focus itself. A wrapper that hands its focus to a proxy inside it stays where it was
// made (the toolkit moves the proxy in its place) and still leads Tab there: the wrappers of
// listed cards take no focus proxy.
void chainTabOrder(QWidget* anchor, const QList<QWidget*>& widgets);
