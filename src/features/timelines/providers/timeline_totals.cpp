#include "features/timelines/providers/timeline_totals.h"

#include "core/utils/exception_text.h"
#include "core/utils/spawn.h"
#include "features/timelines/providers/timeline_provider.h"

#include <QPointer>

TimelineTotals::TimelineTotals(TimelineNotifier* timelines, QObject* parent)
    : QObject(parent)
    , _timelines(timelines) {
}

void TimelineTotals::show(const QStringList& ids) {
    if (ids == _ids && _generation > 0)
        return;
    _ids = ids;
    reread();
}

void TimelineTotals::reread() {
    ++_generation;
    if (_ids.isEmpty())
        return;
    spawn(read(), QStringLiteral("TimelineTotals.read"));
}

QCoro::Task<> TimelineTotals::reload(QString workspaceId) {
    QPointer<TimelineTotals> self(this);
    const int asked = _requests;
    // Named: GCC 12 destroys a temporary of a co_await expression twice.
    auto loading = _timelines->loadTimelines(std::move(workspaceId));
    co_await std::move(loading);
    // A share written under an unchanged list (a run uploaded here or pulled) changes the
    // totals alone.
    if (self && _requests == asked)
        reread();
}

std::optional<qint64> TimelineTotals::of(const QString& id) const {
    const auto it = _totals.constFind(id);
    return it == _totals.constEnd() ? std::nullopt : std::optional<qint64>(*it);
}

QCoro::Task<> TimelineTotals::read() {
    QPointer<TimelineTotals> self(this);
    const int generation = _generation;
    ++_requests;
    QHash<QString, qint64> totals;
    try {
        // Named: GCC 12 destroys a temporary of a co_await expression twice.
        auto reading = _timelines->getTotalsForTimelines(_ids);
        totals = co_await std::move(reading);
    } catch (...) {
        // An unreadable total shows as 00:00:00.
        SpawnErrors::report(QStringLiteral("TimelineTotals.read"), currentExceptionText());
        co_return;
    }
    if (!self || generation != _generation)
        co_return;
    _totals = std::move(totals);
    Q_EMIT changed();
}
