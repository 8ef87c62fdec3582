#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;

// What a community page shows when its content could not be loaded: the red error glyph, a
// heading and the reason, centred, with the page's button (a retry) under them when it has one.
class LoadFailureView final : public QWidget {
public:
    explicit LoadFailureView(QWidget* parent, QAbstractButton* button = nullptr);

    QLabel* heading() const { return _heading; }
    QLabel* reason() const { return _reason; }

    // Draws the glyph and styles the heading in the page's text colour and the reason dimmed.
    void setColors(const QColor& text, const QColor& dim);

private:
    QLabel* _icon;
    QLabel* _heading;
    QLabel* _reason;
};
