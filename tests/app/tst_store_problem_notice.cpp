#include "../features/settings/screens/screenshot.h"
#include "app/store_check_notice.h"
#include "app/store_problem_notice.h"
#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/database/store_unusable_error.h"
#include "core/providers/registry.h"
#include "core/utils/spawn.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/global_title_bar.h"
#include "support/store_damage.h"
#include "support/test_main.h"
#include "support/test_store.h"
#include "support/ui/screenshot_looks.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using TestSupport::run;

namespace {
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of the screen that explains why the window is empty; empty when there is none.
QString explanation(const QWidget& window) {
    auto* screen = window.findChild<QWidget*>(QStringLiteral("storeProblemScreen"));
    if (!screen || !screen->isVisible())
        return {};
    return screen->findChild<QLabel*>(QStringLiteral("storeNoticeText"))->text();
}

// Forty notes, enough pages for damage to land in.
void fillWithNotes(TestStore& store) {
    const std::function<void(Batch&)> fill = [](Batch& b) {
        for (int i = 0; i < 40; ++i)
            b.insert(TestSupport::plainNote(QStringLiteral("n%1").arg(i), QString(600, QLatin1Char('n'))));
    };
    run(store->batch(fill));
}
} // namespace

// At start, a store file that cannot be used is named in a message instead of leaving the
// window empty; the file stays as it was.
class StoreProblemNoticeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unusableFileIsNamedAtStart_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("words");
        QTest::newRow("not a database")
            << QStringLiteral("garbage") << QStringLiteral("cannot be opened or read");
        QTest::newRow("newer version") << QStringLiteral("newer") << QStringLiteral("newer version");
        QTest::newRow("sound file") << QString() << QString();
    }

    void unusableFileIsNamedAtStart() {
        QFETCH(QString, fault);
        QFETCH(QString, words);
        TestStore store;
        const QString path = store.filePath();
        if (fault == QLatin1String("garbage")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'g'));
        } else if (fault == QLatin1String("newer")) {
            SqliteConnection raw(path);
            raw.runOnce(QStringLiteral("CREATE TABLE later (id TEXT)"));
            raw.runOnce(QStringLiteral("PRAGMA user_version = 18"));
        }
        Registry registry;
        QWidget window;
        window.resize(400, 300);
        window.show();
        run(showStoreProblemIfAny(&store.db(), &window, registry));
        auto* box = window.findChild<QMessageBox*>(QStringLiteral("storeProblemDialog"));
        if (words.isEmpty()) {
            QVERIFY(!box);
            QVERIFY(!window.findChild<QWidget*>(QStringLiteral("storeProblemScreen")));
            return;
        }
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QVERIFY2(box->text().contains(path), qPrintable(box->text()));
        QVERIFY2(box->text().contains(words), qPrintable(box->text()));
        box->accept();
        // After the message, the window says why it shows nothing and what can be done.
        QCOMPARE(explanation(window), t().storeProblemWhyEmpty() + QStringLiteral("\n\n") + box->text());
    }

    // Damage confined to the indexes is offered a rebuild, which keeps every row and lets the
    // start go on; damage to a page leaves the file untouched and the window explaining.
    void damagedIndexesAreRebuiltOnRequest_data() {
        QTest::addColumn<bool>("pageDamage");
        QTest::newRow("indexes") << false;
        QTest::newRow("a page") << true;
    }

    void damagedIndexesAreRebuiltOnRequest() {
        QFETCH(bool, pageDamage);
        TestStore store;
        fillWithNotes(store);
        store.close();
        if (pageDamage)
            damageNotesTable(store.filePath());
        else
            hideRowsFromServerIdIndex(store.filePath(), 10);
        const QByteArray damaged = fileBytes(store.filePath());
        store.reopen();

        Registry registry;
        QWidget window;
        window.resize(800, 600);
        // What the user was typing in when the damage was found.
        auto* field = new QLineEdit(&window);
        window.show();
        field->setFocus();
        showStoreCheckProgress(&store.db(), &window, registry);
        bool checked = false;
        spawn([](AppDatabase* db, QPointer<QWidget> w, Registry& r, bool* done) -> QCoro::Task<> {
            co_await showStoreProblemIfAny(db, w, r);
            *done = true;
        }(&store.db(), &window, registry, &checked));
        if (pageDamage) {
            QTRY_VERIFY(checked);
            QVERIFY(!window.findChild<QWidget*>(QStringLiteral("storeRebuildOffer")));
            QVERIFY(window.findChild<QMessageBox*>(QStringLiteral("storeProblemDialog")));
            QVERIFY2(explanation(window).contains(store.filePath()), qPrintable(explanation(window)));
            QCOMPARE(fileBytes(store.filePath()), damaged);
            return;
        }
        QTRY_VERIFY(window.findChild<QPushButton*>(QStringLiteral("rebuildIndexes")));
        auto* offer = window.findChild<QWidget*>(QStringLiteral("storeRebuildOffer"));
        QVERIFY(offer->isVisible());
        QVERIFY2(
            offer->findChild<QLabel*>(QStringLiteral("storeNoticeText"))->text().contains(store.filePath()),
            "the offer names the file");
        QVERIFY(!checked);
        window.findChild<QPushButton*>(QStringLiteral("rebuildIndexes"))->click();
        // While the buttons are out of use, the focus is on the named progress, never nowhere;
        // then back where it was.
        QCOMPARE(window.focusWidget(),
                 window.findChild<QProgressBar*>(QStringLiteral("storeRebuildProgress")));
        QVERIFY(!window.focusWidget()->accessibleName().isEmpty());
        QTRY_VERIFY(checked);
        QTRY_VERIFY(!window.findChild<QWidget*>(QStringLiteral("storeRebuildOffer")));
        QCOMPARE(window.focusWidget(), field);
        QVERIFY(!window.findChild<QMessageBox*>(QStringLiteral("storeProblemDialog")));
        QVERIFY(!window.findChild<QWidget*>(QStringLiteral("storeProblemScreen")));
        QCOMPARE(run(store->select(Query<Note>())).size(), 50);
        QVERIFY(run(store->getByServerId<Note>(QStringLiteral("srv_n3"))));
    }

    // Grabs of the window explaining a damaged store and offering to rebuild damaged indexes, in
    // a light and a dark palette and in Arabic (TOLVANE_SCREENSHOTS names the folder).
    void screenshots() {
        if (qEnvironmentVariableIsEmpty("TOLVANE_SCREENSHOTS"))
            QSKIP("TOLVANE_SCREENSHOTS is not set");
        for (const ScreenshotLook& shot : screenshotLooks(QStringLiteral("store"))) {
            enterLanguage(shot.locale);
            for (const bool pageDamage : {true, false}) {
                TestStore store;
                run(store->insertRow(TestSupport::plainNote(QStringLiteral("n1"))));
                store.close();
                if (pageDamage)
                    damageNotesTable(store.filePath());
                else
                    hideRowsFromServerIdIndex(store.filePath(), 1);
                store.reopen();
                Registry registry;
                QWidget window;
                applyPalette(registry, window, shot.palette);
                window.resize(1000, 640);
                window.show();
                showStoreCheckProgress(&store.db(), &window, registry);
                spawn(showStoreProblemIfAny(&store.db(), &window, registry));
                const QString name =
                    pageDamage ? QStringLiteral("storeProblemScreen") : QStringLiteral("storeRebuildOffer");
                QTRY_VERIFY(window.findChild<QWidget*>(name));
                if (auto* box = window.findChild<QMessageBox*>(QStringLiteral("storeProblemDialog"))) {
                    saveScreenshot(box, shot.name + QStringLiteral("_message"));
                    box->accept();
                }
                saveScreenshot(&window, shot.name + (pageDamage ? QStringLiteral("_damaged")
                                                                : QStringLiteral("_indexes")));
                if (!pageDamage)
                    store->answerIndexRebuild(true);
                store.close();
            }
        }
        enterLanguage(AppLocale::en);
    }

    // Damage met in use: damaged indexes are offered a rebuild, after which the work goes on;
    // left as they are, or with a damaged page, the window says why nothing more is saved and
    // lets the user go back to what it shows. The file is checked once meanwhile, however often
    // the work that keeps running (an alarm pass) reads the store.
    void damageMetInUseIsExplained_data() {
        QTest::addColumn<bool>("pageDamage");
        QTest::addColumn<bool>("rebuild");
        QTest::newRow("indexes, rebuilt") << false << true;
        QTest::newRow("indexes, left as they are") << false << false;
        QTest::newRow("a page") << true << false;
    }

    void damageMetInUseIsExplained() {
        QFETCH(bool, pageDamage);
        QFETCH(bool, rebuild);
        TestStore store;
        fillWithNotes(store);
        store.close();
        store.reopen();
        Registry registry;
        QWidget window;
        window.resize(800, 600);
        window.show();
        // A form with a change not saved yet.
        auto* form = new QLineEdit(QStringLiteral("not saved yet"), &window);
        form->show();
        form->setFocus();
        showStoreCheckProgress(&store.db(), &window, registry);
        showStoreProblemsInUse(&store.db(), &window, registry);
        run(store->getWorkspaces());
        QSignalSpy checks(&store.db(), &AppDatabase::integrityCheckStarted);

        if (pageDamage)
            damageNotesTable(store.filePath());
        else
            leaveStaleEntriesInServerIdIndex(store.filePath(), 3);
        const QByteArray damaged = fileBytes(store.filePath());
        // Reads as an alarm pass makes them, every few moments.
        int passes = 0;
        QTimer ticking;
        ticking.setInterval(20);
        connect(&ticking, &QTimer::timeout, &window, [&store, &passes] {
            ++passes;
            spawn([](AppDatabase* db) -> QCoro::Task<> {
                try {
                    co_await db->getWorkspaces();
                } catch (const StoreUnusableError&) {
                }
            }(&store.db()));
        });
        ticking.start();
        try {
            if (pageDamage)
                run(store->select(Query<Note>()));
            else
                run(store->getByServerId<Note>(QStringLiteral("srv_n1")));
            QFAIL("damage went unnoticed");
        } catch (const StoreUnusableError&) {
        }

        if (!pageDamage) {
            QTRY_VERIFY(window.findChild<QPushButton*>(QStringLiteral("rebuildIndexes")));
            QVERIFY(window.findChild<QWidget*>(QStringLiteral("storeRebuildOffer"))->isVisible());
            // The answer has the keys, not the form beneath.
            QVERIFY(!form->isEnabled());
            window
                .findChild<QPushButton*>(rebuild ? QStringLiteral("rebuildIndexes")
                                                 : QStringLiteral("leaveStoreAsItIs"))
                ->click();
            QTRY_VERIFY(!window.findChild<QWidget*>(QStringLiteral("storeRebuildOffer")));
        }
        if (rebuild) {
            QCOMPARE(run(store->select(Query<Note>())).size(), 37);
            QTRY_VERIFY(passes > 10);
            QVERIFY(!window.findChild<QWidget*>(QStringLiteral("storeProblemScreen")));
            QVERIFY(!window.findChild<QMessageBox*>(QStringLiteral("storeProblemDialog")));
            QCOMPARE(checks.count(), 1);
            QTRY_VERIFY(form->isEnabled());
            QCOMPARE(form->text(), QStringLiteral("not saved yet"));
            return;
        }
        QTRY_VERIFY(window.findChild<QMessageBox*>(QStringLiteral("storeProblemDialog")));
        window.findChild<QMessageBox*>(QStringLiteral("storeProblemDialog"))->accept();
        QVERIFY2(explanation(window).startsWith(t().storeProblemInUse()), qPrintable(explanation(window)));
        QVERIFY2(explanation(window).contains(store.filePath()), qPrintable(explanation(window)));
        QVERIFY(!form->isEnabled());
        QTRY_VERIFY(passes > 10);
        QCOMPARE(checks.count(), 1);
        QCOMPARE(fileBytes(store.filePath()), damaged);
        // Back to what the window showed, to copy what was not saved.
        window.findChild<QPushButton*>(QStringLiteral("storeProblemGoOn"))->click();
        QTRY_VERIFY(!window.findChild<QWidget*>(QStringLiteral("storeProblemScreen")));
        QVERIFY(form->isEnabled());
        QCOMPARE(form->text(), QStringLiteral("not saved yet"));
    }

    // Later, in use: a store whose log was deleted under it stops writing and says so.
    void fileLostInUseIsNamed() {
        TestStore store;
        QWidget window;
        window.resize(400, 300);
        window.show();
        Registry registry;
        showStoreProblemsInUse(&store.db(), &window, registry);
        run(store->getWorkspaces());
        QVERIFY(QFile::remove(store.filePath() + QStringLiteral("-wal")));
        QVERIFY_THROWS_EXCEPTION(StoreUnusableError,
                                 run(store->customStatement(QStringLiteral("DELETE FROM notes"))));
        QTRY_VERIFY(window.findChild<QMessageBox*>(QStringLiteral("storeProblemDialog")));
        auto* box = window.findChild<QMessageBox*>(QStringLiteral("storeProblemDialog"));
        QVERIFY2(box->text().contains(store.filePath()), qPrintable(box->text()));
        QVERIFY2(box->text().contains(QStringLiteral("deleted or replaced")), qPrintable(box->text()));
        // The failing operation and the store's own report make one notice.
        QVERIFY_THROWS_EXCEPTION(StoreUnusableError, run(store->getWorkspaces()));
        QCOMPARE(window.findChildren<QMessageBox*>().size(), 1);
        box->accept();
    }

    // A check that reads a large file through covers the window meanwhile, beneath a title bar
    // that still moves, minimises and closes the window; then the cover goes.
    void largeFileCheckShowsProgress() {
        TestStore store;
        run(store->getWorkspaces());
        store.close();
        {
            SqliteConnection raw(store.filePath());
            for (int i = 0; i < 17; ++i)
                raw.runOnce(QStringLiteral("INSERT INTO notes (id, workspace_id, title, content, delta_json, "
                                           "created_at) VALUES (?, 'ws', 't', zeroblob(1048576), '[]', 0)"),
                            {SqlValue(QStringLiteral("big%1").arg(i))});
        }
        store.reopen();
        Registry registry;
        QWidget window;
        window.resize(400, 300);
        window.show();
        showStoreCheckProgress(&store.db(), &window, registry);
        QString shown;
        QList<TitleBarWindowButton*> buttons;
        bool showsProgress = false;
        QObject::connect(&store.db(), &AppDatabase::integrityCheckStarted, &window, [&] {
            auto* cover = window.findChild<QWidget*>(QStringLiteral("storeCheckNotice"));
            if (!cover || !cover->isVisible())
                return;
            if (auto* label = cover->findChild<QLabel*>(QStringLiteral("storeCheckText")))
                shown = label->text();
            if (auto* bar = cover->findChild<GlobalTitleBar*>())
                buttons = bar->windowButtons();
            showsProgress = cover->findChild<QProgressBar*>(QStringLiteral("storeCheckProgress"));
        });
        run(store->getWorkspaces());
        QCOMPARE(shown, t().checkingYourData());
        QCOMPARE(buttons.size(), 3);
        QVERIFY(showsProgress);
        QTRY_VERIFY(!window.findChild<QWidget*>(QStringLiteral("storeCheckNotice")));
    }
};

TOLVANE_TEST_MAIN(StoreProblemNoticeTest)
#include "tst_store_problem_notice.moc"
