#pragma once

#include <QAbstractButton>
#include <QColor>

// The timings' accent where no theme colour applies.
inline const QColor kTimingAccent{0x5B, 0x4E, 0xE8};

class Registry;
class QPushButton;

// A round button with a chevron towards the previous or the next date.
class CircularNavButton final : public QAbstractButton {
    Q_OBJECT

public:
    CircularNavButton(bool towardsNext, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(36, 36); }
    void setColors(const QColor& background, const QColor& foreground);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _next;
    QColor _background = QColor(255, 255, 255, 60);
    QColor _foreground = Qt::white;
};

// A chip of the view choice: filled in the accent colour while selected, outlined otherwise.
class ViewModeChip final : public QAbstractButton {
    Q_OBJECT

public:
    explicit ViewModeChip(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool isSelected() const { return isChecked(); }
    // The header's colour under the chip: an unchosen chip's grey text is kept readable on it.
    void setGround(const QColor& ground) {
        _ground = ground;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _ground = Qt::white;
};
