#pragma once

#include "features/timer/models/timer_models.h"
#include "features/timer/widgets/timer_widgets.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <qcorotask.h>

class HistoryList;
class QLabel;
class QPushButton;
class QTimer;
class Registry;
class TimerDataHolder;
class TimerNotifier;

// The timer tab of a workspace: the big clock, the attached timelines, the controls of the
// timer's state and, in a drawer at the end side, today's uploaded runs with their total. The
// clock ticks once a second while the tab is shown.
class TimerScreen final : public QWidget {
    Q_OBJECT

public:
    // Shows a page over the current one (the picker, the run detail).
    using PagePusher = std::function<void(QWidget* page)>;

    TimerScreen(Registry& registry, QString workspaceId, QWidget* parent = nullptr);
    ~TimerScreen() override;

    void setPagePusher(PagePusher pusher) { _pushPage = std::move(pusher); }
    // Asks before a run is deleted or a running stopwatch stopped; true to go on. The shared
    // confirmation by default.
    using Confirm = std::function<QCoro::Task<bool>(QWidget* parent, const QString& heading,
                                                    const QString& message, const QString& action)>;
    void setConfirmation(Confirm confirm) { _confirm = std::move(confirm); }

    TimerDisplay* display() const { return _display; }
    TimerButtons* buttons() const { return _buttons; }
    ActiveTimelinesSection* activeTimelines() const { return _active; }
    HistoryList* historyList() const { return _history; }
    QWidget* drawer() const { return _drawer; }
    QPushButton* historyButton() const { return _historyButton; }
    QTimer* tickTimer() const { return _tick; }
    void toggleDrawer();
    void run(TimerButtons::Action action);
    // Opens the detail page of one of today's runs.
    void openRun(const QString& entryId);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Runs `action` once the user agreed to what the question asks (the question left open).
    void runOnceAsked(const QString& heading, const QString& message, const QString& actionText,
                      std::function<void()> action);
    QCoro::Task<> askThenRun(QString heading, QString message, QString actionText,
                             std::function<void()> action);
    void refresh();
    void placeDrawer();
    void pushPage(QWidget* page);

    Registry& _registry;
    QString _workspaceId;
    TimerNotifier* _timer;
    TimerDataHolder* _data;
    PagePusher _pushPage;
    Confirm _confirm;
    bool _firstShown = false;
    QTimer* _tick;
    QLabel* _title;
    QPushButton* _historyButton;
    TimerDisplay* _display;
    ActiveTimelinesSection* _active;
    TimerButtons* _buttons;
    QWidget* _drawer;
    HistoryList* _history;
};
