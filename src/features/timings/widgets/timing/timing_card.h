#pragma once

#include "features/timings/models/timing_model.h"
#include "shared/widgets/selectable_card.h"

#include <QWidget>

// The strip at either end of a slotted card that widens or narrows it by dragging.
class TimingResizeHandle final : public QWidget {
    Q_OBJECT

public:
    TimingResizeHandle(bool isLeft, QWidget* parent = nullptr);
    bool isLeft() const { return _isLeft; }

Q_SIGNALS:
    // Horizontal movement since the last report, in pixels.
    void dragged(double dx);
    void dragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool _isLeft;
    bool _dragging = false;
    double _lastX = 0;
};

// The coloured block of one timing: its title, and resize handles while it is on the grid. A
// tap selects, a double tap (or Enter) opens, a long press picks it up. With the keyboard the
// arrows move it, Shift+arrows move its end, Ctrl+arrows its start, Down takes it off the grid.
class TimingCard final : public SelectableCard {
    Q_OBJECT

public:
    static constexpr QRgb defaultColor = 0xFF2196F3;

    TimingCard(const TimingModel& timing, bool isSelected, QWidget* parent = nullptr);

    const TimingModel& timing() const { return _timing; }
    void setTiming(const TimingModel& timing);
    // Handles appear only on slotted timings that allow them.
    void setShowHandles(bool show);
    bool handlesShown() const;
    // Drawn faintly while the timing is being carried elsewhere.
    void setGhosted(bool ghosted);
    TimingResizeHandle* leftHandle() const { return _left; }
    TimingResizeHandle* rightHandle() const { return _right; }
    QColor fillColor() const;
    // The title as drawn: two lines when every word fits the card's width, else one line cut
    // with an ellipsis.
    QStringList titleLines() const;

Q_SIGNALS:
    void longPressed(QPoint globalPos);
    void leftDragged(double dx);
    void rightDragged(double dx);
    void leftDragEnded();
    void rightDragEnded();
    void moveRequested(int slots);
    void startStepRequested(int slots);
    void endStepRequested(int slots);
    void unslotRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeHandles();
    // Named by its title with the times it covers.
    void nameByTimes();
    QFont titleFont() const;
    QRect titleRect() const;

    TimingModel _timing;
    bool _showHandles = true;
    bool _ghosted = false;
    TimingResizeHandle* _left;
    TimingResizeHandle* _right;
};
