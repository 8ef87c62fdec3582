#include "core/persistence/preferences.h"
#include "support/disk_faults.h"
#include "support/test_home.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <memory>

class PreferencesTest : public QObject {
    Q_OBJECT

private:
    static QString prefsDir(const TestHome& home) {
        return QDir(home.documents()).filePath(QStringLiteral(".tolvane"));
    }

private Q_SLOTS:
    void firstLoadCreatesFolderAndFindsNothing() {
        TestHome home;
        QVERIFY(!QDir(prefsDir(home)).exists());
        QCOMPARE(TestSupport::run(Preferences::load(QStringLiteral("palette_id"))), std::optional<QString>());
        QVERIFY(QDir(prefsDir(home)).exists());
    }

    void loadsFileContents_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected"); // null = nothing
        QTest::newRow("text") << QByteArray(R"({"value":"ocean"})") << QStringLiteral("ocean");
        QTest::newRow("spaced") << QByteArray(R"( { "value" : "zh-Hans" } )") << QStringLiteral("zh-Hans");
        QTest::newRow("number") << QByteArray(R"({"value":42})") << QString();
        QTest::newRow("array") << QByteArray("[]") << QString();
        QTest::newRow("not json") << QByteArray("indigo") << QString();
        QTest::newRow("empty object") << QByteArray("{}") << QString();
        QTest::newRow("null") << QByteArray(R"({"value":null})") << QString();
        QTest::newRow("empty file") << QByteArray() << QString();
    }

    void loadsFileContents() {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        TestHome home;
        QDir().mkpath(prefsDir(home));
        QFile file(QDir(prefsDir(home)).filePath(QStringLiteral("palette_id")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const auto loaded = TestSupport::run(Preferences::load(QStringLiteral("palette_id")));
        if (expected.isNull())
            QVERIFY(!loaded.has_value());
        else
            QCOMPARE(loaded.value_or(QString()), expected);
    }

    // A choice that cannot be written reports it and leaves the previous choice readable.
    void aFailedSaveKeepsThePreviousChoice_data() {
        QTest::addColumn<bool>("full");
        QTest::newRow("disk full at flush") << true;
        QTest::newRow("read-only folder") << false;
    }

    void aFailedSaveKeepsThePreviousChoice() {
        QFETCH(bool, full);
#ifndef Q_OS_LINUX
        if (full)
            QSKIP("The file-size limit exists on Linux only");
#endif
        TestHome home;
        QVERIFY(TestSupport::run(Preferences::save(QStringLiteral("palette_id"), QStringLiteral("ocean"))));
        // The writer's thread ends here: the next one starts from this thread and so has the
        // rights the read-only folder takes from it.
        Preferences::waitForWrites();
        WholeFile::Result saved;
        {
            const UnwritableFolder fault(prefsDir(home), full);
            saved =
                TestSupport::run(Preferences::save(QStringLiteral("palette_id"), QStringLiteral("forest")));
        }
        QVERIFY(!saved);
        // The cause as the user is told it: a disk without room is "The disk is full.".
        QCOMPARE(saved.diskFull, full);
        QCOMPARE(TestSupport::run(Preferences::load(QStringLiteral("palette_id"))),
                 std::optional<QString>(QStringLiteral("ocean")));
    }

    void saveWritesCompactJsonAndReadsBack() {
        TestHome home;
        TestSupport::run(Preferences::save(QStringLiteral("language_code"), QStringLiteral("zh-Hans")));
        QFile file(QDir(prefsDir(home)).filePath(QStringLiteral("language_code")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(R"({"value":"zh-Hans"})"));
        QCOMPARE(TestSupport::run(Preferences::load(QStringLiteral("language_code"))),
                 std::optional<QString>(QStringLiteral("zh-Hans")));
        // A later save replaces the whole content.
        TestSupport::run(Preferences::save(QStringLiteral("language_code"), QStringLiteral("de")));
        QCOMPARE(TestSupport::run(Preferences::load(QStringLiteral("language_code"))),
                 std::optional<QString>(QStringLiteral("de")));
    }

    // The file is written through to the disk, which takes up to hundreds of milliseconds on a
    // busy disk: a save leaves its caller (the UI thread) at once and the writing to a thread of
    // its own. Meanwhile a load reads the choice saved last, and the file ends with it.
    void aSaveLeavesTheWritingToAnotherThread() {
        TestHome home;
        const QString key = QStringLiteral("reminder_cursor");
        QCoro::Task<WholeFile::Result> first = Preferences::save(key, QStringLiteral("1700000000"));
        QVERIFY(!first.isReady());
        QCoro::Task<WholeFile::Result> second = Preferences::save(key, QStringLiteral("1700000060"));
        QCOMPARE(TestSupport::run(Preferences::load(key)),
                 std::optional<QString>(QStringLiteral("1700000060")));
        QVERIFY(TestSupport::run(std::move(first)));
        QVERIFY(TestSupport::run(std::move(second)));
        Preferences::waitForWrites();
        QFile file(QDir(prefsDir(home)).filePath(key));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(R"({"value":"1700000060"})"));
    }

    void unwritableFolderFailsQuietly() {
        TestHome home;
        // A file where the folder should be: the folder cannot be made.
        QFile blocker(prefsDir(home));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TestSupport::run(Preferences::save(QStringLiteral("palette_id"), QStringLiteral("ocean")));
        QVERIFY(!TestSupport::run(Preferences::load(QStringLiteral("palette_id"))).has_value());
    }
};

TOLVANE_TEST_MAIN(PreferencesTest)
#include "tst_preferences.moc"
