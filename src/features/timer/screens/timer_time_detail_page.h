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

    const HistoryEntry& entry() const { return m_entry; }
    // "2025-03-07 — 09:05:00": the run's day and start.
    static QString titleText(const HistoryEntry& entry);
    TimerDetailTopBar* topBar() const { return m_topBar; }
    QList<TimerInfoCard*> infoCards() const { return m_cards; }
    BreaksSection* breaksSection() const { return m_breaks; }
    TimelinesSection* timelinesSection() const { return m_timelines; }
    bool isLoaded() const { return m_loaded; }

Q_SIGNALS:
    void loaded();
    void closed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> load();
    void close();

    Registry& m_registry;
    HistoryEntry m_entry;
    bool m_shown = false;
    bool m_loaded = false;
    TimerDetailTopBar* m_topBar;
    QList<TimerInfoCard*> m_cards;
    BreaksSection* m_breaks;
    TimelinesSection* m_timelines;
};
