#pragma once

#include "features/timelines/models/timeline_model.h"
#include "shared/widgets/selectable_card.h"

#include <optional>

// The square tile of one timeline: its title and its total tracked time. A tap selects, a
// double tap (or Enter) opens.
class TimelineCard final : public ColoredCard {
    Q_OBJECT

public:
    TimelineCard(const TimelineModel& timeline, bool isSelected, const Colors& colors,
                 QWidget* parent = nullptr);

    const TimelineModel& timeline() const { return _timeline; }
    void setTimeline(const TimelineModel& timeline);
    // None until the total has arrived (or when it could not be read): shows 00:00:00.
    void setTotalSeconds(std::optional<qint64> seconds);
    QString totalText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TimelineModel _timeline;
    std::optional<qint64> _total;
};
