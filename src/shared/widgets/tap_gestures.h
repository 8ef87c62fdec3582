#pragma once

#include <QObject>
#include <QPoint>

class QTimer;
class QWidget;

// Tap, double tap and long press on one widget, mouse and keyboard alike. A tap is reported
// once the double-click interval has passed without a second click, so a double tap is never
// also a tap. Space is a tap and Enter a double tap. A long press (500 ms held without moving)
// is reported instead of the tap.
class TapGestures final : public QObject {
    Q_OBJECT

public:
    explicit TapGestures(QWidget* target, bool longPress = false);

    // A press that ends in a drag is neither a tap nor a long press.
    void cancel();
    // Whether anything listens for the double tap.
    bool doubleTapHeard() const;

Q_SIGNALS:
    void tapped();
    void doubleTapped();
    void longPressed(QPoint globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _target;
    QTimer* _tapTimer;
    QTimer* _holdTimer;
    bool _longPress;
    QPoint _pressGlobal;
    bool _pressed = false;
    bool _swallowRelease = false;
};
