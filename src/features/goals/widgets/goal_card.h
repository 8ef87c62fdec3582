#pragma once

#include "features/goals/models/goal_models.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/selectable_card.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QWidget>
#include <memory>

template <typename Item> class KeyedRows;
class GoalsNotifier;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class Registry;

// One goal on a goal book card: a tick that toggles it and its text, faded and struck through
// when done.
class GoalDisplayTile final : public QWidget {
    Q_OBJECT

public:
    GoalDisplayTile(Registry& registry, const GoalModel& goal, const QString& goalBookId,
                    const QColor& textColor, const QString& successColor, QWidget* parent = nullptr);

    const GoalModel& goal() const { return _goal; }
    QPushButton* tickButton() const { return _tick; }
    ElidedLabel* textLabel() const { return _text; }

Q_SIGNALS:
    void toggleRequested();

private:
    GoalModel _goal;
    QPushButton* _tick;
    ElidedLabel* _text;
};

// The card of one goal book on the goals tab: its title and its goals, each with a tick. A tap
// selects, a double tap (or Enter) opens the book.
class GoalBookCard final : public SelectableCard {
    Q_OBJECT

public:
    struct Colors {
        QColor selected;
        QColor normal;
        QColor text;
        QColor success;
    };

    GoalBookCard(Registry& registry, const GoalBookModel& book, const QString& workspaceId, bool isSelected,
                 const Colors& colors, QWidget* parent = nullptr);
    ~GoalBookCard() override;

    const GoalBookModel& book() const { return _book; }
    void setBook(const GoalBookModel& book);
    void setColors(const Colors& colors);
    QColor backgroundColor() const { return isSelected() ? _colors.selected : _colors.normal; }
    QList<GoalDisplayTile*> goalTiles() const;
    QLabel* emptyLabel() const { return _empty; }
    ElidedLabel* titleLabel() const { return _title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshGoals();
    void applyTextColors();

    Registry& _registry;
    GoalsNotifier* _goals;
    GoalBookModel _book;
    QString _workspaceId;
    Colors _colors;

    ElidedLabel* _title;
    QLabel* _empty;
    QScrollArea* _scroll;
    QWidget* _listHost;
    QVBoxLayout* _list;
    std::unique_ptr<KeyedRows<GoalModel>> _rows;
};

// "#rrggbb" of a colour, the alpha dropped.
QString colorHexText(const QColor& color);
