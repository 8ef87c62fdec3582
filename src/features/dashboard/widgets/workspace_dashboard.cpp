#include "features/dashboard/widgets/workspace_dashboard.h"

#include "core/providers/registry.h"
#include "core/providers/selected_user_provider.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/clock.h"
#include "features/dashboard/providers/dashboard_providers.h"
#include "features/dashboard/widgets/battle_pass.h"
#include "features/dashboard/widgets/goal_progress_ring.h"
#include "features/dashboard/widgets/line_chart_widget.h"
#include "features/dashboard/widgets/metric_card.h"
#include "features/dashboard/widgets/recent_cards.h"
#include "features/dashboard/widgets/weekly_activity_chart.h"
#include "features/home/models/home_rules.h"
#include "features/home/providers/home_provider.h"
#include "features/home/screens/home_time_detail_page.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kNotesTab = 5;
constexpr int kGoalsTab = 4;
constexpr int kSummariesTab = 8;
constexpr int kOpenGoals = 3;
} // namespace

WorkspaceDashboard::WorkspaceDashboard(Registry& registry, QString workspaceId, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_workspaceId(std::move(workspaceId))
    , m_lists(registry.read(workspaceDashboardListsProvider(m_workspaceId)))
    , m_goalList(registry.read(dashboardGoalsProvider(m_workspaceId)))
    , m_metricsHolder(registry.read(workspaceMetricsProvider(m_workspaceId)))
    , m_scroll(new QScrollArea(this))
    , m_ring(new GoalProgressRing)
    , m_weekly(new WeeklyActivityChart)
    , m_line(new LineChartWidget)
    , m_strip(new BattlePass)
    , m_notes(new RecentNotesCard)
    , m_goals(new RecentGoalsCard)
    , m_summaries(new SummarySection) {
    setObjectName(QStringLiteral("WorkspaceDashboard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(14);
    auto* metricRow = new QHBoxLayout;
    metricRow->setSpacing(10);
    for (int i = 0; i < 4; ++i) {
        auto* card = new MetricCard;
        m_metrics << card;
        metricRow->addWidget(card, 1);
    }
    column->addLayout(metricRow);
    column->addWidget(m_ring);
    column->addWidget(m_weekly);
    column->addWidget(m_line);
    column->addWidget(m_strip);
    column->addWidget(m_notes);
    column->addWidget(m_goals);
    column->addWidget(m_summaries);
    column->addStretch(1);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll);

    const auto selectTab = [this](int tab) { m_registry.read(selectedWorkspaceTabProvider)->set(tab); };
    m_notes->setOnLink([selectTab] { selectTab(kNotesTab); });
    m_goals->setOnLink([selectTab] { selectTab(kGoalsTab); });
    m_summaries->setOnLink([selectTab] { selectTab(kSummariesTab); });
    m_strip->setOnDayTapped([this](const HomeActivity& day) { openDay(day); });

    m_pushPage = [this](QWidget* page) {
        RootNavigator* navigator = RootNavigator::of(this);
        if (!navigator)
            navigator = navigatorKey().currentNavigator();
        if (navigator)
            navigator->pushPage(page);
        else
            delete page;
    };

    const auto watch = [this](HolderBase* holder) {
        connect(holder, &HolderBase::changed, this, &WorkspaceDashboard::scheduleRefresh);
    };
    watch(m_lists);
    watch(m_goalList);
    watch(m_metricsHolder);
    watch(registry.read(chartDataProvider));
    watch(registry.read(homeActivitiesProvider));
    watch(registry.read(allPalettesProvider));
    watch(registry.read(currentPaletteIdProvider));
    watch(registry.read(selectedUserIdProvider));
    refresh();
}

void WorkspaceDashboard::scheduleRefresh() {
    // Several holders often change together (a sync, a filter change): redraw once.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        refresh();
    });
}

void WorkspaceDashboard::refresh() {
    const ThemePalette palette = currentViewPalette(m_registry);
    const QColor chartTint = palette.color(QStringLiteral("color-primary-600"), QColor(0x8EA7E9));
    const QColor series = palette.color(QStringLiteral("color-primary-500"), QColor(0x5B4EE8));
    const QColor stripTint = palette.color(QStringLiteral("color-primary-300"), QColor(0xB4C6F2));
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::white);
    const QColor success = palette.color(QStringLiteral("color-success"), QColor(Qt::green));
    // The metric and list cards take the same tint and text as the strip.
    const QColor cardTint = stripTint;

    const DashboardLists& lists = m_lists->state();
    const WorkspaceMetrics metrics = m_metricsHolder->state();
    const QList<WorkspaceGoal>& goals = m_goalList->state();

    const QString values[4] = {QString::number(lists.notesCount), QString::number(metrics.totalGoals),
                               QString::number(lists.timingsCount), QString::number(lists.timelinesCount)};
    const QString labels[4] = {t().notesMetricLabel(), t().goalsMetricLabel(), t().timingsMetricLabel(),
                               t().timelinesMetricLabel()};
    for (int i = 0; i < 4; ++i)
        m_metrics[i]->setContent(labels[i], values[i], cardTint, text);

    m_ring->setProgress(metrics.completionRatio(), metrics.totalGoals, metrics.completedGoals, success, text);

    const ChartData& chart = m_registry.read(chartDataProvider)->state();
    m_weekly->setData(chart, chartTint, series, text);
    m_line->setData(chart, chartTint, series, text);

    const HomeActivitiesState& activities = m_registry.read(homeActivitiesProvider)->state();
    if (activities.hasData()) {
        m_strip->setDays(HomeRules::lastDaysActivities(activities.activities, Clock::current().now()), text,
                         stripTint);
        m_strip->show();
    } else {
        m_strip->hide();
    }

    m_notes->setNotes(lists.recentNotes, cardTint, text);
    QList<WorkspaceGoal> open;
    for (const WorkspaceGoal& goal : goals) {
        if (open.size() >= kOpenGoals)
            break;
        if (!goal.completed)
            open << goal;
    }
    m_goals->setGoals(open, cardTint, text);
    m_summaries->setSummaries(lists.summaries, cardTint, text);
}

void WorkspaceDashboard::openDay(const HomeActivity& day) {
    if (m_pushPage)
        m_pushPage(new HomeTimeDetailPage(m_registry, day));
}

void WorkspaceDashboard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        scheduleRefresh();
    QWidget::changeEvent(event);
}
