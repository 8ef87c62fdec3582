#pragma once

#include "features/summaries/models/summary_model.h"
#include "features/summaries/widgets/summary_card.h"
#include "features/workspaces/widgets/workspace_card_tab.h"

class SummariesNotifier;

// The summaries tab of the workspace screen: a numbered list of summary cards; a tap selects, a
// double tap (or Enter) opens the editor; the icons at the bottom delete the selected summary and
// start a new one. Only the cards in view exist, so a long list stays quick.
class SummaryListWidget final : public WorkspaceCardTab {
    Q_OBJECT

public:
    explicit SummaryListWidget(Registry& registry, QWidget* parent = nullptr);
    ~SummaryListWidget() override;

    QList<SummaryCard*> visibleCards() const { return grid()->cardsAs<SummaryCard>(); }
    SummaryCard* cardFor(const QString& id) const { return grid()->cardAs<SummaryCard>(id); }

    void openSummary(const QString& id) { openRecord(id); }
    void addSummary() { addRecord(); }

protected:
    QCoro::Task<> load(QString workspaceId) override;
    QStringList readList(const QString& workspaceId) override;
    QString emptyText() const override;
    void recolour() override;
    QWidget* makeCard(int index, QWidget* canvas) override;
    void updateCard(QWidget* card, int index) override;
    QCoro::Task<> deleteRecord(QString workspaceId, QString id) override;
    QString deleteHeading() const override;
    QString recordTitle(const QString& id) const override;

private:
    SummaryCard::Colors cardColors() const;

    SummariesNotifier* _summaries;
    QList<SummaryModel> _list;
};
