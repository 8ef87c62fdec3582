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
    : WorkspaceCardTab(registry,
                       {.name = QStringLiteral("TimelineListWidget"),
                        .records = registry.read(timelineProvider),
                        .selection = registry.read(selectedTimelineIdProvider),
                        .editRoute = RouteId::TimelineEdit,
                        .addRoute = RouteId::TimelineAdd,
                        .shape = timelineGrid()},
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
    const QList<TimelineModel> list = _timelines->timelinesFor(workspaceId);
    const QStringList ids = LazyCardGrid::idsOf(list);
    if (list != _list || _totalsGeneration == 0) {
        _list = list;
        // Totals are read once per new list, for every tile at once, not at every repaint.
        ++_totalsGeneration;
        if (!ids.isEmpty())
            spawn(fetchTotals(workspaceId, ids), QStringLiteral("TimelineListWidget.totals"));
    }
    return ids;
}

QString TimelineListWidget::emptyText() const {
    return t().noTimelinesDay();
}

TimelineCard::Colors TimelineListWidget::cardColors() const {
    const ThemePalette palette = currentViewPalette(registry());
    const ColorScheme& scheme = registry().read(themeDataProvider)->state().colorScheme;
    return {palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer),
            palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer),
            palette.color(QStringLiteral("color-text-primary"), Qt::white)};
}

void TimelineListWidget::recolour() {
    QPalette text = messageLabel()->palette();
    text.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    messageLabel()->setPalette(text);
    const TimelineCard::Colors colors = cardColors();
    for (TimelineCard* card : visibleCards())
        card->setColors(colors);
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

QWidget* TimelineListWidget::makeCard(int index, QWidget* canvas) {
    const TimelineModel& timeline = _list.at(index);
    auto* card = new TimelineCard(timeline, false, cardColors(), canvas);
    const QString id = timeline.id;
    connect(card, &TimelineCard::tapped, this, [this, id] { toggleSelection(id); });
    connect(card, &TimelineCard::doubleTapped, this, [this, id] { openTimeline(id); });
    _entries->enter(card, id, index);
    return card;
}

void TimelineListWidget::updateCard(QWidget* card, int index) {
    const TimelineModel& timeline = _list.at(index);
    auto* tile = static_cast<TimelineCard*>(card);
    tile->setTimeline(timeline);
    tile->setSelected(isSelected(timeline.id));
    tile->setTotalSeconds(totalOf(timeline.id));
}

QCoro::Task<> TimelineListWidget::deleteRecord(QString workspaceId, QString id) {
    return _timelines->deleteTimeline(workspaceId, id);
}

QString TimelineListWidget::deleteHeading() const {
    return t().deleteTimeline();
}

QString TimelineListWidget::recordTitle(const QString& id) const {
    return titleIn(_list, id);
}
