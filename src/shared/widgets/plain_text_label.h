#pragma once

#include <QLabel>

// The label for every text that users or the server wrote: always plain text, so markup in a
// name or a message is shown as typed and never interpreted.
class PlainTextLabel : public QLabel {
    Q_OBJECT

public:
    explicit PlainTextLabel(QWidget* parent = nullptr);
    explicit PlainTextLabel(const QString& text, QWidget* parent = nullptr);
};
