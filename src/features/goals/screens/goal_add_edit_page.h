#pragma once

#include "features/goals/models/goal_models.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/editor_page.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcorotask.h>

template <typename Item> class KeyedRows;
class AddGoalRow;
class EditorGoalTile;
class GoalBooksNotifier;
class GoalsNotifier;
class QLineEdit;
class QPushButton;
class QScrollArea;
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
    using ConfirmDelete = DeletionQuestion;

    GoalAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> goalBookId,
                    QWidget* parent = nullptr);
    void setDeleteConfirmation(ConfirmDelete confirm) { _confirmDelete = std::move(confirm); }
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
    // Asks first; the question is left open and the call returns.
    void _deleteSelectedGoal();
    void tapGoal(const QString& goalId);
    void toggleGoal(const QString& goalId);
    bool hasUnsavedChanges() const override;

    const std::optional<GoalBookModel>& existingBook() const { return _book; }
    std::optional<QString> currentGoalBookId() const { return _currentId; }
    std::optional<QString> selectedGoalId() const { return _selectedGoal; }
    std::optional<QString> editingGoalId() const { return _editingGoal; }
    bool isAddRowShown() const { return _addRowShown; }
    QLineEdit* titleField() const { return _titleCtrl; }
    QLineEdit* addGoalField() const { return _addGoalCtrl; }
    AddGoalRow* addGoalRow() const { return _addRow; }
    QList<EditorGoalTile*> goalTiles() const;
    EditorGoalTile* tileFor(const QString& goalId) const;
    QPushButton* saveButton() const { return _saveButton; }
    QPushButton* deleteButton() const { return _trash; }
    QPushButton* addButton() const { return _plus; }
    QWidget* card() const { return _card; }

protected:
    DraftPlace draftPlace() const override;
    // Beside the title, the goal being typed and the goal being edited.
    EditorFields::Values draftValues() const override;
    void showDraft(const EditorFields::Values& draft) override;
    void showSaveState() override;
    QCoro::Task<std::optional<EditorFields::Values>> storedValues() override;

private:
    // What a goal's tile shows; a tile is made again only when this changed.
    struct GoalRow {
        QString id;
        GoalModel goal;
        bool editing = false;
        QColor text;
        QColor background;
        bool operator==(const GoalRow&) const = default;
    };

    EditorGoalTile* makeTile(const GoalRow& row);
    QCoro::Task<> deleteSelectedGoalOnceAsked();
    QCoro::Task<> _loadGoalBook();
    void buildForm();
    void rebuildGoals();
    void updateButtons();
    void placeWidgets();

    GoalBooksNotifier* _books;
    GoalsNotifier* _goals;
    QString _workspaceId;
    std::optional<QString> _goalBookId;
    ConfirmDelete _confirmDelete;
    std::optional<GoalBookModel> _book;
    std::optional<QString> _currentId;
    std::optional<QString> _selectedGoal;
    std::optional<QString> _editingGoal;
    // The text typed into the goal being edited, kept while its row is rebuilt.
    std::optional<QString> _editDraft;
    bool _addRowShown = false;
    // Goals confirmed and taken from the line, stored one after the other in the order typed.
    QStringList _pendingGoals;
    QColor _cardColor;
    QColor _rowColor;
    QColor _selectedRowColor;
    QColor _addRowColor;
    QColor _text;

    QWidget* _page = nullptr;
    QWidget* _card = nullptr;
    QLineEdit* _titleCtrl = nullptr;
    QLineEdit* _addGoalCtrl = nullptr;
    QWidget* _listHost = nullptr;
    QScrollArea* _goalScroll = nullptr;
    QVBoxLayout* _list = nullptr;
    AddGoalRow* _addRow = nullptr;
    std::unique_ptr<KeyedRows<GoalRow>> _rows;
    QWidget* _icons = nullptr;
    QPushButton* _trash = nullptr;
    QPushButton* _plus = nullptr;
    QPushButton* _saveButton = nullptr;
};
