#pragma once

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <qcorotask.h>

class QLabel;
class QPushButton;
class QScrollArea;
class Registry;
class TimelineCard;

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
    QList<TimelineCard*> cards() const { return _cards; }
    QPushButton* setButton() const { return _set; }
    int columnCount() const { return _columns; }
    // The total tracked time of each shown timeline, read once per list shown.
    const QHash<QString, qint64>& totals() const { return _totals; }

Q_SIGNALS:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void close();
    QCoro::Task<> fetchTotals(QStringList ids);

    Registry& _registry;
    QStringList _selection;
    QList<TimelineCard*> _cards;
    int _columns = 1;
    QStringList _totalsFor;
    QHash<QString, qint64> _totals;
    int _totalsGeneration = 0;
    bool _shown = false;
    QLabel* _message;
    QScrollArea* _scroll;
    QWidget* _grid;
    QPushButton* _set;
    QPushButton* _add;
    PagePusher _pushPage;
};
