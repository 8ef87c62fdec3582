// The strip that tells the user what sync could not do quietly: failures with their plain reason
// and a retry, and what the last cycle did (records sent again, versions kept as copies), each
// in colours whose text reads.
#include "app/shell/sync_clash_list.h"
#include "app/shell/sync_status_bar.h"
#include "core/sync/sync_status_text.h"
#include "core/utils/material_scheme.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "support/fake_sync_service.h"
#include "support/test_main.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>

namespace {
// These three names are matched word for word by the expected texts below, so a changed title has
// to change there too.
const SyncRecordName kShopping{QStringLiteral("Note"), QStringLiteral("Shopping")};
const SyncRecordName kDraft{QStringLiteral("Note"), QStringLiteral("Draft")};
const SyncRecordName kCopy{QStringLiteral("Note"), QStringLiteral("Plans (from another device)")};

// A state as a cycle leaves it. Only an error gets a failingSince time, which the "Sync failing
// since" text goes with. No time of an earlier success is set, which is why the unreachable row
// expects "Not synced yet".
SyncState ended(SyncPhase phase, SyncFailureKind failure = SyncFailureKind::none) {
    SyncState s;
    s.phase = phase;
    s.failure = failure;
    if (phase == SyncPhase::error)
        s.failingSince = QDateTime(QDate(2026, 12, 15), QTime(9, 32));
    return s;
}
} // namespace

