#pragma once

#include "features/goals/models/goal_models.h"
#include "features/goals/widgets/goal_card.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcorotask.h>

class GoalBooksNotifier;
class GoalsNotifier;
class QLabel;
class QPushButton;
class QScrollArea;
class Registry;

// The goals tab of the workspace screen: a grid of goal book cards, each listing its goals with
// a tick per goal. A tap selects a book, a double tap (or Enter) opens it; the icons at the
// bottom delete the selected book with its goals and start a new book. Only the cards in view
// exist, so a long list stays quick.
class GoalListWidget final : public QWidget {
    Q_OBJECT

public:
    using Navigate = std::function<void(const QString& location)>;

    explicit GoalListWidget(Registry& registry, QWidget* parent = nullptr);
    ~GoalListWidget() override;

    void setNavigate(Navigate navigate) { m_navigate = std::move(navigate); }

    int columnCount() const { return m_columns; }
    QList<GoalBookCard*> visibleCards() const;
    GoalBookCard* cardFor(const QString& id) const { return m_cards.value(id); }
    QList<GoalBookModel> shownBooks() const { return m_books; }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* addButton() const { return m_add; }
    QWidget* actionRow() const { return m_actions; }

    // The books of the workspace, then the goals of each, one book after the other.
    QCoro::Task<> _loadBooksAndGoals(QString workspaceId);
    void toggleSelection(const QString& id);
    void openBook(const QString& id);
    void addBook();
    // Deletes the selected book; its goals go only once the book itself was deleted.
    void deleteSelected();
    QCoro::Task<> deleteBookWithGoals(QString goalBookId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void layoutCards();
    void retranslate();
    GoalBookCard::Colors cardColors() const;
    void navigate(const QString& location);

    Registry& m_registry;
    GoalBooksNotifier* m_books_;
    GoalsNotifier* m_goals;
    std::optional<QString> m_lastWorkspaceId;
    QList<GoalBookModel> m_books;
    QHash<QString, GoalBookCard*> m_cards;
    int m_columns = 1;
    bool m_selectedShown = false;
    Navigate m_navigate;

    QLabel* m_message;
    QScrollArea* m_scroll;
    QWidget* m_canvas;
    QWidget* m_actions;
    QPushButton* m_delete;
    QPushButton* m_add;
};
