#pragma once

#include <QCheckBox>
#include <QColor>

// An on/off switch: a rounded track with a round knob that sits at the far end when on, followed
// by its text. It is a check box underneath, so keyboard use (Space, Tab), accessibility and the
// checked state work as for any check box. The track sits at the start of the reading direction,
// or at its end with the text at the start (a settings row).
class ToggleSwitch final : public QCheckBox {
    Q_OBJECT

public:
    explicit ToggleSwitch(const QString& text = QString(), QWidget* parent = nullptr);

    // The track's colour when on and when off; the knob is white. Each track stands out 3:1
    // from the ground under the switch and the knob from the track, as a control's parts must:
    // where they would not, the colours move as far as they must.
    void setTrackColors(const QColor& on, const QColor& off);
    // The colour painted under the switch where it is not its window's colour (a card's).
    void setGround(const QColor& ground);
    void setTrackAtEnd(bool atEnd);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kTrackWidth = 40;
    static constexpr int kTrackHeight = 22;
    static constexpr int kSpacing = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QRect trackRect() const;

    QColor _on{0x5B, 0x4E, 0xE8};
    QColor _off{0x9E, 0x9E, 0x9E};
    QColor _ground;
    bool _trackAtEnd = false;
};
