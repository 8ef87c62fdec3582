/*
 * Loads timings from the store into a shared map and carries out every change to them. A load runs
 * from loadTimingsByDate through loadKey to readPeriod, and timingsFor looks the result up under
 * the same map key. Creating, updating and deleting share one path: the method prepares its data,
 * a reload callback and a description of the action, then hands them to _changes. Before a row is
 * written, TimingRules brings its times and hour slots into agreement, in addTiming for new rows
 * and in agreeTimesAndSlots for updates. The providers at the end build the notifier and the
 * holder of the selected id.
 */
#include "features/timings/providers/timing_provider.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/holder_support_store.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/id_source.h"
#include "core/utils/spawn.h"
#include "features/timings/models/timing_rules.h"

#include <QJsonObject>
#include <utility>

using HolderSupport::Action;

namespace {
const QString kTimingsFeature = QStringLiteral("timings");

// Runs on the store's thread for day loads, so it must depend on nothing but the row. The values
// are matched to TimingModel by position, and many neighbours have the same type: a changed field
// order would still compile and mix them up.
TimingModel toTimingModel(const Timing& row) {
    return TimingModel{row.id,       row.date,        row.title,          row.timeToSpendIn,
                       row.color,    row.description, row.timeExpect,     row.timeStart,
                       row.timeStop, row.slotted,     int(row.startSlot), int(row.endSlot)};
}

// Keeps the stored times and the grid's hours telling the same story: slots that moved carry the
// times along, new times put the timing on their hours, and a slotted timing without a span of
// times takes the hours of its slots.
void agreeTimesAndSlots(TimingsCompanion& row, const Timing& stored, const TimingChanges& changes) {
    using TimingRules::SlotSpan;
    // The row must already hold the stored values overlaid with the changes; its times, slots and
    // slotted flag are all read here.
    const QString start = row.timeStart.optional().value_or(QString());
    const QString stop = row.timeStop.optional().value_or(QString());
    const std::optional<SlotSpan> hours = TimingRules::slotsForTimes(start, stop);
    const SlotSpan placed{int(row.startSlot.value()), int(row.endSlot.value())};
    const bool slotsChanged = changes.startSlot || changes.endSlot;
    const bool timesChanged = changes.timeStart || changes.timeStop;
    if (row.slotted.value() && (slotsChanged || !hours)) {
        // Slots take precedence: when one update brings both slots and times, the times are worked
        // out again from the stored ones. A stored 09:15 to 10:45 in slots 9-10 that goes to 13-14
        // is written as 13:15:00 to 14:45:00. A timing that was not slotted has no previous span
        // and takes the whole hours.
        const std::optional<SlotSpan> previous =
            stored.slotted ? std::optional(SlotSpan{int(stored.startSlot), int(stored.endSlot)})
                           : std::nullopt;
        // With unchanged slots the row came here because its times form no span. Passing the
        // placed span as the previous one lets stored times that fit it survive; otherwise the
        // hours of the slots are written.
        const TimingRules::TimeSpan times = TimingRules::timesForSlots(
            stored.timeStart, stored.timeStop, slotsChanged ? previous : std::optional(placed), placed);
        row.timeStart = times.start;
        row.timeStop = times.stop;
    } else if (timesChanged && hours && changes.slotted != false) {
        // An empty optional differs from false, so a change that does not mention slotted also
        // gets here, and new times put the timing on the grid. An explicit false leaves the slots
        // as they are.
        row.slotted = true;
        row.startSlot = hours->start;
        row.endSlot = hours->end;
    }
}
} // namespace

// The load callback captures this while the base is still being built, so it may run only after
// construction has finished.
TimingsNotifier::TimingsNotifier(AppDatabase* store, SyncService* sync, SelectedUserIdHolder* memberFilter,
                                 UserIdSource signedInUser, UserActivityLogger* log, QObject* parent)
    : RecordHolder(
          store, sync, memberFilter, std::move(signedInUser), log, kTimingsFeature,
          QStringLiteral("TimingsNotifier"), [this](QString key) { return loadKey(std::move(key)); },
          parent) {
}

QString TimingsNotifier::mapKey(const QString& workspaceId, const QString& dayKey) {
    return workspaceId + QLatin1Char('|') + dayKey;
}

QString TimingsNotifier::_normalizeDate(const QString& text) {
    return TimingRules::normalizeDate(text, Clock::current().now().date());
}

