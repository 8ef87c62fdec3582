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
    UnslottedTile(const TimingModel& timing, bool isSelected, const QColor& textColor, QWidget* parent = nullptr);

    const TimingModel& timing() const { return m_timing; }
    bool isSelected() const { return m_selected; }
    void setGhosted(bool ghosted);
    TapGestures* gestures() const { return m_gestures; }
    // The second line as shown.
    QString expectedText() const;
    QSize sizeHint() const override { return QSize(200, 44); }

Q_SIGNALS:
    void tapped();
    void doubleTapped();
    void placeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TimingModel m_timing;
    bool m_selected;
    QColor m_text;
    bool m_ghosted = false;
    TapGestures* m_gestures;
};
