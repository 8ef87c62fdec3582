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
    void setPagePusher(PagePusher pusher) { m_pushPage = std::move(pusher); }
    // Opens the editor of a new timeline; the grid reloads when it closes.
    void addTimeline();
    QPushButton* addButton() const { return m_add; }

    const QStringList& selection() const { return m_selection; }
    void toggle(const QString& timelineId);
    // Attaches the selected timelines in the order they were tapped, then closes the page.
    void set();
    QList<TimelineCard*> cards() const { return m_cards; }
    QPushButton* setButton() const { return m_set; }
    int columnCount() const { return m_columns; }
    // The total tracked time of each shown timeline, read once per list shown.
    const QHash<QString, qint64>& totals() const { return m_totals; }

Q_SIGNALS:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void close();
    QCoro::Task<> fetchTotals(QStringList ids);

    Registry& m_registry;
    QStringList m_selection;
    QList<TimelineCard*> m_cards;
    int m_columns = 1;
    QStringList m_totalsFor;
    QHash<QString, qint64> m_totals;
    int m_totalsGeneration = 0;
    bool m_shown = false;
    QLabel* m_message;
    QScrollArea* m_scroll;
    QWidget* m_grid;
    QPushButton* m_set;
    QPushButton* m_add;
    PagePusher m_pushPage;
};
