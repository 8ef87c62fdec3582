#pragma once

#include "core/sync/pull_applier.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "support/ui/view_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// A pull that brings records of several kinds changed on another device (`records` maps each
// kind to its records), applied as the engine applies it while screens are open (they learn of
// it from the store once it commits); then, as the engine does after a cycle, what it found is
// published (when asked).
inline PullReport pullRecordsFromElsewhere(ViewFixture& f, const QJsonObject& records,
                                           const QString& serverTime, bool publish = true) {
    const QByteArray answer = QJsonDocument(QJsonObject{{QStringLiteral("records"), records},
                                                        {QStringLiteral("server_time"), serverTime}})
                                  .toJson();
    PullContext context;
    context.unsavedInEditor = f.sync->unsavedInEditor();
    context.copyTitlePattern = t().fromAnotherDevice(QStringLiteral("%1"));
    context.numberedCopyTitlePattern =
        t().fromAnotherDeviceNumbered(QStringLiteral("%1"), QStringLiteral("%2"));
    std::function<PullReport(Transaction&)> apply = [answer, context](Transaction& tx) {
        return PullApplier::apply(tx, answer, context);
    };
    const PullReport report = TestSupport::run(f.db()->inTransaction<PullReport>(std::move(apply)));
    if (publish) {
        SyncState state;
        state.phase = SyncPhase::success;
        state.copies = report.copies;
        state.copiedFrom = report.copiedFrom;
        f.sync->publish(state);
    }
    return report;
}

// The pull of one record of a kind.
inline PullReport pullFromElsewhere(ViewFixture& f, const QString& kind, const QJsonObject& record,
                                    const QString& serverTime, bool publish = true) {
    return pullRecordsFromElsewhere(f, QJsonObject{{kind, QJsonArray{record}}}, serverTime, publish);
}
