#pragma once

#include <QString>

class QPushButton;
class QWidget;
class QLabel;

namespace NewsletterParts {
// A failed load: a red error icon, the text and a Retry button (returned through `retry`).
QWidget* errorView(const QString& text, QPushButton** retry, QWidget* parent);
// A centred busy indicator.
QWidget* loadingView(QWidget* parent);
// The bold heading of a newsletter screen.
QLabel* heading(QWidget* parent);
} // namespace NewsletterParts
