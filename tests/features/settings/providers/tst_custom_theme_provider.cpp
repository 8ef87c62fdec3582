/*
 * Runs CustomThemesNotifier against a real test database and a fake sync service to check how
 * custom themes are stored, listed and passed on. Adding and updating write a row marked for push
 * and then ask for a sync, while deleting calls the server directly for a theme that has a server
 * id. Most tests build the notifier through Fixture; the last two go through a Registry, so that
 * the palette list built from the same themes can be checked too. The list fills after
 * construction, which is why tests wait for it or run a load first.
 */
#include "core/database/database_provider.h"
#include "core/providers/theme_provider.h"
#include "core/sync/sync_service.h"
#include "features/settings/providers/custom_theme_provider.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/test_main.h"
#include "support/test_store.h"

namespace {
// Makes a row as it stands after a sync, with nothing waiting to be pushed. Without a serverId it
// is a theme the server does not know. The fixed creation time lets a test prove that an update
// leaves it alone.
CustomThemesCompanion storedRow(const QString& id, const QString& colorsJson, qint64 order,
                                std::optional<QString> serverId = std::nullopt) {
    CustomThemesCompanion row;
    row.id = id;
    row.name = QStringLiteral("Stored ") + id;
    row.colorsJson = colorsJson;
    row.isDark = false;
    row.order = order;
    row.serverId = serverId;
    row.needsPush = false;
    row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
    return row;
}

// The order of the entries matters, because the tests compare the saved JSON as text.
OrderedMap<QString> twoColors() {
    return {{QStringLiteral("color-primary-700"), QStringLiteral("#112233")},
            {QStringLiteral("color-text-primary"), QStringLiteral("#445566")}};
}

// Starts with one synced theme, "1", at order 0. The row is inserted before make() runs, so the
// notifier finds it on its first load.
struct Fixture {
    Fixture() {
        TestSupport::run(store->insertRow(storedRow(QStringLiteral("1"),
                                                    QStringLiteral("{\"color-primary-700\":\"#000000\"}"), 0,
                                                    QStringLiteral("srv-1"))));
    }
    // The fixture keeps ownership and the caller gets a plain pointer, valid until the fixture
    // ends or make() is called again.
    CustomThemesNotifier* make() {
        auto* notifier = new CustomThemesNotifier(&store.db(), &sync);
        owned.reset(notifier);
        return notifier;
    }

    FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 30))};
    TestStore store;
    FakeSyncService sync;
    // Declared last so that it is destroyed first: the notifier holds pointers to the store's
    // database and to sync.
    std::unique_ptr<CustomThemesNotifier> owned;
};
} // namespace

class CustomThemeProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addsWithOrderAndPushFlagAndSyncs() {
        Fixture f;
        CustomThemesNotifier* themes = f.make();
        QTRY_COMPARE(themes->state().size(), 1);
        const QString id =
            TestSupport::run(themes->addCustomTheme(QStringLiteral("Mine"), twoColors(), true));
        QCOMPARE(themes->state().size(), 2);
        QCOMPARE(themes->state().last().id, id);
        QCOMPARE(themes->state().last().colors, twoColors());
        const CustomTheme row = *TestSupport::run(f.store->getById<CustomTheme>(id));
        QCOMPARE(row.name, QStringLiteral("Mine"));
        // The stored theme has order 0, so the new one goes after it with 1.
        QCOMPARE(row.order, 1);
        QVERIFY(row.needsPush);
        QVERIFY(row.isDark);
        // A new theme has neither an update time nor a server id; both are filled in later, by an
        // edit and by a sync.
        QVERIFY(!row.updatedAt);
        QVERIFY(!row.serverId);
        QCOMPARE(row.colorsJson,
                 QStringLiteral("{\"color-primary-700\":\"#112233\",\"color-text-primary\":\"#445566\"}"));
        QCOMPARE(row.createdAt.toLocal(), f.clock.now());
        // The sync may start after the add has finished, so the count is waited for.
        QTRY_COMPARE(f.sync.syncCalls, 1);
        // Two themes made within one millisecond keep distinct ids.
        const QString second =
            TestSupport::run(themes->addCustomTheme(QStringLiteral("Two"), twoColors(), false));
        QVERIFY(second != id);
    }

    void updateKeepsIdentityAndTellsWhenTheThemeIsGone() {
        Fixture f;
        CustomThemesNotifier* themes = f.make();
        QTRY_COMPARE(themes->state().size(), 1);
        // Moves the clock from 9:30 to 9:31, so an update time taken when the fixture was built
        // would not match.
        f.clock.advanceSecs(60);
        TestSupport::run(
            themes->updateCustomTheme(QStringLiteral("1"), QStringLiteral("Renamed"), twoColors(), true));
        const CustomTheme row = *TestSupport::run(f.store->getById<CustomTheme>(QStringLiteral("1")));
        QCOMPARE(row.name, QStringLiteral("Renamed"));
        // Keeping the server id makes the next push an edit of the same theme; losing it would
        // make the theme look new to the server.
        QCOMPARE(row.serverId, QStringLiteral("srv-1"));
        QCOMPARE(row.order, 0);
        QCOMPARE(row.createdAt.toStoredSeconds(), 1'600'000'000);
        QCOMPARE(row.updatedAt->toLocal(), f.clock.now());
        QVERIFY(row.needsPush);
        QCOMPARE(themes->state().constFirst().name, QStringLiteral("Renamed"));
        QTRY_COMPARE(f.sync.syncCalls, 1);

        // A missing theme must raise an error and not be created by the update. The checks after
        // it show that no row appeared and that the sync count stayed at 1.
        QVERIFY_THROWS_EXCEPTION(CustomThemeMissingError,
                                 TestSupport::run(themes->updateCustomTheme(
                                     QStringLiteral("gone"), QStringLiteral("x"), twoColors(), false)));
        QVERIFY(!TestSupport::run(f.store->getById<CustomTheme>(QStringLiteral("gone"))));
        QCOMPARE(f.sync.syncCalls, 1);
    }

    // A map stored with its keys sorted (as a pull writes it) is saved back in the editor's order,
    // tokens the editor does not know after its own.
    void savedColoursFollowTheEditorsOrder() {
        Fixture f;
        TestSupport::run(f.store->insertRow(storedRow(
            QStringLiteral("2"),
            QStringLiteral(
                "{\"color-error\":\"#ff0000\",\"color-primary-700\":\"#000000\",\"x-extra\":\"#010101\","
                "\"color-text-primary\":\"#222222\"}"),
            1)));
        CustomThemesNotifier* themes = f.make();
        QTRY_COMPARE(themes->state().size(), 2);
        // Saves the loaded colours unchanged, so any difference in the JSON comes from reordering.
        // The stored order error, primary-700, x-extra, text-primary becomes primary-700,
        // text-primary, error, and x-extra goes last as the unknown token.
        TestSupport::run(themes->updateCustomTheme(QStringLiteral("2"), QStringLiteral("Two"),
                                                   themes->state().last().colors, false));
        QCOMPARE(TestSupport::run(f.store->getById<CustomTheme>(QStringLiteral("2")))->colorsJson,
                 QStringLiteral("{\"color-primary-700\":\"#000000\",\"color-text-primary\":\"#222222\","
                                "\"color-error\":\"#ff0000\",\"x-extra\":\"#010101\"}"));
    }

    void deleteCallsTheServerOnlyForSyncedThemes() {
        Fixture f;
        CustomThemesNotifier* themes = f.make();
        const QString local =
            TestSupport::run(themes->addCustomTheme(QStringLiteral("Local"), twoColors(), false));
        TestSupport::run(themes->deleteCustomTheme(local));
        // The local theme has no server id, so there is nothing to delete remotely. Theme "1" has
        // srv-1 and leads to exactly one call.
        QVERIFY(f.sync.deletes.isEmpty());
        TestSupport::run(themes->deleteCustomTheme(QStringLiteral("1")));
        QCOMPARE(f.sync.deletes, QStringList{QStringLiteral("CustomTheme/srv-1")});
        QVERIFY(themes->state().isEmpty());
        QVERIFY(!TestSupport::run(f.store->getById<CustomTheme>(QStringLiteral("1"))));
        // A theme that no longer exists is still "deleted" without a server call.
        TestSupport::run(themes->deleteCustomTheme(QStringLiteral("never")));
        QCOMPARE(f.sync.deletes.size(), 1);
    }

    void anUnreadableStoredThemeIsSkipped_data() {
        QTest::addColumn<QString>("colorsJson");
        QTest::newRow("not JSON") << QStringLiteral("{oops");
        QTest::newRow("a list") << QStringLiteral("[\"#000000\"]");
        QTest::newRow("a number among the colours") << QStringLiteral("{\"color-primary-700\":7}");
        // The first colour here is good, which shows that one bad value drops the whole theme and
        // not just that entry.
        QTest::newRow("a hex colour that cannot be read")
            << QStringLiteral("{\"color-primary-700\":\"#000000\",\"color-text-primary\":\"#xyz\"}");
        QTest::newRow("rgba with a word for a channel")
            << QStringLiteral("{\"color-primary-700\":\"rgba(1, two, 3, 0.5)\"}");
    }

    void anUnreadableStoredThemeIsSkipped() {
        QFETCH(QString, colorsJson);
        Fixture f;
        TestSupport::run(f.store->insertRow(storedRow(QStringLiteral("bad"), colorsJson, 1)));
        CustomThemesNotifier* themes = f.make();
        // Must be set before the load that warns. It also makes the warning required: the test
        // fails if the message does not come.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Skipped the custom theme bad")));
        TestSupport::run(themes->loadCustomThemes());
        // The good theme "1" still loads, so one bad row does not empty the list.
        QCOMPARE(themes->state().size(), 1);
        QCOMPARE(themes->state().constFirst().id, QStringLiteral("1"));
    }

    void customThemesJoinThePaletteList() {
        TestStore store;
        Registry registry;
        // The registry gets its own database in a second file beside the store's, so it starts
        // without the theme that Fixture would insert.
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".2"))));
        registry.override<SyncService>(syncServiceProvider, new FakeSyncService);
        CustomThemesNotifier* themes = registry.read(customThemesProvider);
        const QString id =
            TestSupport::run(themes->addCustomTheme(QStringLiteral("Mine"), twoColors(), false));
        AllPalettesNotifier* palettes = registry.read(allPalettesProvider);
        // A custom theme's palette id is "custom_" followed by the theme's id, which keeps it
        // apart from built-in ids such as "indigo".
        QTRY_VERIFY(std::any_of(
            palettes->palettes().cbegin(), palettes->palettes().cend(),
            [&](const ThemePalette& p) { return p.id == QStringLiteral("custom_") + id && p.isCustom; }));
        // Saving a theme does not select it.
        QCOMPARE(registry.read(currentPaletteIdProvider)->state(), QStringLiteral("indigo"));
    }

    void theListFollowsWhatAPullWrote() {
        TestStore store;
        Registry registry;
        auto* db = new AppDatabase(DatabaseConnection::atPath(store.filePath() + QStringLiteral(".2")));
        registry.override(databaseProvider, db);
        registry.override<SyncService>(syncServiceProvider, new FakeSyncService);
        CustomThemesNotifier* themes = registry.read(customThemesProvider);
        // Both notifiers are read before the row is written, so the new theme can reach them only
        // through a change and not through their first load.
        AllPalettesNotifier* palettes = registry.read(allPalettesProvider);
        QTRY_VERIFY(themes->state().isEmpty());
        // Another device's theme, written by a pull.
        TestSupport::run(db->insertRow(storedRow(QStringLiteral("9"),
                                                 QStringLiteral("{\"color-primary-700\":\"#000000\"}"), 0,
                                                 QStringLiteral("srv-9"))));
        QTRY_COMPARE(themes->state().size(), 1);
        QCOMPARE(themes->state().first().name, QStringLiteral("Stored 9"));
        // The palette list depends on the theme list, so it is waited for separately.
        QTRY_VERIFY(std::any_of(palettes->palettes().cbegin(), palettes->palettes().cend(),
                                [](const ThemePalette& p) { return p.id == QStringLiteral("custom_9"); }));
    }
};

TOLVANE_TEST_MAIN(CustomThemeProviderTest)
#include "tst_custom_theme_provider.moc"
