#pragma once

#include "features/summaries/models/summary_model.h"
#include "features/summaries/widgets/summary_card.h"
#include "features/workspaces/widgets/record_card_tab.h"

class SummariesNotifier;

// The summaries tab of the workspace screen: a numbered list of summary cards; a tap selects, a
// double tap (or Enter) opens the editor; the icons at the bottom delete the selected summary and
// start a new one. Only the cards in view exist, so a long list stays quick.
class SummaryListWidget final : public RecordCardTab<SummaryCard, SummaryModel> {
    Q_OBJECT

public:
    explicit SummaryListWidget(Registry& registry, QWidget* parent = nullptr);
    ~SummaryListWidget() override;

    void openSummary(const QString& id) { openRecord(id); }
    void addSummary() { addRecord(); }

protected:
    QCoro::Task<> load(QString workspaceId) override;
    QStringList readList(const QString& workspaceId) override;
    QCoro::Task<> deleteRecord(QString workspaceId, QString id) override;
    // Numbered from 1 in the order listed.
    SummaryCard* newCard(const SummaryModel& summary, int index, QWidget* canvas) override;
    void fillCard(SummaryCard* card, const SummaryModel& summary, int index) override;
    SummaryCard::Colors cardColors() const override;

private:
    SummariesNotifier* _summaries;
};
