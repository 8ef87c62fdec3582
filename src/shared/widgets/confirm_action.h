#pragma once

#include <QString>

class QWidget;

// Asks before an action that cannot be undone: the heading in bold, the message, and the choice
// to keep things as they are (the default) beside the action in red. True only for the action.
bool confirmAction(QWidget* parent, const QString& heading, const QString& message, const QString& keepText,
                   const QString& actionText);