QList<TimingModel> TimingsNotifier::timingsFor(const QString& workspaceId, const QString& dayKey) const {
    // A key that was never loaded gives an empty list, the same as a day without timings.
    return state().value(mapKey(workspaceId, dayKey));
}

QCoro::Task<> TimingsNotifier::loadTimingsByDate(QString workspaceId, QString dayKey) {
    return loadKey(mapKey(workspaceId, dayKey));
}

QCoro::Task<> TimingsNotifier::loadKey(QString key) {
    // The reader captures the store pointer instead of this, and readPeriod is static, so reading
    // rows does not touch the notifier's state.
    AppDatabase* store = _store;
    return loadRows(
        std::move(key),
        [store](const QString& key, std::optional<QString> member) {
            // A day key never holds the separator; a workspace id might.
            const qsizetype split = key.lastIndexOf(QLatin1Char('|'));
            return readPeriod(store, key.left(split), key.mid(split + 1), std::move(member));
        },
        QStringLiteral("Timings load failed: "), QStringLiteral("TimingList"));
}

// A coroutine's reference parameters can dangle once it is suspended, so the texts are taken by
// value and live in its own frame.
QCoro::Task<QList<TimingModel>> TimingsNotifier::readPeriod(AppDatabase* store, QString workspaceId,
                                                            QString dayKey, std::optional<QString> member) {
    // "2025-03-07" is a date and takes the narrow query; "2025-03" and "2025" are not and fall
    // through to the period search.
    if (TimingRules::dateOfKey(dayKey).isValid()) {
        // A day's rows become models on the store's thread: a day of thousands reaches the UI
        // thread ready to show.
        Query<Timing> day;
        day.where(TimingsTable::workspaceId, workspaceId).where(TimingsTable::date, dayKey);
        if (member)
            day.where(TimingsTable::userId, *member);
        // Named: GCC 12 destroys a temporary of a co_await expression twice.
        auto reading = store->selectMapped(std::move(day), toTimingModel);
        co_return co_await std::move(reading);
    }
    // A month or a year: every day whose key starts with it, for the member asked for.
    const QList<Timing> all = co_await store->getByWorkspace<Timing>(workspaceId);
    // The hyphen ends the prefix at a whole part of the date: "2025-03-" matches the days of
    // March, and a cut-off key such as "2025-0" matches nothing.
    const QString prefix = dayKey + QLatin1Char('-');
    QList<Timing> rows;
    for (const Timing& row : all) {
        // This query covers the whole workspace, so the member filter that the day query carries
        // has to be applied here by hand.
        if (row.date.startsWith(prefix) && (!member || row.userId == member))
            rows << row;
    }
    co_return HolderSupport::toModels(rows, toTimingModel);
}

QCoro::Task<QString> TimingsNotifier::addTiming(NewTiming timing) {
    const QString date = _normalizeDate(timing.date);
    const std::optional<QString> userId = signedInUser();
    // The id is made before the write because the row, the logged action and the caller all need
    // the same one.
    const QString id = IdSource::instance().next();
    TimingsCompanion row;
    row.id = id;
    // The owner is the signed-in user, whichever member the view is filtered to.
    row.userId = userId;
    row.workspaceId = timing.workspaceId;
    row.date = date;
    row.title = timing.title;
    row.timeToSpendIn = timing.timeToSpendIn;
    row.color = timing.color;
    row.description = timing.description;
    row.timeExpect = QString();
    row.timeStart = timing.timeStart;
    row.timeStop = timing.timeStop;
    // A timing given its hours is planned on them: it starts on the grid.
    const std::optional<TimingRules::SlotSpan> hours =
        TimingRules::slotsForTimes(timing.timeStart, timing.timeStop);
    // 09:15 to 11:00 starts in slots 9 to 10. Without a readable span the three slot fields stay
    // unset in the companion.
    if (hours) {
        row.slotted = true;
        row.startSlot = hours->start;
        row.endSlot = hours->end;
    }
    const HolderSupport::Action action{QStringLiteral("create"),
                                       QStringLiteral("TimingAddEditPage"),
                                       timing.workspaceId,
                                       {{QStringLiteral("id"), id},
                                        {QStringLiteral("title"), timing.title},
                                        {QStringLiteral("date"), date}}};
    const HolderSupport::RecordChanges::Reload reload = _reload(timing.workspaceId, date);
    co_await _changes.create(std::move(row), reload, action);
    co_return id;
}

