#include "core/sync/sync_status_text.h"

#include "core/database/sql_value.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

namespace {
// SQLite's result code of a full disk.
constexpr int kDiskFull = 13;
constexpr int kNamesShown = 5;
} // namespace

namespace SyncStatusText {

QString names(const QList<SyncRecordName>& records) {
    QStringList parts;
    for (const SyncRecordName& r : records) {
        if (parts.size() == kNamesShown) {
            parts << QStringLiteral("…");
            break;
        }
        parts << (r.title.isEmpty() ? r.model
                                    : r.model + QStringLiteral(" “") + r.title + QStringLiteral("”"));
    }
    return parts.join(QStringLiteral(", "));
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
    }
    return QString();
}

QString notice(const SyncState& state) {
    QStringList lines;
    if (!state.restored.isEmpty())
        lines << t().syncRestoredRecords(names(state.restored));
    if (!state.copies.isEmpty())
        lines << t().syncKeptBothVersions(names(state.copies));
    return lines.join(QLatin1Char('\n'));
}

QString saveFailed(const std::exception& error) {
    const auto* store = dynamic_cast<const DatabaseError*>(&error);
    if (store && store->code() == kDiskFull)
        return t().storeDiskFullChangeKept();
    return t().storeWriteFailedChangeKept();
}

} // namespace SyncStatusText
