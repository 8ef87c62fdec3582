#pragma once

#include <QColor>
#include <QString>

// An emoji that is all a button shows is the button's icon. Its colours are its own and cannot
// follow the palette: where they do not stand out from the ground the button sits on, the button
// lays a plate under it, the ground moved just far enough (groundUnderPicture) for half of the
// emoji's body to read 3:1 on it.
//
// The plate for `emoji` drawn `pixelSize` pixels high on `ground`: `ground` itself where the
// emoji reads on it as it is, and for a glyph drawn in the pen's colour (which is no picture).
QColor plateUnderEmoji(const QString& emoji, int pixelSize, const QColor& ground);
// The style sheet rule of a widget of `type` (a tool button, a label) that lays that plate, rounded,
// empty where none is needed.
QString emojiPlateRule(const QString& emoji, int pixelSize, const QColor& ground,
                       const QString& type = QStringLiteral("QToolButton"));
