#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The text wrapped at word boundaries into at most maxLines lines of the given width; the last
// line ends in an ellipsis when text remains.
QStringList elidedLines(const QFont& font, const QString& text, int width, int maxLines);
