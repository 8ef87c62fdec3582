#pragma once

class QScrollArea;
class QWidget;

// Readies a scroll area to show its page's own background: no frame, the content as wide as the
// view (never scrolled sideways) and nothing painted behind it.
void makePlainVerticalScroll(QScrollArea* scroll);
// The same, with the content set and not painting a background of its own either, so that what
// lies behind the scroll area shows through.
void makeClearScroll(QScrollArea* scroll, QWidget* content);
