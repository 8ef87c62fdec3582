#pragma once

#include "core/utils/time_picker_rules.h"

#include <QElapsedTimer>
#include <QWidget>
#include <functional>

class QLabel;

// One column of the time picker: the value in the middle, the next value above and the
// previous one below. A quick vertical swipe or a wheel turn steps it. It takes the focus, and
// the keys: Up and Down step it, Page Up and Page Down by ten, Home and End go to its ends and
// digits type its value; once two are typed (or one no second could follow), the next column
// takes the keys. A screen reader hears it as a spin box with its unit's name and its value.
class TimePickerColumn final : public QWidget {
    Q_OBJECT

public:
    TimePickerColumn(std::function<void()> onIncrement, std::function<void()> onDecrement,
                     QWidget* parent = nullptr);
    void setValues(const QString& value, const QString& nextValue, const QString& previousValue);
    QString value() const;
    // Where the keys set the value at once (Home, End, digits): the column's unit, its value
    // now, and how to set it.
    void setDirect(TimePickerRules::Unit unit, std::function<int()> current, std::function<void(int)> set);

Q_SIGNALS:
    // Typing filled the column: the next one takes the keys.
    void typed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void run(int step);
    bool moveAcross(int key);

    std::function<void()> _onIncrement;
    std::function<void()> _onDecrement;
    TimePickerRules::Unit _unit = TimePickerRules::Unit::Seconds;
    std::function<int()> _current;
    std::function<void(int)> _set;
    // The first digit of a pair being typed, or -1.
    int _pendingDigit = -1;
    QLabel* _next;
    QLabel* _value;
    QLabel* _previous;
    // The last stretch of the drag, for its speed at release.
    QElapsedTimer _clock;
    qreal _sampleY = 0;
    qint64 _sampleMs = 0;
    double _velocity = 0;
};

// Edits a duration or time of day as HH:MM:SS with three wrapping columns. Every step of the
// user's reports the new text through onChanged; setText() shows another value without a report.
class TimePicker final : public QWidget {
    Q_OBJECT

public:
    TimePicker(const QString& initialValue, std::function<void(const QString&)> onChanged,
               QWidget* parent = nullptr);

    QString text() const { return TimePickerRules::format({_hours, _minutes, _seconds}); }
    void setText(const QString& value);
    QList<TimePickerColumn*> columns() const { return {_hoursColumn, _minutesColumn, _secondsColumn}; }
    // What the picker sets ("Start"): its name, and what a screen reader tells of each column.
    void setLabel(const QString& label);

private:
    void _update(TimePickerRules::Unit unit, int step);
    void _set(TimePickerRules::Unit unit, int value);
    void _emit();
    void refresh();
    void nameColumns();
    TimePickerColumn* makeColumn(TimePickerRules::Unit unit);

    std::function<void(const QString&)> _onChanged;
    int _hours = 0;
    int _minutes = 0;
    int _seconds = 0;
    TimePickerColumn* _hoursColumn;
    TimePickerColumn* _minutesColumn;
    TimePickerColumn* _secondsColumn;
};
