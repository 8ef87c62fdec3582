#pragma once

#include "features/alarms/models/alarm_model.h"

#include <QFrame>
#include <functional>

class QCheckBox;
class QLabel;
class QToolButton;
class Registry;

// One row of the alarms tab: icon, title, time and days, an on/off switch and a menu with Edit
// and Delete. A click (or Enter) on the row edits.
class AlarmTile final : public QFrame {
    Q_OBJECT

public:
    AlarmTile(Registry& registry, AlarmModel alarm, std::function<void()> onToggle,
              std::function<void()> onEdit, std::function<void()> onDelete, QWidget* parent = nullptr);

    // 0 "Sun" ... 6 "Sat"; anything else gives "".
    static QString shortDayName(int day);
    // The short names of the days in list order, joined by one space ("Mon Wed Fri").
    static QString daysText(const QList<int>& days);

    const AlarmModel& alarm() const { return _alarm; }
    QLabel* titleLabel() const { return _title; }
    QLabel* timeLabel() const { return _time; }
    QLabel* daysLabel() const { return _days; }
    QCheckBox* enabledSwitch() const { return _switch; }
    QToolButton* menuButton() const { return _menu; }
    // What the menu's entries run ("edit" or "delete").
    void chooseMenuEntry(const QString& value);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AlarmModel _alarm;
    std::function<void()> _onToggle;
    std::function<void()> _onEdit;
    std::function<void()> _onDelete;
    QLabel* _title;
    QLabel* _time;
    QLabel* _days;
    QCheckBox* _switch;
    QToolButton* _menu;
};
