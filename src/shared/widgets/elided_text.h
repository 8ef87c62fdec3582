#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The text wrapped at word boundaries into at most maxLines lines of the given width; the last
// line ends in an ellipsis when text remains.
QStringList elidedLines(const QFont& font, const QString& text, int width, int maxLines);

// The font made smaller, step by step down to minPointSize, until the text fits the width on one
// line: a word where a workspace box expects one emoji still shows whole.
QFont fittedFont(QFont font, const QString& text, int width, qreal minPointSize = 6);

// The font a workspace's icon (an emoji, or a word in its place) is drawn in: 1.6 times the
// size of the given font. The list's tiles and the rail share it, so the emoji's font is loaded
// at one size only.
QFont workspaceIconFont(QFont font);
