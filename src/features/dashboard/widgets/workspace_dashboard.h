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

    void setPagePusher(PagePusher pusher) { m_pushPage = std::move(pusher); }

    QList<MetricCard*> metricCards() const { return m_metrics; }
    GoalProgressRing* goalRing() const { return m_ring; }
    WeeklyActivityChart* weeklyChart() const { return m_weekly; }
    LineChartWidget* lineChart() const { return m_line; }
    BattlePass* strip() const { return m_strip; }
    RecentNotesCard* notesCard() const { return m_notes; }
    RecentGoalsCard* goalsCard() const { return m_goals; }
    SummarySection* summariesCard() const { return m_summaries; }

    // Rebuilds every section from the holders' current values.
    void refresh();
    void openDay(const HomeActivity& day);

protected:
    void changeEvent(QEvent* event) override;

private:
    void scheduleRefresh();

    Registry& m_registry;
    QString m_workspaceId;
    DashboardListsHolder* m_lists;
    DashboardGoalsHolder* m_goalList;
    WorkspaceMetricsHolder* m_metricsHolder;
    PagePusher m_pushPage;
    bool m_refreshQueued = false;
    QScrollArea* m_scroll;
    QList<MetricCard*> m_metrics;
    GoalProgressRing* m_ring;
    WeeklyActivityChart* m_weekly;
    LineChartWidget* m_line;
    BattlePass* m_strip;
    RecentNotesCard* m_notes;
    RecentGoalsCard* m_goals;
    SummarySection* m_summaries;
};
