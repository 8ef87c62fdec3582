#pragma once

#include <QColor>
#include <QWidget>

// A plain area painted in one colour, which may be translucent over what lies beneath.
class ShellPanel : public QWidget {
    Q_OBJECT

public:
    explicit ShellPanel(QWidget* parent = nullptr)
        : QWidget(parent) {}

    QColor color() const { return _color; }
    void setColor(const QColor& color) {
        _color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color = Qt::transparent;
};

// Takes a widget out of view at once and deletes it when the event loop is back: the widget
// may be the one whose click caused the rebuild.
void retire(QWidget* widget);
