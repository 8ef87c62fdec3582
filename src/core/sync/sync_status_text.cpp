/*
 * Turns sync results and save errors into the sentences shown to the user. Static tables map model
 * and column names to member functions of the translations, so the words are fetched at each call.
 * listedRecords() joins and shortens record lists for names() and titles(), and the other
 * functions build on those: reason() explains a failure, while noticeWith() assembles the lines
 * about restored, copied, moved, clashing and undeleted records. One limit, kNamesShown, governs
 * both record lists and field clashes.
 */
#include "core/sync/sync_status_text.h"

#include "core/database/sql_value.h"
#include "core/database/store_unusable_error.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QHash>
#include <algorithm>
#include <functional>

namespace {
// Shared by listedRecords(), fieldConflicts() and clashesCut(), so the closing "…" and the answer
// of clashesCut() follow the same limit.
constexpr int kNamesShown = 5;
} // namespace

namespace SyncStatusText {

// The table holds pointers to member functions, not texts: it is built once, while the words must
// follow the language in use at each call.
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
    // A model missing from the table comes back unchanged rather than as an empty text.
    return it == kinds.constEnd() ? model : (texts.*(*it))();
}

// At most a few records, each as `part` makes it, then "…".
static QString listedRecords(const QList<SyncRecordName>& records,
                             const std::function<QString(const SyncRecordName&)>& part) {
    QStringList parts;
    for (const SyncRecordName& r : records) {
        // Tested before a record is added: five records give five parts and no "…", while a sixth
        // gives the first five and then "…".
        if (parts.size() == kNamesShown) {
            parts << QStringLiteral("…");
            break;
        }
        parts << part(r);
    }
    return parts.join(QStringLiteral(", "));
}

