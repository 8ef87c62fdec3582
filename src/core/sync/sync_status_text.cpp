#include "core/sync/sync_status_text.h"

#include "core/database/sql_value.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QHash>
#include <functional>

namespace {
// SQLite's result code of a full disk.
constexpr int kDiskFull = 13;
constexpr int kNamesShown = 5;
} // namespace

namespace SyncStatusText {

QString kindName(const QString& model) {
    const Translations& texts = t();
    // By the model name of server deletes, or the wire name of kinds that have none.
    static const QHash<QString, QString (Translations::*)() const> kinds{
        {QStringLiteral("Workspace"), &Translations::syncKindWorkspace},
        {QStringLiteral("GoalBook"), &Translations::syncKindGoalBook},
        {QStringLiteral("Note"), &Translations::syncKindNote},
        {QStringLiteral("Timeline"), &Translations::syncKindTimeline},
        {QStringLiteral("Timing"), &Translations::syncKindTiming},
        {QStringLiteral("Summary"), &Translations::syncKindSummary},
        {QStringLiteral("TimerTime"), &Translations::syncKindRun},
        {QStringLiteral("home_records"), &Translations::syncKindHomeRecord},
        {QStringLiteral("Goal"), &Translations::syncKindGoal},
        {QStringLiteral("timer_timelines"), &Translations::syncKindRunTimeline},
        {QStringLiteral("timer_pauses"), &Translations::syncKindBreak},
        {QStringLiteral("CustomTheme"), &Translations::syncKindTheme},
        {QStringLiteral("WorkspaceMember"), &Translations::syncKindMember},
        {QStringLiteral("Event"), &Translations::syncKindEvent},
        {QStringLiteral("Alarm"), &Translations::syncKindAlarm},
        {QStringLiteral("Page"), &Translations::syncKindPage},
    };
    const auto it = kinds.constFind(model);
    return it == kinds.constEnd() ? model : (texts.*(*it))();
}

// At most a few records, each as `part` makes it, then "…".
static QString listedRecords(const QList<SyncRecordName>& records,
                             const std::function<QString(const SyncRecordName&)>& part) {
    QStringList parts;
    for (const SyncRecordName& r : records) {
        if (parts.size() == kNamesShown) {
            parts << QStringLiteral("…");
            break;
        }
        parts << part(r);
    }
    return parts.join(QStringLiteral(", "));
}

QString names(const QList<SyncRecordName>& records) {
    return listedRecords(records, [](const SyncRecordName& r) {
        const QString kind = kindName(r.model);
        QString part = r.title.isEmpty() ? kind : kind + QStringLiteral(" “") + r.title + QStringLiteral("”");
        if (!r.reason.isEmpty())
            part += QStringLiteral(" (") + r.reason + QLatin1Char(')');
        return part;
    });
}

// "“Shopping”, “Home”": the records' titles alone.
QString titles(const QList<SyncRecordName>& records) {
    return listedRecords(
        records, [](const SyncRecordName& r) { return QStringLiteral("“") + r.title + QStringLiteral("”"); });
}

QString reason(const SyncState& state) {
    const Translations& texts = t();
    switch (state.failure) {
    case SyncFailureKind::none:
        return QString();
    case SyncFailureKind::unreachable:
        return texts.syncReasonUnreachable();
    case SyncFailureKind::configuration:
        return texts.syncReasonConfiguration();
    case SyncFailureKind::badAnswer:
        return texts.syncReasonBadAnswer();
    case SyncFailureKind::serverError:
        return texts.syncReasonServerError();
    case SyncFailureKind::storeFull:
        return texts.syncReasonStoreFull();
    case SyncFailureKind::store:
        return texts.syncReasonStore();
    case SyncFailureKind::refused:
        return texts.syncRefusedRecords(state.refused.size(), names(state.refused));
    case SyncFailureKind::cutOff:
        return texts.syncReasonCutOff();
    case SyncFailureKind::notTaken:
        return texts.syncNotTakenRecords(state.notTaken.size(), names(state.notTaken));
    }
    return QString();
}

QString notice(const SyncState& state) {
    QStringList lines;
    if (!state.restored.isEmpty())
        lines << t().syncRestoredRecords(names(state.restored));
    if (!state.copies.isEmpty())
        lines << t().syncKeptBothVersions(titles(state.copies));
    if (!state.moved.isEmpty())
        lines << t().syncVersionMoved(titles(state.moved));
    if (!state.keptHere.isEmpty())
        lines << t().syncKeptYourChange(titles(state.keptHere));
    if (!state.notDeleted.isEmpty())
        lines << t().syncNotDeleted(int(state.notDeleted.size()), titles(state.notDeleted));
    return lines.join(QLatin1Char('\n'));
}

QString saveFailed(const std::exception& error) {
    const auto* store = dynamic_cast<const DatabaseError*>(&error);
    if (store && store->code() == kDiskFull)
        return t().storeDiskFullChangeKept();
    return t().storeWriteFailedChangeKept();
}

} // namespace SyncStatusText
