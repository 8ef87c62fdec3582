#include "features/timelines/widgets/timeline_list_widget.h"

#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/utils/exception_text.h"
#include "core/utils/spawn.h"
#include "features/timelines/providers/timeline_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/entry_animation.h"
#include "shared/widgets/settings_ui.h"

#include <QLabel>
#include <QPointer>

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
                     .tables = tableBit(TableId::Timelines),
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
    , _entries(new EntryAnimator(this)) {
    start();
}

TimelineListWidget::~TimelineListWidget() = default;

QCoro::Task<> TimelineListWidget::load(QString workspaceId) {
    return _timelines->loadTimelines(workspaceId);
}

QStringList TimelineListWidget::readList(const QString& workspaceId) {
    QList<TimelineModel> list = _timelines->timelinesFor(workspaceId);
    if (list == shownList() && _totalsGeneration != 0)
        return LazyCardGrid::idsOf(list);
    const QStringList ids = setShownList(std::move(list));
    // Totals are read once per new list, for every tile at once, not at every repaint.
    ++_totalsGeneration;
    if (!ids.isEmpty())
        spawn(fetchTotals(workspaceId, ids), QStringLiteral("TimelineListWidget.totals"));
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

QCoro::Task<> TimelineListWidget::fetchTotals(QString workspaceId, QStringList ids) {
    QPointer<TimelineListWidget> self(this);
    const int generation = _totalsGeneration;
    ++_totalsRequests;
    QHash<QString, qint64> totals;
    try {
        totals = co_await _timelines->getTotalsForTimelines(ids);
    } catch (...) {
        // An unreadable total shows as 00:00:00.
        SpawnErrors::report(QStringLiteral("TimelineListWidget.fetchTotals"), currentExceptionText());
        co_return;
    }
    if (!self || generation != _totalsGeneration || workspaceId != this->workspaceId())
        co_return;
    _totals = totals;
    for (TimelineCard* card : visibleCards())
        card->setTotalSeconds(totalOf(card->timeline().id));
}

std::optional<qint64> TimelineListWidget::totalOf(const QString& id) const {
    return _totals.contains(id) ? std::optional<qint64>(_totals.value(id)) : std::nullopt;
}

TimelineCard* TimelineListWidget::newCard(const TimelineModel& timeline, int index, QWidget* canvas) {
    auto* card = new TimelineCard(timeline, false, cardColors(), canvas);
    _entries->enter(card, timeline.id, index);
    return card;
}

void TimelineListWidget::fillCard(TimelineCard* card, const TimelineModel& timeline, int) {
    card->setTimeline(timeline);
    card->setTotalSeconds(totalOf(timeline.id));
}

QCoro::Task<> TimelineListWidget::deleteRecord(QString workspaceId, QString id) {
    return _timelines->deleteTimeline(workspaceId, id);
}