// A Note titled Shopping becomes Note “Shopping”; without a title only the kind is left. The
// bracket after it holds one explanation at most.
QString names(const QList<SyncRecordName>& records) {
    return listedRecords(records, [](const SyncRecordName& r) {
        const QString kind = kindName(r.model);
        QString part = r.title.isEmpty() ? kind : kind + QStringLiteral(" “") + r.title + QStringLiteral("”");
        // An overrun wins over the reason: the column and the text from TextCaps are shown, and
        // r.reason is then left out.
        if (r.overrun)
            part += QStringLiteral(" (\"") + r.overrun->column + QStringLiteral("\": ") +
                    TextCaps::overrunText(*r.overrun, t()) + QLatin1Char(')');
        else if (!r.reason.isEmpty())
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
    // No default branch: compilers can then warn when a new failure kind has no case here.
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
        // The count given is that of the whole list, though names() spells out five records at
        // most.
        return texts.syncRefusedRecords(state.refused.size(), names(state.refused));
    case SyncFailureKind::cutOff:
        return texts.syncReasonCutOff();
    case SyncFailureKind::tooSlow:
        return texts.syncReasonTooSlow();
    case SyncFailureKind::noAnswer:
        return texts.serverDidNotAnswerInTime();
    case SyncFailureKind::answerNotReadBack:
        return texts.syncReasonAnswerNotReadBack();
    case SyncFailureKind::notTaken:
        return texts.syncNotTakenRecords(state.notTaken.size(), names(state.notTaken));
    }
    return QString();
}

QString fieldName(const QString& column) {
    const Translations& texts = t();
    static const QHash<QString, QString (Translations::*)() const> fields{
        {QStringLiteral("name"), &Translations::name},
        {QStringLiteral("title"), &Translations::title},
        {QStringLiteral("description"), &Translations::description},
        {QStringLiteral("color"), &Translations::color},
        {QStringLiteral("icon"), &Translations::syncFieldIcon},
        {QStringLiteral("is_pinned"), &Translations::pinned},
        {QStringLiteral("time_to_spend_in"), &Translations::timeToSpendIn},
        {QStringLiteral("time_expect"), &Translations::expectedTime},
        {QStringLiteral("importance"), &Translations::importance},
        {QStringLiteral("is_dark"), &Translations::darkTheme},
        {QStringLiteral("colors_json"), &Translations::customColors},
        {QStringLiteral("completed"), &Translations::completed},
        {QStringLiteral("date"), &Translations::date},
        {QStringLiteral("time"), &Translations::time},
        {QStringLiteral("days_of_week"), &Translations::daysOfWeek},
        {QStringLiteral("is_enabled"), &Translations::enabled},
        {QStringLiteral("vibrate"), &Translations::vibrate},
        {QStringLiteral("snooze"), &Translations::snooze},
        {QStringLiteral("ringtone"), &Translations::syncFieldRingtone},
        {QStringLiteral("role"), &Translations::syncFieldRole},
        // As the alarm editor names its inputs.
        {QStringLiteral("days"), &Translations::daysOfWeek},
        {QStringLiteral("enabled"), &Translations::enabled},
    };
    // The theme editor names each colour "colors/" and its token.
    if (column.startsWith(QLatin1String("colors")))
        return texts.customColors();
    const auto it = fields.constFind(column);
    // Unlike kindName(), an unknown column falls back to syncFieldOther instead of its raw name.
    return (texts.*(it == fields.constEnd() ? &Translations::syncFieldOther : *it))();
}

// Flags are matched by column before any length check. Only "1" reads as on; "0", "true" or an
// empty value read as off.
QString fieldValue(const QString& column, const QString& value, int shown) {
    static const QStringList flags{QStringLiteral("is_pinned"), QStringLiteral("is_dark"),
                                   QStringLiteral("completed"), QStringLiteral("is_enabled"),
                                   QStringLiteral("vibrate"),   QStringLiteral("snooze"),
                                   QStringLiteral("is_banned"), QStringLiteral("enabled")};
    // The cut counts QChar units and trims before adding "…": with shown = 6, "Hello world"
    // becomes "Hello…" with no space before the dots. A text of exactly `shown` characters stays
    // whole.
    QString text = value;
    if (flags.contains(column))
        text = value == QLatin1String("1") ? t().syncOn() : t().syncOff();
    else if (text.size() > shown)
        text = text.left(shown).trimmed() + QStringLiteral("…");
    return QStringLiteral("“") + text + QStringLiteral("”");
}

// "Name of Workspace “Trips”", or only "Name of Workspace" when the record goes by the very
// field in question: its title is then one of the two values, which the text names anyway.
static QString conflictField(const FieldConflict& c) {
    SyncRecordName record = c.record;
    // Example: a Workspace renamed to Trips here and to Home elsewhere, with either as its title,
    // yields the bare kind, since names() drops an empty title.
    if (record.title == c.mine || record.title == c.theirs)
        record.title.clear();
    return t().syncFieldOfRecord(fieldName(c.field), names({record}));
}

QString keptYourValue(const FieldConflict& c) {
    return t().syncKeptYourValue(conflictField(c), fieldValue(c.field, c.mine),
                                 fieldValue(c.field, c.theirs));
}

QString fieldConflicts(const QList<FieldConflict>& clashes) {
    // Each field by name, a few at most.
    QStringList lines;
    // first() requires a count no larger than the list, hence the min(); the qsizetype cast gives
    // both arguments one type, as std::min demands.
    for (const FieldConflict& c : clashes.first(std::min(clashes.size(), qsizetype(kNamesShown))))
        lines << keptYourValue(c);
    if (clashesCut(clashes))
        lines << QStringLiteral("…");
    return lines.join(QLatin1Char('\n'));
}

QString fieldConflicts(const SyncState& state) {
    return fieldConflicts(state.keptHere);
}

// Strictly greater: with five clashes each one is listed, and the sixth is the first to be left
// out.
bool clashesCut(const QList<FieldConflict>& clashes) {
    return clashes.size() > kNamesShown;
}

// The notice with the given values set on two devices.
static QString noticeWith(const SyncState& state, const QList<FieldConflict>& clashes) {
    // Each group adds a line only when it has records, so a state with none of them gives an empty
    // text. The order of the blocks is the order of the lines.
    QStringList lines;
    if (!state.restored.isEmpty())
        lines << t().syncRestoredRecords(names(state.restored));
    if (!state.copies.isEmpty())
        lines << t().syncKeptBothVersions(titles(state.copies));
    if (!state.moved.isEmpty())
        lines << t().syncVersionMoved(titles(state.moved));
    // An empty clash list gives an empty text, and appending that would leave a blank line in the
    // notice.
    if (const QString fields = fieldConflicts(clashes); !fields.isEmpty())
        lines << fields;
    if (!state.notDeleted.isEmpty())
        lines << t().syncNotDeleted(int(state.notDeleted.size()), titles(state.notDeleted));
    return lines.join(QLatin1Char('\n'));
}

QString notice(const SyncState& state) {
    return noticeWith(state, state.keptHere);
}

QString stripNotice(const SyncState& state) {
    return noticeWith(state, state.unreadClashes);
}

QString saveFailed(const std::exception& error) {
    // The store refuses its file (damaged, replaced): every save fails the same way until the
    // application starts again with a sound file.
    if (dynamic_cast<const StoreUnusableError*>(&error))
        return t().storeUnusableChangeKept();
    // Casting a pointer gives null for other exception types instead of throwing, so `store` must
    // be tested before diskFull() is called.
    const auto* store = dynamic_cast<const DatabaseError*>(&error);
    if (store && store->diskFull())
        return t().storeDiskFullChangeKept();
    // Also the answer for exceptions that are not database errors.
    return t().storeWriteFailedChangeKept();
}

} // namespace SyncStatusText
