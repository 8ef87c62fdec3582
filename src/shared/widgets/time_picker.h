#pragma once

#include "core/utils/time_picker_rules.h"

#include <QElapsedTimer>
#include <QWidget>
#include <functional>

class QLabel;

// One column of the time picker: the value in the middle, the next value above and the
// previous one below. A quick vertical swipe or a wheel turn steps it.
class TimePickerColumn final : public QWidget {
    Q_OBJECT

public:
    TimePickerColumn(std::function<void()> onIncrement, std::function<void()> onDecrement,
                     QWidget* parent = nullptr);
    void setValues(const QString& value, const QString& nextValue, const QString& previousValue);
    QString value() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void run(int step);

    std::function<void()> _onIncrement;
    std::function<void()> _onDecrement;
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

private:
    void _update(TimePickerRules::Unit unit, int step);
    void _emit();
    void refresh();

    std::function<void(const QString&)> _onChanged;
    int _hours = 0;
    int _minutes = 0;
    int _seconds = 0;
    TimePickerColumn* _hoursColumn;
    TimePickerColumn* _minutesColumn;
    TimePickerColumn* _secondsColumn;
};
