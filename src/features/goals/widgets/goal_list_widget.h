#pragma once

#include "features/goals/models/goal_models.h"
#include "features/goals/widgets/goal_card.h"
#include "features/workspaces/widgets/record_card_tab.h"

class GoalBooksNotifier;
class GoalsNotifier;

// The goals tab of the workspace screen: a grid of goal book cards, each listing its goals with
// a tick per goal. A tap selects a book, a double tap (or Enter) opens it; the icons at the
// bottom delete the selected book with its goals and start a new book. Only the cards in view
// exist, so a long list stays quick.
class GoalListWidget final : public RecordCardTab<GoalBookCard, GoalBookModel> {
    Q_OBJECT

public:
    explicit GoalListWidget(Registry& registry, QWidget* parent = nullptr);
    ~GoalListWidget() override;

    QList<GoalBookModel> shownBooks() const { return shownList(); }

    // The books of the workspace, then the goals of each, one book after the other.
    QCoro::Task<> _loadBooksAndGoals(QString workspaceId);
    void openBook(const QString& id) { openRecord(id); }
    void addBook() { addRecord(); }
    // Deletes the book; its goals go only once the book itself was deleted.
    QCoro::Task<> deleteBookWithGoals(QString goalBookId);

protected:
    QCoro::Task<> load(QString workspaceId) override;
    QStringList readList(const QString& workspaceId) override;
    QCoro::Task<> deleteRecord(QString workspaceId, QString id) override;
    GoalBookCard* newCard(const GoalBookModel& book, int index, QWidget* canvas) override;
    void fillCard(GoalBookCard* card, const GoalBookModel& book, int index) override;
    GoalBookCard::Colors cardColors() const override;

private:
    GoalBooksNotifier* _books;
    GoalsNotifier* _goals;
};
