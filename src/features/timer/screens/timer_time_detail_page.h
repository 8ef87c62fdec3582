#pragma once

#include "features/timer/models/timer_models.h"
#include "features/timer/widgets/timer_detail_widgets.h"

#include <QWidget>
#include <qcorotask.h>

class Registry;

// The detail of one uploaded run: its start, net duration and upload time, its breaks and the
// timelines that were attached to it. Reads the breaks and timelines once when it opens and
// changes nothing.
class TimerTimeDetailPage final : public QWidget {
    Q_OBJECT

public:
    TimerTimeDetailPage(Registry& registry, HistoryEntry entry, QWidget* parent = nullptr);

    const HistoryEntry& entry() const { return _entry; }
    // "2025-03-07 — 09:05:00": the run's day and start.
    static QString titleText(const HistoryEntry& entry);
    TimerDetailTopBar* topBar() const { return _topBar; }
    QList<TimerInfoCard*> infoCards() const { return _cards; }
    BreaksSection* breaksSection() const { return _breaks; }
    TimelinesSection* timelinesSection() const { return _timelines; }
    bool isLoaded() const { return _loaded; }

Q_SIGNALS:
    void loaded();
    void closed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> load();
    void close();

    Registry& _registry;
    HistoryEntry _entry;
    bool _shown = false;
    bool _loaded = false;
    TimerDetailTopBar* _topBar;
    QList<TimerInfoCard*> _cards;
    BreaksSection* _breaks;
    TimelinesSection* _timelines;
};
