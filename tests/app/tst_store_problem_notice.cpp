#include "app/store_check_notice.h"
#include "app/store_problem_notice.h"
#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/database/store_unusable_error.h"
#include "core/providers/registry.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/global_title_bar.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>

using TestSupport::run;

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
        QWidget window;
        window.resize(400, 300);
        window.show();
        run(showStoreProblemIfAny(&store.db(), &window));
        auto* box = window.findChild<QMessageBox*>(QStringLiteral("storeProblemDialog"));
        if (words.isEmpty()) {
            QVERIFY(!box);
            return;
        }
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QVERIFY2(box->text().contains(path), qPrintable(box->text()));
        QVERIFY2(box->text().contains(words), qPrintable(box->text()));
        box->accept();
    }

    // Later, in use: a store whose log was deleted under it stops writing and says so.
    void fileLostInUseIsNamed() {
        TestStore store;
        QWidget window;
        window.resize(400, 300);
        window.show();
        showStoreProblemsInUse(&store.db(), &window);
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
