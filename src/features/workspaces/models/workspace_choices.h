#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The choices of the workspace editor.
namespace WorkspaceChoices {
// The 60 icons, in the order shown; fifteen end in the emoji variation selector, which is part
// of the stored text.
const QList<QString>& icons();
// The 19 primary (shade 500) Material colours, red to blue grey.
const QList<QColor>& colors();
inline const QString defaultIcon = QStringLiteral("💼");
} // namespace WorkspaceChoices
