/*
 * Fits the shared card tab to summaries. The constructor hands the base class the provider,
 * selection, routes and texts, and the overrides pass loading, listing and deleting on to the
 * summaries notifier. Cards are made by newCard and given other content by fillCard, and both must
 * number them alike.
 */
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
    // Must equal the height the card fixes for itself, hence the shared constant.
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
    : RecordCardTab(registry,
                    {.name = QStringLiteral("SummaryListWidget"),
                     .records = registry.read(summariesProvider),
                     .tables = tableBit(TableId::Summaries),
                     .selection = registry.read(selectedSummaryIdProvider),
                     .editRoute = RouteId::SummaryEdit,
                     .addRoute = RouteId::SummaryAdd,
                     .shape = summaryRows(),
                     .addIconStyle = QStringLiteral("summary_add"),
                     .emptyText = &Translations::noSummaries,
                     .listName = &Translations::summaryTab,
                     .addText = &Translations::newSummary,
                     .deleteHeading = &Translations::summaryDelete},
                    parent)
    , _summaries(registry.read(summariesProvider)) {
    // Called from this body because only here are _summaries set and this class's overrides in
    // force; during the base constructor neither holds.
    start();
}

SummaryListWidget::~SummaryListWidget() = default;

QCoro::Task<> SummaryListWidget::load(QString workspaceId) {
    return _summaries->loadSummaries(workspaceId);
}

QStringList SummaryListWidget::readList(const QString& workspaceId) {
    return setShownList(_summaries->summariesFor(workspaceId));
}

SummaryCard::Colors SummaryListWidget::cardColors() const {
    const ColorScheme& scheme = registry().read(themeDataProvider)->state().colorScheme;
    // A scheme may leave primaryContainer unset, which makes it an invalid colour; primary then
    // marks the selected card.
    const QColor selected = scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
    return {selected, scheme.surface, scheme.onSurface};
}

SummaryCard* SummaryListWidget::newCard(const SummaryModel& summary, int index, QWidget* canvas) {
    // The index counts from 0 and the badge from 1, so index 0 shows 1.
    return new SummaryCard(summary, index + 1, false, cardColors(), canvas);
}

void SummaryListWidget::fillCard(SummaryCard* card, const SummaryModel& summary, int index) {
    card->setSummary(summary, index + 1);
}

QCoro::Task<> SummaryListWidget::deleteRecord(QString workspaceId, QString id) {
    // Not a coroutine itself: the caller awaits the notifier's own task, and so meets its failure
    // directly.
    return _summaries->deleteSummary(workspaceId, id);
}
