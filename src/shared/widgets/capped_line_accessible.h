#pragma once

#include <QtGlobal>

class QLineEdit;

// What a screen reader sees of a single-line input held at a cap (InputCap): the toolkit's own
// view of it, except that text the reader inserts or sets (AT-SPI's editable text) is held at the
// cap as a paste is, and the user is told so. The toolkit's view would set such text whole, past
// the cap, as if the program had filled the input.
namespace CappedLineAccessible {
// The input answers screen readers so from now on (before any reader has asked about it).
void follow(QLineEdit* input, qsizetype cap);
} // namespace CappedLineAccessible
