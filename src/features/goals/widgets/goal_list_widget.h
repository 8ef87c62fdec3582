#pragma once

#include "features/goals/models/goal_models.h"
#include "features/goals/widgets/goal_card.h"
#include "features/workspaces/widgets/workspace_card_tab.h"

class GoalBooksNotifier;
class GoalsNotifier;

// The goals tab of the workspace screen: a grid of goal book cards, each listing its goals with
// a tick per goal. A tap selects a book, a double tap (or Enter) opens it; the icons at the
// bottom delete the selected book with its goals and start a new book. Only the cards in view
// exist, so a long list stays quick.
class GoalListWidget final : public WorkspaceCardTab {
    Q_OBJECT

public:
    explicit GoalListWidget(Registry& registry, QWidget* parent = nullptr);
    ~GoalListWidget() override;

    QList<GoalBookCard*> visibleCards() const { return grid()->cardsAs<GoalBookCard>(); }
    GoalBookCard* cardFor(const QString& id) const { return grid()->cardAs<GoalBookCard>(id); }
    QList<GoalBookModel> shownBooks() const { return _books; }

    // The books of the workspace, then the goals of each, one book after the other.
    QCoro::Task<> _loadBooksAndGoals(QString workspaceId);
    void openBook(const QString& id) { openRecord(id); }
    void addBook() { addRecord(); }
    // Deletes the book; its goals go only once the book itself was deleted.
    QCoro::Task<> deleteBookWithGoals(QString goalBookId);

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
    GoalBookCard::Colors cardColors() const;

    GoalBooksNotifier* _books_;
    GoalsNotifier* _goals;
    QList<GoalBookModel> _books;
};
