#pragma once

#include <QColor>

class QWidget;

// Draws the widget's own text (its palette's WindowText) in that colour; the rest of its
// palette stays.
void setWindowTextColor(QWidget* widget, const QColor& color);
