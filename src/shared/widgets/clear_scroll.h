#pragma once

class QScrollArea;
class QWidget;

// Sets the scroll area up to show content that fills its width and scrolls only up and down,
// without a frame and without painting a background of its own (what lies behind shows through).
void makeClearScroll(QScrollArea* scroll, QWidget* content);
