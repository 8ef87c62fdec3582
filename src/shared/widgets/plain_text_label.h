#pragma once

#include <QLabel>

// The label for every text that users or the server wrote: always plain text, so markup in a
// name or a message is shown as typed and never interpreted. Its start follows the interface's
// direction rather than the text's own, so a Latin name lines up with the right-to-left texts
// around it.
class PlainTextLabel : public QLabel {
    Q_OBJECT

public:
    explicit PlainTextLabel(QWidget* parent = nullptr);
    explicit PlainTextLabel(const QString& text, QWidget* parent = nullptr);

    // Takes leading/trailing (or left/right, read as such) against the interface's direction.
    void setAlignment(Qt::Alignment alignment);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyAlignment();

    Qt::Alignment _alignment = Qt::AlignLeading | Qt::AlignVCenter;
};
