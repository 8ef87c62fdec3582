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
    QPushButton* backButton() const { return _back; }
    ElidedLabel* title() const { return _title; }

Q_SIGNALS:
    void backRequested();

private:
    QPushButton* _back;
    ElidedLabel* _title;
};

// One figure of a run: an icon, a label and the value in monospace, stacked.
class TimerInfoCard final : public QWidget {
    Q_OBJECT

public:
    TimerInfoCard(Registry& registry, const QString& iconAsset, const QString& label, const QString& value,
                  const TimerDetailColors& colors, QWidget* parent = nullptr);
    QString label() const { return _label->text(); }
    QString value() const { return _value->text(); }

private:
    QLabel* _label;
    QLabel* _value;
};

// The panel shape of the run page's sections: a header strip, a 240-pixel area that shows a
// progress indicator until its rows arrive, an empty text or the rows, and optionally a total.
class TimerDetailPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAreaHeight = 240;

    bool isLoaded() const;
    QLabel* emptyLabel() const { return _empty; }
    QWidget* area() const { return _area; }

protected:
    TimerDetailPanel(const QString& emptyText, const TimerDetailColors& colors, QWidget* parent);
    QVBoxLayout* headerHost() const { return _header; }
    // Shows the empty text, or the content widget.
    void showLoaded(bool empty, QWidget* content);

    TimerDetailColors _colors;

private:
    QVBoxLayout* _header;
    QWidget* _area;
    QStackedLayout* _stack;
    QLabel* _empty;
};

// The breaks of a run with their sum.
class BreaksSection final : public TimerDetailPanel {
    Q_OBJECT

public:
    BreaksSection(Registry& registry, const TimerDetailColors& colors, QWidget* parent = nullptr);
    // None while the breaks are not read.
    void setBreaks(const std::optional<QList<TimerPause>>& breaks);
    // Each row's three cells: start, duration, end.
    QList<QStringList> rowTexts() const { return _rows; }
    QString totalText() const { return _total->text(); }

private:
    QList<QStringList> _rows;
    QLabel* _total;
};

// The timelines attached to a run, in a grid of three columns.
class TimelinesSection final : public TimerDetailPanel {
    Q_OBJECT

public:
    TimelinesSection(const TimerDetailColors& colors, QWidget* parent = nullptr);
    void setTimelines(const std::optional<QList<TimerTimeline>>& timelines);
    // Each cell's title and "+" duration.
    QList<QStringList> cellTexts() const { return _cells; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCells();

    QList<QStringList> _cells;
    QWidget* _grid = nullptr;
    QList<QWidget*> _cellWidgets;
};
