#pragma once

#include <QColor>
#include <QString>

// The everyday name of a colour in the interface language ("Blue"), for a swatch's name.
QString colourNameText(const QColor& colour);
