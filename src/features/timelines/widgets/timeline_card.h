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

    TimelineCard(const TimelineModel& timeline, bool isSelected, const Colors& colors, QWidget* parent = nullptr);

    const TimelineModel& timeline() const { return m_timeline; }
    void setTimeline(const TimelineModel& timeline);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setColors(const Colors& colors);
    // None until the total has arrived (or when it could not be read): shows 00:00:00.
    void setTotalSeconds(std::optional<qint64> seconds);
    QString totalText() const;
    QColor backgroundColor() const { return m_selected ? m_colors.selected : m_colors.normal; }
    TapGestures* gestures() const { return m_gestures; }

Q_SIGNALS:
    void tapped();
    void doubleTapped();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TimelineModel m_timeline;
    bool m_selected;
    Colors m_colors;
    std::optional<qint64> m_total;
    TapGestures* m_gestures;
};
