#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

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

    const QStringList& selection() const { return m_selection; }
    void toggle(const QString& timelineId);
    // Attaches the selected timelines in the order they were tapped, then closes the page.
    void set();
    QList<TimelineCard*> cards() const { return m_cards; }
    QPushButton* setButton() const { return m_set; }
    int columnCount() const { return m_columns; }

Q_SIGNALS:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void close();

    Registry& m_registry;
    QStringList m_selection;
    QList<TimelineCard*> m_cards;
    int m_columns = 1;
    bool m_shown = false;
    QLabel* m_message;
    QScrollArea* m_scroll;
    QWidget* m_grid;
    QPushButton* m_set;
};
