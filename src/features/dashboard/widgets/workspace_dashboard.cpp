/*
 * Builds a workspace's dashboard as one scrolling column of cards and keeps it in step with the
 * holders behind it. The constructor looks up the holders, creates the cards, connects the
 * holders' change signals and fills the cards once. After that, a changed holder or a new language
 * goes through scheduleRefresh(), which queues a single refresh() that reads the current state
 * again and passes it to the cards. Input takes another path: card links set the selected
 * workspace tab, and a tapped day in the strip pushes a detail page.
 */
#include "features/dashboard/widgets/workspace_dashboard.h"

#include "core/providers/registry.h"
#include "core/providers/selected_user_provider.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/router/ui/navigator_steps.h"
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
#include "shared/widgets/plain_scroll_area.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The tab values that the card links write to selectedWorkspaceTabProvider; they have to follow
// any renumbering of the workspace's tabs.
constexpr int kNotesTab = 5;
constexpr int kGoalsTab = 4;
constexpr int kSummariesTab = 8;
constexpr int kOpenGoals = 3;
} // namespace

// The holder lookups use the member _workspaceId, because the parameter has been moved from by
// then. This relies on _workspaceId being declared before the holders in the class, since members
// are initialised in declaration order.
WorkspaceDashboard::WorkspaceDashboard(Registry& registry, QString workspaceId, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _workspaceId(std::move(workspaceId))
    , _lists(registry.read(workspaceDashboardListsProvider(_workspaceId)))
    , _goalList(registry.read(dashboardGoalsProvider(_workspaceId)))
    , _metricsHolder(registry.read(workspaceMetricsProvider(_workspaceId)))
    , _scroll(new QScrollArea(this)) {
    setObjectName(QStringLiteral("WorkspaceDashboard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    makePlainVerticalScroll(_scroll);
    // A Tab stop of its own (it scrolls with the keys): named for a screen reader.
    _scroll->setAccessibleName(t().dashboard());
    // The cards are made where they are shown, so that each is styled once.
    auto* content = new QWidget(_scroll->viewport());
    content->setAutoFillBackground(false);
    _ring = new GoalProgressRing(content);
    _weekly = new WeeklyActivityChart(content);
    _line = new LineChartWidget(content);
    _strip = new BattlePass(content);
    _notes = new RecentNotesCard(content);
    _goals = new RecentGoalsCard(content);
    _summaries = new SummarySection(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(14);
    auto* metricRow = new QHBoxLayout;
    metricRow->setSpacing(10);
    for (int i = 0; i < 4; ++i) {
        auto* card = new MetricCard(content);
        _metrics << card;
        metricRow->addWidget(card, 1);
    }
    column->addLayout(metricRow);
    column->addWidget(_ring);
    column->addWidget(_weekly);
    column->addWidget(_line);
    column->addWidget(_strip);
    column->addWidget(_notes);
    column->addWidget(_goals);
    column->addWidget(_summaries);
    // Takes up the spare height, so that the cards stay together at the top of a tall window.
    column->addStretch(1);

    // Captures only the dashboard and looks the provider up at the time of the click. Each link
    // keeps its own copy of this function, as the local one ends with the constructor.
    const auto selectTab = [this](int tab) { _registry.read(selectedWorkspaceTabProvider)->set(tab); };
    _notes->setOnLink([selectTab] { selectTab(kNotesTab); });
    _goals->setOnLink([selectTab] { selectTab(kGoalsTab); });
    _summaries->setOnLink([selectTab] { selectTab(kSummariesTab); });
    _strip->setOnDayTapped([this](const HomeActivity& day) { openDay(day); });

    // The default way to open a page; setPagePusher() replaces it.
    _pushPage = [this](QWidget* page) { NavigatorSteps::pushPage(this, page); };

    // The dashboard is the receiver of the connection, so Qt drops it when the dashboard is
    // destroyed, even if the holder lives on.
    const auto watch = [this](HolderBase* holder) {
        connect(holder, &HolderBase::changed, this, &WorkspaceDashboard::scheduleRefresh);
    };
    watch(_lists);
    watch(_goalList);
    watch(_metricsHolder);
    watch(registry.read(chartDataProvider));
    watch(registry.read(homeActivitiesProvider));
    // refresh() does not read these last three holders by name. It takes its colours from
    // currentViewPalette().
    watch(registry.read(allPalettesProvider));
    watch(registry.read(currentPaletteIdProvider));
    watch(registry.read(selectedUserIdProvider));
    // Filled before the scroll area measures the cards: a label measures its text again
    // whenever its text or colours change.
    refresh();
    _scroll->setWidget(content);
    outer->addWidget(_scroll);
}

void WorkspaceDashboard::scheduleRefresh() {
    // Several holders often change together (a sync, a filter change): redraw once.
    if (_refreshQueued)
        return;
    // Set before the timer starts, so further calls return early until it fires. Three holders
    // changing in one go lead to one refresh().
    _refreshQueued = true;
    // A zero timeout runs once control is back in the event loop. With the dashboard as context,
    // the call is dropped if the dashboard is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the redraw, so a change signalled during refresh() queues another one and
        // is not lost.
        _refreshQueued = false;
        refresh();
    });
}

void WorkspaceDashboard::refresh() {
    const ThemePalette palette = currentViewPalette(_registry);
    const QColor chartTint = palette.color(QStringLiteral("color-primary-600"), QColor(0x8EA7E9));
    const QColor series = palette.color(QStringLiteral("color-primary-500"), QColor(0x5B4EE8));
    const QColor stripTint = palette.color(QStringLiteral("color-primary-300"), QColor(0xB4C6F2));
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::white);
    const QColor success = palette.color(QStringLiteral("color-success"), QColor(Qt::green));
    // The metric and list cards take the same tint and text as the strip.
    const QColor cardTint = stripTint;

    const DashboardLists& lists = _lists->state();
    const WorkspaceMetrics metrics = _metricsHolder->state();
    const QList<WorkspaceGoal>& goals = _goalList->state();

    // The values, the labels and _metrics are matched by index, so a new or moved metric has to
    // change in both arrays and in the constructor's loop. The labels are looked up here each
    // time, which is how they follow the language.
    const QString values[4] = {QString::number(lists.notesCount), QString::number(metrics.totalGoals),
                               QString::number(lists.timingsCount), QString::number(lists.timelinesCount)};
    const QString labels[4] = {t().notesMetricLabel(), t().goalsMetricLabel(), t().timingsMetricLabel(),
                               t().timelinesMetricLabel()};
    for (int i = 0; i < 4; ++i)
        _metrics[i]->setContent(labels[i], values[i], cardTint, text);

    _ring->setProgress(metrics.completionRatio(), metrics.totalGoals, metrics.completedGoals, success, text);

    const ChartData& chart = _registry.read(chartDataProvider)->state();
    _weekly->setData(chart, chartTint, series, text);
    _line->setData(chart, chartTint, series, text);

    const HomeActivitiesState& activities = _registry.read(homeActivitiesProvider)->state();
    // Without loaded activities the strip is hidden, and it comes back with the first refresh that
    // has them.
    if (activities.hasData()) {
        _strip->setDays(HomeRules::lastDaysActivities(activities.activities, Clock::current().now()), text,
                        stripTint);
        _strip->show();
    } else {
        _strip->hide();
    }

    _notes->setNotes(lists.recentNotes, cardTint, text);
    // Takes the first open goals in the holder's order and stops at the limit. With goals done,
    // open, open, done, open, open, the card gets the second, third and fifth.
    QList<WorkspaceGoal> open;
    for (const WorkspaceGoal& goal : goals) {
        if (open.size() >= kOpenGoals)
            break;
        if (!goal.completed)
            open << goal;
    }
    _goals->setGoals(open, cardTint, text);
    _summaries->setSummaries(lists.summaries, cardTint, text);
}

// The page is created only when there is a pusher to hand it to. It is made without a parent here,
// so placing it is up to the pusher.
void WorkspaceDashboard::openDay(const HomeActivity& day) {
    if (_pushPage)
        _pushPage(new HomeTimeDetailPage(_registry, day));
}

// The redraw is queued here too, so a language change that arrives together with changed holders
// still costs one refresh().
void WorkspaceDashboard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        scheduleRefresh();
    QWidget::changeEvent(event);
}
