#pragma once

#include "shared/widgets/elided_label.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QWidget>
#include <optional>

class QPushButton;
class QStackedLayout;
class QGridLayout;
class QVBoxLayout;
class Registry;
// Rows of the store's break and run-timeline tables.
struct TimerPause;
struct TimerTimeline;

// The colours the run pages draw with.
struct TimerDetailColors {
    QColor panel;
    QColor accent;
    QColor text;
    // The current palette's, else the fallback palette's; text falls back to the theme's.
    static TimerDetailColors current(Registry& registry);
};

// The 56-pixel bar at the top of a run page: a back arrow (Escape does the same) and a title.
class TimerDetailTopBar final : public QWidget {
    Q_OBJECT

public:
    TimerDetailTopBar(const QString& title, const TimerDetailColors& colors, QWidget* parent = nullptr);
    QPushButton* backButton() const { return m_back; }
    ElidedLabel* title() const { return m_title; }

Q_SIGNALS:
    void backRequested();

private:
    QPushButton* m_back;
    ElidedLabel* m_title;
};

// One figure of a run: an icon, a label and the value in monospace, stacked.
class TimerInfoCard final : public QWidget {
    Q_OBJECT

public:
    TimerInfoCard(Registry& registry, const QString& iconAsset, const QString& label, const QString& value,
                  const TimerDetailColors& colors, QWidget* parent = nullptr);
    QString label() const { return m_label->text(); }
    QString value() const { return m_value->text(); }

private:
    QLabel* m_label;
    QLabel* m_value;
};

// The panel shape of the run page's sections: a header strip, a 240-pixel area that shows a
// progress indicator until its rows arrive, an empty text or the rows, and optionally a total.
class TimerDetailPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAreaHeight = 240;

    bool isLoaded() const;
    QLabel* emptyLabel() const { return m_empty; }
    QWidget* area() const { return m_area; }

protected:
    TimerDetailPanel(const QString& emptyText, const TimerDetailColors& colors, QWidget* parent);
    QVBoxLayout* headerHost() const { return m_header; }
    // Shows the empty text, or the content widget.
    void showLoaded(bool empty, QWidget* content);

    TimerDetailColors m_colors;

private:
    QVBoxLayout* m_header;
    QWidget* m_area;
    QStackedLayout* m_stack;
    QLabel* m_empty;
};

// The breaks of a run with their sum.
class BreaksSection final : public TimerDetailPanel {
    Q_OBJECT

public:
    BreaksSection(Registry& registry, const TimerDetailColors& colors, QWidget* parent = nullptr);
    // None while the breaks are not read.
    void setBreaks(const std::optional<QList<TimerPause>>& breaks);
    // Each row's three cells: start, duration, end.
    QList<QStringList> rowTexts() const { return m_rows; }
    QString totalText() const { return m_total->text(); }

private:
    QList<QStringList> m_rows;
    QLabel* m_total;
};

// The timelines attached to a run, in a grid of three columns.
class TimelinesSection final : public TimerDetailPanel {
    Q_OBJECT

public:
    TimelinesSection(const TimerDetailColors& colors, QWidget* parent = nullptr);
    void setTimelines(const std::optional<QList<TimerTimeline>>& timelines);
    // Each cell's title and "+" duration.
    QList<QStringList> cellTexts() const { return m_cells; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCells();

    QList<QStringList> m_cells;
    QWidget* m_grid = nullptr;
    QList<QWidget*> m_cellWidgets;
};