QCoro::Task<> TimingsNotifier::updateTiming(QString date, QString id, QString workspaceId,
                                            TimingChanges changes) {
    const QString normalized = _normalizeDate(date);
    const std::optional<Timing> stored = co_await _store->getById<Timing>(id);
    if (!stored)
        co_return;
    TimingsCompanion row;
    // Workspace and date come from the arguments, not from the stored row, so giving another date
    // moves the timing to that day.
    row.workspaceId = workspaceId;
    row.date = normalized;
    row.title = changes.title.value_or(stored->title);
    // An empty optional means keep, so an update can replace one of these fields but cannot set it
    // back to null.
    row.timeToSpendIn = changes.timeToSpendIn ? changes.timeToSpendIn : stored->timeToSpendIn;
    row.color = changes.color ? changes.color : stored->color;
    row.description = changes.description ? changes.description : stored->description;
    row.timeStart = changes.timeStart ? changes.timeStart : stored->timeStart;
    row.timeStop = changes.timeStop ? changes.timeStop : stored->timeStop;
    row.slotted = changes.slotted.value_or(stored->slotted);
    row.startSlot = qint64(changes.startSlot.value_or(int(stored->startSlot)));
    row.endSlot = qint64(changes.endSlot.value_or(int(stored->endSlot)));
    // Has to follow the merging above, since it compares the merged row with the stored one and
    // may overwrite its times or slots.
    agreeTimesAndSlots(row, *stored, changes);
    // TimingChanges has no such field, so an update carries the stored value over; a null becomes
    // an empty text, as in addTiming.
    row.timeExpect = stored->timeExpect.value_or(QString());
    const HolderSupport::Action action{QStringLiteral("update"),
                                       QStringLiteral("TimingAddEditPage"),
                                       workspaceId,
                                       {{QStringLiteral("id"), id},
                                        {QStringLiteral("title"), changes.title.value_or(stored->title)},
                                        {QStringLiteral("date"), normalized}}};
    const HolderSupport::RecordChanges::Reload reload = _reload(workspaceId, normalized);
    // The companion was given neither id nor owner; the stored row passed beside it holds both.
    co_await _changes.rewrite(std::move(row), *stored, reload, action);
}

QCoro::Task<> TimingsNotifier::deleteTiming(QString workspaceId, QString dayKey, QString id) {
    const HolderSupport::Action action{
        QStringLiteral("delete"), QStringLiteral("TimingList"), workspaceId, {{QStringLiteral("id"), id}}};
    // The key is used without normalizing, so it should be the one the view was loaded under,
    // which may also be a month or year key.
    const HolderSupport::RecordChanges::Reload reload = _reload(workspaceId, dayKey);
    // An id no longer stored still reloads, syncs and logs.
    co_await _changes.removeStored<Timing>(id, QStringLiteral("Timing"), reload, action,
                                           HolderSupport::RecordChanges::WhenMissing::StillCommit);
}

HolderSupport::RecordChanges::Reload TimingsNotifier::_reload(const QString& workspaceId,
                                                              const QString& dayKey) {
    // The callback is run later by _changes, so it copies both texts. It also holds this, and
    // therefore must not outlive the notifier.
    return [this, workspaceId, dayKey] { return loadTimingsByDate(workspaceId, dayKey); };
}

void TimingsNotifier::clearTimings(const QString& workspaceId, const QString& dayKey) {
    // Only the published state is addressed: no row is deleted and no sync is started here.
    HolderSupport::publish(*this, mapKey(workspaceId, dayKey), {});
}

QCoro::Task<std::optional<TimingModel>> TimingsNotifier::findTiming(QString id) {
    // Asks the store directly, so it needs neither a loaded day nor a workspace, and the member
    // filter plays no part.
    return HolderSupport::findModel<Timing>(_store, std::move(id), toTimingModel);
}

const Provider<TimingsNotifier> timingsProvider(QStringLiteral("timingsProvider"), [](Registry& registry) {
    // The user id is passed as a function that reads the auth state at each call, so a later
    // sign-in or sign-out is seen. It holds the registry by reference, which must therefore
    // outlive the notifier.
    return new TimingsNotifier(
        registry.read(databaseProvider), registry.read(syncServiceProvider),
        registry.read(selectedUserIdProvider),
        [&registry] { return registry.read(authProvider)->state().userId; },
        registry.read(activityLoggerProvider));
});

// Starts with nothing selected.
const Provider<SelectedTimingIdHolder>
    selectedTimingIdProvider(QStringLiteral("selectedTimingIdProvider"),
                             [](Registry&) { return new SelectedTimingIdHolder(std::nullopt); });
