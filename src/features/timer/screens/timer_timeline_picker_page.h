#pragma once

#include "features/timelines/models/timeline_model.h"
#include "features/timelines/widgets/timeline_card.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <qcorotask.h>

class LazyCardGrid;
class QLabel;
class QPushButton;
class Registry;
class TimelineTotals;

// Picks timelines of the selected workspace to attach to the running timer: taps select, in
// order, and "Set" attaches them.
class TimerTimelinePickerPage final : public QWidget {
    Q_OBJECT

public:
    explicit TimerTimelinePickerPage(Registry& registry, QWidget* parent = nullptr);

    // Shows a page over this one (the editor of a new timeline); the navigator's by default.
    using PagePusher = std::function<void(QWidget* page)>;
    void setPagePusher(PagePusher pusher) { _pushPage = std::move(pusher); }
    // Opens the editor of a new timeline; the grid reloads when it closes.
    void addTimeline();
    QPushButton* addButton() const { return _add; }

    const QStringList& selection() const { return _selection; }
    void toggle(const QString& timelineId);
    // Attaches the selected timelines in the order they were tapped, then closes the page.
    void set();
    // The tiles that exist (those in view), in list order.
    QList<TimelineCard*> cards() const;
    QPushButton* setButton() const { return _set; }
    int columnCount() const;
    // The total tracked time of each shown timeline.
    const QHash<QString, qint64>& totals() const;

Q_SIGNALS:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void close();
    TimelineCard::Colors cardColors() const;

    Registry& _registry;
    QStringList _selection;
    QList<TimelineModel> _list;
    bool _shown = false;
    QLabel* _message;
    TimelineTotals* _totals;
    LazyCardGrid* _grid = nullptr;
    QPushButton* _set;
    QPushButton* _add;
    PagePusher _pushPage;
};
