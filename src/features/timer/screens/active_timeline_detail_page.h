#pragma once

#include "features/timer/models/timer_models.h"

#include <QWidget>

class QLabel;
class QPushButton;
class Registry;
class TimerDetailTopBar;

// One timeline attached to the running timer: its title, the time since it was attached and a
// button that detaches it.
class ActiveTimelineDetailPage final : public QWidget {
    Q_OBJECT

public:
    ActiveTimelineDetailPage(Registry& registry, ActiveTimeline timeline, QWidget* parent = nullptr);

    const ActiveTimeline& timeline() const { return _timeline; }
    TimerDetailTopBar* topBar() const { return _topBar; }
    QLabel* elapsedLabel() const { return _elapsed; }
    QPushButton* detachButton() const { return _detach; }
    // Detaches the timeline from the selected workspace's run and leaves the page.
    void detach();

Q_SIGNALS:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void close();

    Registry& _registry;
    ActiveTimeline _timeline;
    bool _shown = false;
    TimerDetailTopBar* _topBar;
    QLabel* _elapsed;
    QPushButton* _detach;
};
