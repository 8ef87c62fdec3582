#pragma once

#include "features/events/models/event_model.h"

#include <QColor>
#include <QDate>
#include <QWidget>

class PlainTextLabel;
class QLabel;
class QPushButton;
class QVariantAnimation;
class Registry;

// One event on the events tab: its title, its day and recurrence, a "Today" badge for an event
// of today, a tick that toggles its completion and a menu to edit or delete it.
class EventCard final : public QWidget {
    Q_OBJECT

public:
    struct Colors {
        QColor text;
        QColor accent;
        QColor panel;
        QColor error;
        QColor success;
    };

    EventCard(Registry& registry, const EventModel& event, const Colors& colors, const QDate& today,
              QWidget* parent = nullptr);

    // "2025-03-05".
    static QString dateText(const QDateTime& date);
    // The label of a recurrence: the translated name of the five known values, any other value
    // as it is stored.
    static QString recurrenceLabel(const QString& recurrence);

    const EventModel& event() const { return m_event; }
    bool isToday() const { return m_today; }
    PlainTextLabel* titleLabel() const { return m_title; }
    QLabel* dateLabel() const { return m_date; }
    QLabel* recurrenceLine() const { return m_recurrence; }
    QLabel* todayBadge() const { return m_badge; }
    QPushButton* tickButton() const { return m_tick; }
    QPushButton* menuButton() const { return m_menu; }
    QColor borderColor() const;

Q_SIGNALS:
    void tapped();
    void toggleRequested();
    void editRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void openMenu();

    EventModel m_event;
    Colors m_colors;
    bool m_today;
    PlainTextLabel* m_title;
    QLabel* m_date;
    QLabel* m_recurrence;
    QLabel* m_badge;
    QPushButton* m_tick;
    QPushButton* m_menu;
};
