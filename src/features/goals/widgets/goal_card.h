#pragma once

#include "features/goals/models/goal_models.h"
#include "shared/widgets/elided_label.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QWidget>

class GoalsNotifier;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class Registry;
class TapGestures;

// One goal on a goal book card: a tick that toggles it and its text, faded and struck through
// when done.
class GoalDisplayTile final : public QWidget {
    Q_OBJECT

public:
    GoalDisplayTile(Registry& registry, const GoalModel& goal, const QString& goalBookId,
                    const QColor& textColor, const QString& successColor, QWidget* parent = nullptr);

    const GoalModel& goal() const { return m_goal; }
    QPushButton* tickButton() const { return m_tick; }
    ElidedLabel* textLabel() const { return m_text; }

Q_SIGNALS:
    void toggleRequested();

private:
    GoalModel m_goal;
    QPushButton* m_tick;
    ElidedLabel* m_text;
};

// The card of one goal book on the goals tab: its title and its goals, each with a tick. A tap
// selects, a double tap (or Enter) opens the book.
class GoalBookCard final : public QWidget {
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

    const GoalBookModel& book() const { return m_book; }
    void setBook(const GoalBookModel& book);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setColors(const Colors& colors);
    QColor backgroundColor() const { return m_selected ? m_colors.selected : m_colors.normal; }
    QList<GoalDisplayTile*> goalTiles() const { return m_tiles; }
    QLabel* emptyLabel() const { return m_empty; }
    ElidedLabel* titleLabel() const { return m_title; }
    TapGestures* gestures() const { return m_gestures; }

Q_SIGNALS:
    void tapped();
    void doubleTapped();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshGoals();
    void applyTextColors();

    Registry& m_registry;
    GoalsNotifier* m_goals;
    GoalBookModel m_book;
    QString m_workspaceId;
    bool m_selected;
    Colors m_colors;
    QList<GoalModel> m_shown;
    bool m_built = false;

    ElidedLabel* m_title;
    QLabel* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_listHost;
    QVBoxLayout* m_list;
    QList<GoalDisplayTile*> m_tiles;
    TapGestures* m_gestures;
};

// "#rrggbb" of a colour, the alpha dropped.
QString colorHexText(const QColor& color);
