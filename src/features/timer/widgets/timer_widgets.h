#pragma once

#include "features/timer/models/timer_models.h"

#include <QLabel>
#include <QWidget>
#include <functional>

class QPushButton;
class Registry;

// The big clock: hours, minutes and seconds of the run.
class TimerDisplay final : public QLabel {
    Q_OBJECT

public:
    explicit TimerDisplay(QWidget* parent = nullptr);
    void setSeconds(qint64 seconds, const QColor& color);
};

// The controls of the timer's state, in a row.
class TimerButtons final : public QWidget {
    Q_OBJECT

public:
    enum class Action { DeleteSelected, Play, AttachTimelines, Upload, Pause, Resume, Stop };

    TimerButtons(Registry& registry, std::function<void(Action)> onAction, QWidget* parent = nullptr);
    void setState(TimerState state, bool anySelected);
    // The actions shown, in order.
    QList<Action> shownActions() const;
    QPushButton* button(Action action) const;

private:
    QList<QPair<Action, QPushButton*>> _buttons;
};

// The live list of the timelines attached to the run, with the time since each was attached.
class ActiveTimelinesSection final : public QWidget {
    Q_OBJECT

public:
    explicit ActiveTimelinesSection(QWidget* parent = nullptr);
    void setTimelines(const QList<ActiveTimeline>& timelines, const QDateTime& now, const QColor& background,
                      const QColor& text);
    QStringList rowTexts() const;

Q_SIGNALS:
    void timelineTapped(const ActiveTimeline& timeline);

private:
    QLabel* _title;
    QWidget* _rows;
    QList<QPair<QString, QString>> _texts;
};
