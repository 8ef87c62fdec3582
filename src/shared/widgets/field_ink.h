#pragma once

#include "core/utils/color_utils.h"

#include <QColor>
#include <QList>

class QWidget;

// The text and the hint (placeholder) of a text field, each as it reads on the grounds the field
// shows under them (readableOn): the text at 4.5:1, the hint, an empty field's only label, as
// small soft text, however large it is drawn. Both go into the field's palette and stay there
// when a style sheet set later on the field or above it polishes the field again. A field's style
// sheet must not set `color`: the toolkit then derives the hint from that colour at half
// strength whenever it polishes the field, over the hint set here.
void setFieldInk(QWidget* field, const QList<QColor>& grounds, const QColor& text, const QColor& hint);
