// The strip that tells the user what sync could not do quietly: failures with their plain reason
// and a retry, and what the last cycle did (records sent again, versions kept as copies), each
// in colours whose text reads.
#include "app/shell/sync_status_bar.h"
#include "core/utils/material_scheme.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "support/fake_sync_service.h"
#include "support/test_main.h"

#include <QLabel>
#include <QPushButton>

namespace {
const SyncRecordName kShopping{QStringLiteral("Note"), QStringLiteral("Shopping")};
const SyncRecordName kDraft{QStringLiteral("Note"), QStringLiteral("Draft")};
const SyncRecordName kCopy{QStringLiteral("Note"), QStringLiteral("Plans (from another device)")};

SyncState ended(SyncPhase phase, SyncFailureKind failure = SyncFailureKind::none) {
    SyncState s;
    s.phase = phase;
    s.failure = failure;
    if (phase == SyncPhase::error)
        s.failingSince = QDateTime(QDate(2026, 12, 15), QTime(9, 32));
    return s;
}
} // namespace

class SyncStatusBarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { new TranslationProvider(this); }

    void theBarSaysWhatTheLastCycleLeftToKnow_data() {
        QTest::addColumn<SyncState>("state");
        QTest::addColumn<QStringList>("says"); // empty: the bar stays hidden
        QTest::addColumn<bool>("failing");

        QTest::newRow("nothing to say") << ended(SyncPhase::success) << QStringList() << false;
        SyncState restored = ended(SyncPhase::success);
        restored.restored = {kShopping};
        QTest::newRow("restored") << restored << QStringList{"Restored on the server: Note “Shopping”"}
                                  << false;
        SyncState copies = ended(SyncPhase::success);
        copies.copies = {kCopy};
        QTest::newRow("copy kept")
            << copies
            << QStringList{"Changed on another device too: your version stays, the other device's version "
                           "is kept as “Plans (from another device)”"}
            << false;
        QTest::newRow("unreachable") << ended(SyncPhase::error, SyncFailureKind::unreachable)
                                     << QStringList{"Sync failing since", "The server cannot be reached.",
                                                    "Not synced yet"}
                                     << true;
        // Nothing was sent: the server is not said to be away.
        QTest::newRow("configuration")
            << ended(SyncPhase::error, SyncFailureKind::configuration)
            << QStringList{"Sync failing since", "The server configuration of this app cannot be used"}
            << true;
        // A cycle that restored records and had one refused tells both.
        SyncState refused = ended(SyncPhase::error, SyncFailureKind::refused);
        refused.refused = {kDraft};
        refused.restored = {kShopping};
        QTest::newRow("refused and restored")
            << refused
            << QStringList{"The server refused 1 change: Note “Draft”. It stays on this device",
                           "Restored on the server: Note “Shopping”"}
            << true;
        SyncState twoRefused = ended(SyncPhase::error, SyncFailureKind::refused);
        twoRefused.refused = {kDraft, kShopping};
        QTest::newRow("two refused")
            << twoRefused << QStringList{"The server refused 2 changes: Note “Draft”, Note “Shopping”."}
            << true;
    }
    void theBarSaysWhatTheLastCycleLeftToKnow() {
        QFETCH(SyncState, state);
        QFETCH(QStringList, says);
        QFETCH(bool, failing);
        FakeSyncService sync;
        SyncStatusBar bar(&sync);
        bar.resize(900, 60);
        bar.show();
        sync.publish(state);
        QCOMPARE(bar.isVisible(), !says.isEmpty());
        if (says.isEmpty())
            return;
        for (const QString& part : says)
            QVERIFY2(bar.message()->text().contains(part), qPrintable(bar.message()->text()));
        // Only a server that could not be reached is said to be one.
        if (state.failure != SyncFailureKind::unreachable)
            QVERIFY(!bar.message()->text().contains(t().syncReasonUnreachable()));
        QCOMPARE(bar.retryButton()->isVisible(), failing);
        QCOMPARE(bar.closeButton()->isVisible(), !failing);
        const QColor back = bar.palette().color(QPalette::Window);
        const QColor text = bar.message()->palette().color(QPalette::WindowText);
        QVERIFY2(contrastRatio(back, text) >= 4.5, qPrintable(QString::number(contrastRatio(back, text))));
    }

    void retryStartsACycleAndAClosedNoticeStaysClosed() {
        FakeSyncService sync;
        SyncStatusBar bar(&sync);
        bar.show();
        sync.publish(ended(SyncPhase::error, SyncFailureKind::serverError));
        QVERIFY(bar.isVisible());
        bar.retryButton()->click();
        QTRY_COMPARE(sync.syncCalls, 1);

        SyncState restored = ended(SyncPhase::success);
        restored.restored = {kShopping};
        sync.publish(restored);
        QVERIFY(bar.isVisible());
        QCOMPARE(bar.closeButton()->accessibleName(), QStringLiteral("Dismiss"));
        bar.closeButton()->click();
        QVERIFY(!bar.isVisible());
        // The same notice published again (a later state change) stays closed; a new one shows.
        sync.publish(restored.copyWith(SyncPhase::idle));
        QVERIFY(!bar.isVisible());
        SyncState another = ended(SyncPhase::success);
        another.restored = {kDraft};
        sync.publish(another);
        QVERIFY(bar.isVisible());
    }
};

TOLVANE_TEST_MAIN(SyncStatusBarTest)
#include "tst_sync_status_bar.moc"
