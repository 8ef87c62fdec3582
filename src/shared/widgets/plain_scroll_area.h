#pragma once

class QAbstractScrollArea;
class QScrollArea;
class QWidget;

// Readies a scroll area to show its page's own background: no frame, the content as wide as the
// view (never scrolled sideways) and nothing painted behind it.
void makePlainVerticalScroll(QScrollArea* scroll);
// The same, with the content set and not painting a background of its own either, so that what
// lies behind the scroll area shows through.
void makeClearScroll(QScrollArea* scroll, QWidget* content);
// Lets Tab stop on the scroll area (where the arrow keys scroll it) only while it has something
// to scroll: a page that fits is no stop where typed text would go nowhere.
void stopTabOnlyWhenScrolling(QAbstractScrollArea* scroll);
// Scrolls `scroll` so that `child`, somewhere in its content, shows whole with the margins around
// it, as QScrollArea::ensureWidgetVisible does, also in a right-to-left layout: there the scroll
// bar counts from the content's right edge, which Qt's own sideways step does not follow (it shows
// the wrong end of a strip).
void scrollIntoView(QScrollArea* scroll, QWidget* child, int xmargin = 50, int ymargin = 50);
