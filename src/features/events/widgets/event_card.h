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

    const EventModel& event() const { return _event; }
    bool isToday() const { return _today; }
    PlainTextLabel* titleLabel() const { return _title; }
    QLabel* dateLabel() const { return _date; }
    QLabel* recurrenceLine() const { return _recurrence; }
    QLabel* todayBadge() const { return _badge; }
    QPushButton* tickButton() const { return _tick; }
    QPushButton* menuButton() const { return _menu; }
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

    EventModel _event;
    Colors _colors;
    bool _today;
    PlainTextLabel* _title;
    QLabel* _date;
    QLabel* _recurrence;
    QLabel* _badge;
    QPushButton* _tick;
    QPushButton* _menu;
};
