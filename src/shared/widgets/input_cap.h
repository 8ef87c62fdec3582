#pragma once

#include <QtGlobal>

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

// Stops what the user types or pastes into a text input at the input's cap (TextCaps, what an
// editor lets a user make) and says so in the window's snack bar, in the interface language:
// keys beyond the cap do nothing, and a paste keeps what fits. A text longer than the cap that the
// input was filled with (a record from another device or an older version) is shown whole: it may
// be shortened, never lengthened. Text a screen reader inserts or sets is held at the cap too
// (CappedLineAccessible for a single line; a multi-line input takes it as typed text).
namespace InputCap {
void limit(QLineEdit* input, qsizetype cap);
void limit(QPlainTextEdit* input, qsizetype cap);
void limit(QTextEdit* input, qsizetype cap);
} // namespace InputCap
