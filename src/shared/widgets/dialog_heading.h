#pragma once

#include <QString>

class QLabel;
class QWidget;

// The heading at the top of a dialog that lists things (the keyboard shortcuts, the values set on
// two devices): plain text, bold, a little larger than the text under it.
QLabel* dialogHeading(const QString& text, QWidget* parent);