// Each test publishes states through a FakeSyncService and reads back the widgets of a real
// SyncStatusBar. The expected texts are English, so a test that switches the language has to
// switch it back.
class SyncStatusBarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Parented to the test object, so the translations outlive every bar the tests make.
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
        // The fragments are matched one by one because a formatted time may stand between them.
        // Nothing here depends on how that time is written.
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
        // One refused record takes the singular, "1 change". The row with two takes the plural and
        // lists both names, separated by a comma.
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
    // One bar for each row: it is shown, given the state, and then judged by its visibility, text,
    // buttons and colours.
    void theBarSaysWhatTheLastCycleLeftToKnow() {
        QFETCH(SyncState, state);
        QFETCH(QStringList, says);
        QFETCH(bool, failing);
        FakeSyncService sync;
        SyncStatusBar bar(&sync);
        bar.resize(900, 60);
        // Shown before the state arrives, so the row with nothing to say proves that the bar is
        // hidden despite an explicit show().
        bar.show();
        sync.publish(state);
        QCOMPARE(bar.isVisible(), !says.isEmpty());
        if (says.isEmpty())
            return;
        // Each fragment only has to occur somewhere in the message, so their order and any text
        // between them are not checked.
        for (const QString& part : says)
            QVERIFY2(bar.message()->text().contains(part), qPrintable(bar.message()->text()));
        // Only a server that could not be reached is said to be one.
        if (state.failure != SyncFailureKind::unreachable)
            QVERIFY(!bar.message()->text().contains(t().syncReasonUnreachable()));
        // The two buttons exclude each other: a failure offers Retry and cannot be closed, while a
        // notice can be closed and has nothing to retry.
        QCOMPARE(bar.retryButton()->isVisible(), failing);
        QCOMPARE(bar.closeButton()->isVisible(), !failing);
        // The colours come from the palettes, not from painted pixels, so the strip has to set its
        // colours through them. The rows cover both the failing and the notice look.
        const QColor back = bar.palette().color(QPalette::Window);
        const QColor text = bar.message()->palette().color(QPalette::WindowText);
        QVERIFY2(contrastRatio(back, text) >= 4.5, qPrintable(QString::number(contrastRatio(back, text))));
    }

    // A strip in view is told again, whole, in a language picked meanwhile: as a strip made in
    // that language says it, Retry and the close button included.
    void theStripInViewFollowsALanguageChange_data() {
        // A list, because what the strip shows can depend on the states before the last one: a
        // retry under way is a failure followed by a syncing state.
        QTest::addColumn<QList<SyncState>>("published");
        SyncState failed = ended(SyncPhase::error, SyncFailureKind::unreachable);
        QTest::newRow("failing") << QList<SyncState>{failed};
        QTest::newRow("failing, retry under way")
            << QList<SyncState>{failed, failed.copyWith(SyncPhase::syncing, std::nullopt)};
        SyncState tooLong = ended(SyncPhase::error, SyncFailureKind::notTaken);
        tooLong.notTaken = {{QStringLiteral("Note"), QStringLiteral("Big"), QStringLiteral("too long"),
                             TextCaps::Overrun{QStringLiteral("title"), 40000, 32767}}};
        QTest::newRow("a record too long to take") << QList<SyncState>{tooLong};
        SyncState restored = ended(SyncPhase::success);
        restored.restored = {kShopping};
        QTest::newRow("notice") << QList<SyncState>{restored};
    }
    // No Spanish text is written out here. A second strip made after the switch serves as the
    // reference, and the strip already in view has to end up with the same words.
    void theStripInViewFollowsALanguageChange() {
        QFETCH(QList<SyncState>, published);
        // The locale is shared by the whole process and the checks below return early on failure,
        // so a guard restores English on every way out. Being declared first, it runs after both
        // bars are gone.
        const auto english =
            qScopeGuard([] { TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en)); });
        FakeSyncService sync;
        SyncStatusBar bar(&sync);
        bar.show();
        for (const SyncState& state : std::as_const(published))
            sync.publish(state);
        QVERIFY(bar.isVisible());
        const QString inEnglish = bar.message()->text();
        TestSupport::run(LocaleSettings::current().setLocale(AppLocale::es));
        // The reference strip gets a service of its own and the same states in the same order, so
        // the moment of the language change is the only difference between the two.
        FakeSyncService spanishSync;
        SyncStatusBar spanish(&spanishSync);
        spanish.show();
        for (const SyncState& state : std::as_const(published))
            spanishSync.publish(state);
        // Without this, the comparisons below would also pass if neither strip had been
        // translated.
        QVERIFY(spanish.message()->text() != inEnglish);
        // The strip in view may be told again only once events are processed, so its message is
        // waited for. The buttons are compared straight after and must have changed by then.
        QTRY_COMPARE(bar.message()->text(), spanish.message()->text());
        QCOMPARE(bar.retryButton()->text(), spanish.retryButton()->text());
        QCOMPARE(bar.closeButton()->accessibleName(), spanish.closeButton()->accessibleName());
        QCOMPARE(bar.closeButton()->toolTip(), spanish.closeButton()->toolTip());
        // Pictures are saved only when the variable names a folder. The data tag goes into the
        // file name, so the rows do not overwrite one another.
        if (const QString folder = qEnvironmentVariable("TOLVANE_SCREENSHOTS"); !folder.isEmpty())
            bar.grab().save(QDir(folder).filePath(
                QStringLiteral("sync-strip-es-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
    }

    // A notice the user closed stays closed when the language changes.
    void aClosedNoticeStaysClosedInAnotherLanguage() {
        // Restores English even when a check fails, as the other tests compare English text.
        const auto english =
            qScopeGuard([] { TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en)); });
        FakeSyncService sync;
        SyncStatusBar bar(&sync);
        bar.show();
        SyncState restored = ended(SyncPhase::success);
        restored.restored = {kShopping};
        sync.publish(restored);
        bar.closeButton()->click();
        TestSupport::run(LocaleSettings::current().setLocale(AppLocale::es));
        // The notice gets two chances to come back: the new language, and the same restored record
        // published in another phase.
        sync.publish(restored.copyWith(SyncPhase::idle));
        // Delivers what is still queued first. A bar that came back a moment later would otherwise
        // slip past the check.
        QCoreApplication::processEvents();
        QVERIFY(!bar.isVisible());
    }

    // Seven values set on two devices: the strip names five and "…", and its "Show all" opens
    // the whole list, each with its record, field and both values; closing the list reads them.
    // With five or fewer the strip names them all, and closing it reads them; a cycle under way
    // keeps them in view.
    void everyValueSetOnTwoDevicesCanBeRead() {
        QList<FieldConflict> clashes;
        const QStringList fields{"name", "icon", "color", "time", "days_of_week", "ringtone", "title"};
        for (const QString& field : fields) {
            // The size is the index of the entry about to be added: 0 to 2 (name, icon, color)
            // belong to the workspace "Home", 3 to 6 to the alarm "Wake up".
            const bool alarm = clashes.size() >= 3;
            // The order is record, field, the value here, the value there. The first entry is
            // name, "name here", "name there", so a swapped column shows up in the table checks.
            clashes.append({{alarm ? QStringLiteral("Alarm") : QStringLiteral("Workspace"),
                             alarm ? QStringLiteral("Wake up") : QStringLiteral("Home")},
                            field,
                            field + QStringLiteral(" here"),
                            field + QStringLiteral(" there")});
        }
        FakeSyncService sync;
        SyncStatusBar bar(&sync);
        bar.resize(900, 200);
        bar.show();
        SyncState state = ended(SyncPhase::success);
        state.keptHere = clashes;
        // The unread clashes are enough for the strip to name them: the state with two further
        // down sets no keptHere.
        state.unreadClashes = clashes;
        sync.publish(state);
        QVERIFY(bar.isVisible());
        const QString text = bar.message()->text();
        // Five of the seven are spelled out, and the other two are covered by a single "…" on a
        // line of its own.
        QCOMPARE(text.count(QStringLiteral("Changed on two devices")), 5);
        QVERIFY2(text.endsWith(QStringLiteral("\n…")), qPrintable(text));
        QVERIFY(bar.showAllButton()->isVisible());
        QCOMPARE(bar.showAllButton()->text(), QStringLiteral("Show all"));
        // A new cycle must not take away or shorten what the user may still be reading.
        sync.publish(state.copyWith(SyncPhase::syncing));
        QVERIFY(bar.isVisible());
        QCOMPARE(bar.message()->text(), text);

        bar.showAllButton()->click();
        // The list is looked up among the bar's children, so it has to be parented to the bar.
        auto* list = bar.findChild<SyncClashList*>();
        QVERIFY(list);
        QTRY_VERIFY(list->isVisible());
        QTableWidget* table = list->table();
        QCOMPARE(table->rowCount(), clashes.size());
        // Rows keep the order of the published clashes: record, field, value here, value there.
        for (int row = 0; row < table->rowCount(); ++row) {
            const FieldConflict& c = clashes.at(row);
            QVERIFY(table->item(row, 0)->text().contains(c.record.title));
            QCOMPARE(table->item(row, 1)->text(), SyncStatusText::fieldName(c.field));
            QVERIFY(table->item(row, 2)->text().contains(QStringLiteral("“") + c.mine + QStringLiteral("”")));
            QVERIFY(
                table->item(row, 3)->text().contains(QStringLiteral("“") + c.theirs + QStringLiteral("”")));
        }
        // Opening the list does not count as reading. Only closing it, here with Escape, reports
        // all seven.
        QCOMPARE(sync.clashesRead, 0);
        QTest::keyClick(list, Qt::Key_Escape);
        QTRY_COMPARE(sync.clashesRead, clashes.size());

        // Two, named in full: closing the strip reads them.
        SyncState two = ended(SyncPhase::success);
        // The restored record is there for the last step: it is what remains to be said once the
        // clashes are read.
        two.restored = {kShopping};
        two.unreadClashes = clashes.mid(0, 2);
        sync.publish(two);
        QVERIFY(bar.isVisible());
        QCOMPARE(bar.message()->text().count(QStringLiteral("Changed on two devices")), 2);
        QVERIFY(!bar.showAllButton()->isVisible());
        bar.closeButton()->click();
        // The fake keeps a running total, 7 from the list and 2 from the strip. It is compared
        // without waiting, so the click has to report at once.
        QCOMPARE(sync.clashesRead, clashes.size() + 2);
        // Once they are read, what else the strip said stays closed.
        two.unreadClashes.clear();
        // What is left is the restored notice that was in the strip when it was closed, so it must
        // not open the strip again.
        sync.publish(two);
        QVERIFY(!bar.isVisible());
    }

    // One bar goes through a failure, a retry and two notices, so each step also checks that the
    // earlier ones leave nothing behind.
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
        // Same phase and again one restored record, only a different one. A closed notice is
        // therefore told apart by its content, not by its kind or count.
        SyncState another = ended(SyncPhase::success);
        another.restored = {kDraft};
        sync.publish(another);
        QVERIFY(bar.isVisible());
    }
};

TOLVANE_TEST_MAIN(SyncStatusBarTest)
#include "tst_sync_status_bar.moc"
