/*
 * Fills the shared card tab with timeline tiles. Titles come from the timeline notifier and times
 * from TimelineTotals: load asks for the totals, while readList takes the notifier's timelines and
 * tells the totals which ids are shown. A total reaches a tile through fillCard when the tile is
 * filled, and through the changed signal while it is visible.
 */
#include "features/timelines/widgets/timeline_list_widget.h"

#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "features/timelines/providers/timeline_provider.h"
#include "features/timelines/providers/timeline_totals.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/entry_animation.h"
#include "shared/widgets/settings_ui.h"

#include <QLabel>

namespace {
// Room below the last row for the action bar.
constexpr int actionRowHeight = 72;

LazyCardGrid::Shape timelineGrid() {
    LazyCardGrid::Shape shape;
    // The tile is square at the top of its cell.
    shape.squareCards = true;
    shape.bottomRoom = actionRowHeight;
    return shape;
}
} // namespace

TimelineListWidget::TimelineListWidget(Registry& registry, QWidget* parent)
    : RecordCardTab(registry,
                    {.name = QStringLiteral("TimelineListWidget"),
                     .records = registry.read(timelineProvider),
                     // The tiles' totals are sums of the runs' shares.
                     .tables = tableBit(TableId::Timelines) | TimelineTotals::kMadeOf,
                     .selection = registry.read(selectedTimelineIdProvider),
                     .editRoute = RouteId::TimelineEdit,
                     .addRoute = RouteId::TimelineAdd,
                     .shape = timelineGrid(),
                     .emptyText = &Translations::noTimelinesDay,
                     .listName = &Translations::timelinesTab,
                     .addText = &Translations::newTimeline,
                     .deleteHeading = &Translations::deleteTimeline},
                    parent)
    , _timelines(registry.read(timelineProvider))
    , _entries(new EntryAnimator(this))
    , _totals(new TimelineTotals(_timelines, this)) {
    // Updates just the visible cards; a card that comes into view later takes its total in
    // fillCard.
    connect(_totals, &TimelineTotals::changed, this, [this] {
        for (TimelineCard* card : visibleCards())
            card->setTotalSeconds(_totals->of(card->timeline().id));
    });
    // Comes last because the overrides below use _timelines, _entries and _totals, which are set
    // only after the base constructor has returned. The settings passed to the base read the
    // provider directly for the same reason.
    start();
}

TimelineListWidget::~TimelineListWidget() = default;

int TimelineListWidget::totalsRequests() const {
    return _totals->requests();
}

QCoro::Task<> TimelineListWidget::load(QString workspaceId) {
    return _totals->reload(std::move(workspaceId));
}

QStringList TimelineListWidget::readList(const QString& workspaceId) {
    const QStringList ids = setShownList(_timelines->timelinesFor(workspaceId));
    // Uses the ids returned by setShownList, so the totals cover the same list as the tab.
    _totals->show(ids);
    return ids;
}

TimelineCard::Colors TimelineListWidget::cardColors() const {
    const ThemePalette palette = currentViewPalette(registry());
    const ColorScheme& scheme = registry().read(themeDataProvider)->state().colorScheme;
    return {palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer),
            palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer),
            palette.color(QStringLiteral("color-text-primary"), Qt::white)};
}

void TimelineListWidget::recolour() {
    setLabelColor(messageLabel(), palette().color(QPalette::WindowText));
    RecordCardTab::recolour();
}

TimelineCard* TimelineListWidget::newCard(const TimelineModel& timeline, int index, QWidget* canvas) {
    // Starts unselected and without a total, so it would paint 00:00:00 until fillCard sets one.
    auto* card = new TimelineCard(timeline, false, cardColors(), canvas);
    _entries->enter(card, timeline.id, index);
    return card;
}

void TimelineListWidget::fillCard(TimelineCard* card, const TimelineModel& timeline, int) {
    card->setTimeline(timeline);
    // Needed on each fill: setTimeline leaves the old total in place, so a card given another
    // timeline would go on showing the former one's time. An empty optional takes it back to
    // 00:00:00.
    card->setTotalSeconds(_totals->of(timeline.id));
}

QCoro::Task<> TimelineListWidget::deleteRecord(QString workspaceId, QString id) {
    return _timelines->deleteTimeline(workspaceId, id);
}
