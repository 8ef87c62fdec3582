#pragma once

#include <QWidget>

class QVariantAnimation;

// Hosts one card or row of a list and brings it in once: it fades in while sliding up from 16 px
// below its place, over 250 ms + 40 ms for each earlier position (at most six), easing out.
class EntranceHost final : public QWidget {
    Q_OBJECT

public:
    EntranceHost(QWidget* child, int position, bool animate, QWidget* parent = nullptr);

    static int durationFor(int position);
    QWidget* child() const { return _child; }
    int duration() const { return _duration; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* _child;
    int _duration;
    qreal _offset = 0;
    QVariantAnimation* _animation = nullptr;
};
