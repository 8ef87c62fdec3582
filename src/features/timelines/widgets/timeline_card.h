#pragma once

#include "features/timelines/models/timeline_model.h"

#include <QColor>
#include <QWidget>
#include <optional>

class TapGestures;

// The square tile of one timeline: its title and its total tracked time. A tap selects, a
// double tap (or Enter) opens.
class TimelineCard final : public QWidget {
    Q_OBJECT

public:
    struct Colors {
        QColor selected;
        QColor normal;
        QColor text;
    };

    TimelineCard(const TimelineModel& timeline, bool isSelected, const Colors& colors,
                 QWidget* parent = nullptr);

    const TimelineModel& timeline() const { return _timeline; }
    void setTimeline(const TimelineModel& timeline);
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    void setColors(const Colors& colors);
    // None until the total has arrived (or when it could not be read): shows 00:00:00.
    void setTotalSeconds(std::optional<qint64> seconds);
    QString totalText() const;
    QColor backgroundColor() const { return _selected ? _colors.selected : _colors.normal; }
    TapGestures* gestures() const { return _gestures; }

Q_SIGNALS:
    void tapped();
    void doubleTapped();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TimelineModel _timeline;
    bool _selected;
    Colors _colors;
    std::optional<qint64> _total;
    TapGestures* _gestures;
};
