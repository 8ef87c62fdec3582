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
    QWidget* child() const { return m_child; }
    int duration() const { return m_duration; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* m_child;
    int m_duration;
    qreal m_offset = 0;
    QVariantAnimation* m_animation = nullptr;
};
