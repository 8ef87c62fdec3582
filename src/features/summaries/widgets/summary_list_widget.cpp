#include "features/summaries/widgets/summary_list_widget.h"

#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "features/summaries/providers/summary_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

namespace {
LazyCardGrid::Shape summaryRows() {
    LazyCardGrid::Shape shape;
    shape.responsive = false;
    shape.rowHeight = SummaryCard::kHeight;
    shape.sideMargin = 16;
    shape.topMargin = 8;
    shape.spacing = 8;
    // Room below the last card for the action row.
    shape.bottomRoom = 88;
    return shape;
}
} // namespace

SummaryListWidget::SummaryListWidget(Registry& registry, QWidget* parent)
    : WorkspaceCardTab(registry,
                       {.name = QStringLiteral("SummaryListWidget"),
                        .records = registry.read(summariesProvider),
                        .selection = registry.read(selectedSummaryIdProvider),
                        .editRoute = RouteId::SummaryEdit,
                        .addRoute = RouteId::SummaryAdd,
                        .shape = summaryRows(),
                        .addIconStyle = QStringLiteral("summary_add")},
                       parent)
    , _summaries(registry.read(summariesProvider)) {
    start();
}

SummaryListWidget::~SummaryListWidget() = default;

QCoro::Task<> SummaryListWidget::load(QString workspaceId) {
    return _summaries->loadSummaries(workspaceId);
}

QStringList SummaryListWidget::readList(const QString& workspaceId) {
    _list = _summaries->summariesFor(workspaceId);
    return LazyCardGrid::idsOf(_list);
}

QString SummaryListWidget::emptyText() const {
    return t().noSummaries();
}

SummaryCard::Colors SummaryListWidget::cardColors() const {
    const ColorScheme& scheme = registry().read(themeDataProvider)->state().colorScheme;
    const QColor selected = scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
    return {selected, scheme.surface, scheme.onSurface};
}

void SummaryListWidget::recolour() {
    const SummaryCard::Colors colors = cardColors();
    for (SummaryCard* card : visibleCards())
        card->setColors(colors);
}

QWidget* SummaryListWidget::makeCard(int index, QWidget* canvas) {
    const SummaryModel& summary = _list.at(index);
    auto* card = new SummaryCard(summary, index + 1, false, cardColors(), canvas);
    const QString id = summary.id;
    connect(card, &SummaryCard::tapped, this, [this, id] { toggleSelection(id); });
    connect(card, &SummaryCard::doubleTapped, this, [this, id] { openSummary(id); });
    return card;
}

void SummaryListWidget::updateCard(QWidget* card, int index) {
    const SummaryModel& summary = _list.at(index);
    auto* summaryCard = static_cast<SummaryCard*>(card);
    summaryCard->setSummary(summary, index + 1);
    summaryCard->setSelected(isSelected(summary.id));
}

QCoro::Task<> SummaryListWidget::deleteRecord(QString workspaceId, QString id) {
    return _summaries->deleteSummary(workspaceId, id);
}

QString SummaryListWidget::deleteHeading() const {
    return t().summaryDelete();
}

QString SummaryListWidget::recordTitle(const QString& id) const {
    return titleIn(_list, id);
}
