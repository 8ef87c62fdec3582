#pragma once

#include "features/goals/models/goal_models.h"
#include "shared/widgets/editor_page.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcorotask.h>

class AddGoalRow;
class EditorGoalTile;
class GoalBooksNotifier;
class GoalsNotifier;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class Registry;

// The full-page editor of one goal book: a square card with the book's title and its goals,
// where goals are added, selected, edited inline, ticked and deleted in place; the action button
// creates the book or saves its new title. An id that is not in the loaded list is read from the
// store; one that exists nowhere shows that the book was not found.
class GoalAddEditPage final : public EditorPage {
    Q_OBJECT

public:
    // Asks before the selected goal is deleted; true to delete. The shared confirmation by default.
    using ConfirmDelete =
        std::function<bool(QWidget* parent, const QString& heading, const QString& message)>;

    GoalAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> goalBookId,
                    QWidget* parent = nullptr);
    void setDeleteConfirmation(ConfirmDelete confirm) { m_confirmDelete = std::move(confirm); }
    ~GoalAddEditPage() override;

    // The side of the square card for the room available to it.
    static int cardSide(int width, int height);

    QCoro::Task<> _save();
    QCoro::Task<> _confirmAddGoal();
    void _showAddGoalRow();
    void _cancelAddGoal();
    void _enterEditMode(const QString& goalId);
    void _saveEditGoal(const QString& goalId, const QString& text);
    void _cancelEditGoal();
    void _deleteSelectedGoal();
    void tapGoal(const QString& goalId);
    void toggleGoal(const QString& goalId);
    bool hasUnsavedChanges() const override;

    const std::optional<GoalBookModel>& existingBook() const { return m_book; }
    std::optional<QString> currentGoalBookId() const { return m_currentId; }
    std::optional<QString> selectedGoalId() const { return m_selectedGoal; }
    std::optional<QString> editingGoalId() const { return m_editingGoal; }
    bool isAddRowShown() const { return m_addRowShown; }
    QLineEdit* titleField() const { return _titleCtrl; }
    QLineEdit* addGoalField() const { return _addGoalCtrl; }
    AddGoalRow* addGoalRow() const { return m_addRow; }
    QList<EditorGoalTile*> goalTiles() const { return m_tiles; }
    EditorGoalTile* tileFor(const QString& goalId) const;
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* deleteButton() const { return m_trash; }
    QPushButton* addButton() const { return m_plus; }
    QWidget* card() const { return m_card; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showSaveState() override;
    void markSaved() override;
    void reportSaveFailure(const std::exception& error) override;

private:
    QCoro::Task<> _loadGoalBook();
    void buildForm();
    void rebuildGoals();
    void updateButtons();
    void placeWidgets();

    GoalBooksNotifier* m_books;
    GoalsNotifier* m_goals;
    QString m_workspaceId;
    std::optional<QString> m_goalBookId;
    ConfirmDelete m_confirmDelete;
    std::optional<GoalBookModel> m_book;
    std::optional<QString> m_currentId;
    std::optional<QString> m_selectedGoal;
    std::optional<QString> m_editingGoal;
    // The text typed into the goal being edited, kept while its row is rebuilt.
    std::optional<QString> m_editDraft;
    bool m_addRowShown = false;
    // Goals confirmed and taken from the line, stored one after the other in the order typed.
    QStringList m_pendingGoals;
    QString m_initialTitle;
    QColor m_cardColor;
    QColor m_rowColor;
    QColor m_selectedRowColor;
    QColor m_addRowColor;
    QColor m_text;

    QWidget* m_page = nullptr;
    QWidget* m_card = nullptr;
    QLineEdit* _titleCtrl = nullptr;
    QLineEdit* _addGoalCtrl = nullptr;
    QWidget* m_listHost = nullptr;
    QVBoxLayout* m_list = nullptr;
    AddGoalRow* m_addRow = nullptr;
    QList<EditorGoalTile*> m_tiles;
    QList<QString> m_tileIds;
    QWidget* m_icons = nullptr;
    QPushButton* m_trash = nullptr;
    QPushButton* m_plus = nullptr;
    QPushButton* m_saveButton = nullptr;
};
