#include "app/store_problem_notice.h"
#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QFile>
#include <QMessageBox>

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
};

TOLVANE_TEST_MAIN(StoreProblemNoticeTest)
#include "tst_store_problem_notice.moc"
