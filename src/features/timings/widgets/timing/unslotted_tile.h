#pragma once

#include "features/timings/models/timing_model.h"

#include <QColor>
#include <QWidget>

class TapGestures;

// One row of the unslotted area: a square in the timing's colour, its title and its expected
// time. A tap selects, a double tap (or Enter) opens, dragging carries it at once; Up puts it
// on the grid.
class UnslottedTile final : public QWidget {
    Q_OBJECT

public:
    UnslottedTile(const TimingModel& timing, bool isSelected, const QColor& textColor,
                  QWidget* parent = nullptr);

    const TimingModel& timing() const { return _timing; }
    bool isSelected() const { return _selected; }
    void setGhosted(bool ghosted);
    TapGestures* gestures() const { return _gestures; }
    // The second line as shown.
    QString expectedText() const;
    static constexpr int rowHeight = 44;
    QSize sizeHint() const override { return QSize(200, rowHeight); }

Q_SIGNALS:
    void tapped();
    void doubleTapped();
    void placeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TimingModel _timing;
    bool _selected;
    QColor _text;
    bool _ghosted = false;
    TapGestures* _gestures;
};
