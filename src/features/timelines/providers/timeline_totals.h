#pragma once

#include "core/database/table.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <optional>
#include <qcorotask.h>

class TimelineNotifier;

// The total tracked time of each timeline a view shows, read for the whole list at once (one
// grouped query, not one per tile or repaint). A total is the sum of the runs' shares of the
// timeline: a view names `kMadeOf` beside the timelines among the tables it follows and calls
// `reload()` when one of them changes (a run uploaded here, a pulled one), so that no tile keeps
// an old total. Lives with its view; an answer that comes after a newer question is dropped.
class TimelineTotals final : public QObject {
    Q_OBJECT

public:
    static constexpr TableMask kMadeOf = tableBit(TableId::TimerTimelines);

    explicit TimelineTotals(TimelineNotifier* timelines, QObject* parent = nullptr);

    // The timelines shown, in order; their totals are read when the list differs from the last.
    void show(const QStringList& ids);
    // Reads the totals of the timelines shown again.
    void reread();
    // After a change to the tables a view follows: loads the workspace's timelines again, then
    // the totals, unless the list came back changed and had them read already.
    QCoro::Task<> reload(QString workspaceId);
    // The total of a shown timeline, none until it is read or when it could not be read.
    std::optional<qint64> of(const QString& id) const;
    const QHash<QString, qint64>& all() const { return _totals; }
    // How many times the totals were asked of the store.
    int requests() const { return _requests; }

Q_SIGNALS:
    // New totals arrived.
    void changed();

private:
    QCoro::Task<> read();

    TimelineNotifier* _timelines;
    QStringList _ids;
    QHash<QString, qint64> _totals;
    int _generation = 0;
    int _requests = 0;
};
