#pragma once

class QScrollArea;

// Readies a scroll area to show its page's own background: no frame, the content as wide as the
// view (never scrolled sideways) and nothing painted behind it.
void makePlainVerticalScroll(QScrollArea* scroll);
