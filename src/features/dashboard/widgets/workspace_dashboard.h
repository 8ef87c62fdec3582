#pragma once

#include "features/home/models/home_activity.h"

#include <QList>
#include <QWidget>
#include <functional>

class BattlePass;
class DashboardListsHolder;
class GoalProgressRing;
class LineChartWidget;
class MetricCard;
class QScrollArea;
class RecentGoalsCard;
class RecentNotesCard;
class Registry;
class SummarySection;
class WeeklyActivityChart;
class DashboardGoalsHolder;
class WorkspaceMetricsHolder;

// The first tab of a workspace: four counts, the goal progress, two charts of tracked time, the
// strip of the last 14 days and short lists of notes, open goals and summaries. It follows its
// holders and redraws when one of them changes; it writes nothing but the selected tab (links)
// and opens the day detail page from the strip.
class WorkspaceDashboard final : public QWidget {
    Q_OBJECT

public:
    // Shows a page over the current one (the day detail page).
    using PagePusher = std::function<void(QWidget* page)>;

    WorkspaceDashboard(Registry& registry, QString workspaceId, QWidget* parent = nullptr);

    void setPagePusher(PagePusher pusher) { _pushPage = std::move(pusher); }

    QList<MetricCard*> metricCards() const { return _metrics; }
    GoalProgressRing* goalRing() const { return _ring; }
    WeeklyActivityChart* weeklyChart() const { return _weekly; }
    LineChartWidget* lineChart() const { return _line; }
    BattlePass* strip() const { return _strip; }
    RecentNotesCard* notesCard() const { return _notes; }
    RecentGoalsCard* goalsCard() const { return _goals; }
    SummarySection* summariesCard() const { return _summaries; }

    // Rebuilds every section from the holders' current values.
    void refresh();
    void openDay(const HomeActivity& day);

protected:
    void changeEvent(QEvent* event) override;

private:
    void scheduleRefresh();

    Registry& _registry;
    QString _workspaceId;
    DashboardListsHolder* _lists;
    DashboardGoalsHolder* _goalList;
    WorkspaceMetricsHolder* _metricsHolder;
    PagePusher _pushPage;
    bool _refreshQueued = false;
    QScrollArea* _scroll;
    QList<MetricCard*> _metrics;
    GoalProgressRing* _ring = nullptr;
    WeeklyActivityChart* _weekly = nullptr;
    LineChartWidget* _line = nullptr;
    BattlePass* _strip = nullptr;
    RecentNotesCard* _notes = nullptr;
    RecentGoalsCard* _goals = nullptr;
    SummarySection* _summaries = nullptr;
};
