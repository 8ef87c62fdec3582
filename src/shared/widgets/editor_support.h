#pragma once

#include "core/managers/validator_manager.h"

#include <QColor>

class QWidget;

// What the feature editors share.
namespace EditorSupport {
inline const QColor errorColor = QColor(0xD3, 0x2F, 0x2F);
inline const QColor noticeColor = QColor(0xEF, 0x6C, 0x00);
inline constexpr int messageDurationMs = 3000;

// Leaves an editor: back to the page below when there is one, else to the workspace list.
void navigateBack(QWidget* page);
// The validation message sink of an editor: hides the current snack bar and shows the message,
// red for errors and orange otherwise, for the given time (3 s when none is given).
ValidationMessageSink messageSink(QWidget* page);
// Asks whether to leave with unsaved changes ("Discard changes?"); true only for Discard.
bool confirmDiscard(QWidget* page);
// A snack bar in the editors' colours.
void showMessage(QWidget* page, const QString& text, bool isError = true);
} // namespace EditorSupport
