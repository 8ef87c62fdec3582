#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
QString readTable(const QString& dir, const QString& code) {
    QFile file(dir + QStringLiteral("/%1.json").arg(code));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void writeTable(const QString& dir, const QString& code, const QString& text) {
    QFile file(dir + QStringLiteral("/%1.json").arg(code));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// The generator's verdict on the tables in `dir`: exit code and what it printed.
std::pair<int, QString> runChecks(const QString& dir) {
    QProcess generator;
    generator.start(QStringLiteral(TOLVANE_PYTHON),
                    {QStringLiteral(TOLVANE_TEXT_GENERATOR), QStringLiteral("--tables"), dir,
                     QStringLiteral("--check-only")});
    if (!generator.waitForFinished(60000))
        return {-1, QStringLiteral("generator did not finish")};
    return {generator.exitCode(), QString::fromUtf8(generator.readAllStandardError())};
}

QString lineOf(const QString& table, const QString& key) {
    const qsizetype start = table.indexOf(QStringLiteral("\n  \"%1\": ").arg(key));
    if (start < 0)
        return QString();
    const qsizetype end = table.indexOf(u'\n', start + 1);
    return table.mid(start + 1, end - start - 1);
}
} // namespace

// The build refuses tables that would give the application wrong or missing texts.
class TextTableChecksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theShippedTablesPass() {
        const auto [code, output] = runChecks(QStringLiteral(TOLVANE_TEXT_TABLES));
        QVERIFY2(code == 0, qPrintable(output));
    }

    void faultsStopTheBuild_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("replacement"); // the key's new line; empty removes it
        QTest::addColumn<QString>("message");
        QTest::newRow("extra key") << "de"
                                   << "appTitle"
                                   << "  \"appTitle\": \"Tolvane\",\n  \"bogusKey\": \"x\","
                                   << "de.json: bogusKey: key is not in the English table";
        QTest::newRow("key missing from English") << "en"
                                                  << "noFileChosen"
                                                  << ""
                                                  << "en.json: has 761 keys";
        QTest::newRow("parameter renamed") << "de"
                                           << "exportFailed"
                                           << "  \"exportFailed\": \"Export fehlgeschlagen: {fehler}\","
                                           << "de.json: exportFailed: parameters differ from English";
        QTest::newRow("parameter dropped") << "es"
                                           << "lastDays"
                                           << "  \"lastDays\": \"Ultimos dias\","
                                           << "es.json: lastDays: parameters differ from English";
        QTest::newRow("parameter in a plain text") << "pt"
                                                   << "appTitle"
                                                   << "  \"appTitle\": \"{name}\","
                                                   << "pt.json: appTitle: parameters differ from English";
        QTest::newRow("stray closing brace") << "zh"
                                             << "appTitle"
                                             << "  \"appTitle\": \"Tolvane}\","
                                             << "zh.json: appTitle: holds a brace";
        QTest::newRow("unclosed placeholder") << "en"
                                              << "exportFailed"
                                              << "  \"exportFailed\": \"Export failed: {error\","
                                              << "en.json: exportFailed: holds a brace";
        QTest::newRow("right-to-left mark")
            << "ar"
            << "appTitle" << QStringLiteral("  \"appTitle\": \"\u200Fx\",")
            << "ar.json: appTitle: holds a bidirectional control character U+200F";
        QTest::newRow("isolate") << "en"
                                 << "home" << QStringLiteral("  \"home\": \"Home\u2067\",")
                                 << "en.json: home: holds a bidirectional control character U+2067";
        QTest::newRow("empty text") << "en"
                                    << "home"
                                    << "  \"home\": \"\","
                                    << "en.json: home: text is empty";
        QTest::newRow("duplicate key") << "de"
                                       << "appTitle"
                                       << "  \"appTitle\": \"Tolvane\",\n  \"appTitle\": \"Tolvane\","
                                       << "de.json: appTitle: key appears twice";
        QTest::newRow("website address not a setting") << "en"
                                                       << "webAppUrl"
                                                       << "  \"webAppUrl\": \"app.example.com\","
                                                       << "en.json: webAppUrl: must be exactly";
        QTest::newRow("not JSON") << "es"
                                  << "appTitle"
                                  << "  \"appTitle\": Tolvane,"
                                  << "es.json: cannot be read";
    }

    void faultsStopTheBuild() {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, replacement);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char* code : {"en", "ar", "de", "es", "fa", "pt", "zh"}) {
            const QString text = readTable(QStringLiteral(TOLVANE_TEXT_TABLES), QString::fromLatin1(code));
            QVERIFY(!text.isEmpty());
            writeTable(dir.path(), QString::fromLatin1(code), text);
        }
        QString text = readTable(dir.path(), table);
        const QString line = lineOf(text, key);
        QVERIFY2(!line.isEmpty() && line.endsWith(u','), qPrintable(key));
        text.replace(line + u'\n', replacement.isEmpty() ? QString() : replacement + u'\n');
        writeTable(dir.path(), table, text);

        const auto [code, output] = runChecks(dir.path());
        QCOMPARE(code, 1);
        QVERIFY2(output.contains(message), qPrintable(output));
    }

    void reorderedKeysStopTheBuild() {
        QTemporaryDir dir;
        for (const char* code : {"en", "ar", "de", "es", "fa", "pt", "zh"})
            writeTable(dir.path(), QString::fromLatin1(code),
                       readTable(QStringLiteral(TOLVANE_TEXT_TABLES), QString::fromLatin1(code)));
        QString text = readTable(dir.path(), QStringLiteral("es"));
        const QString first = lineOf(text, QStringLiteral("appTitle"));
        const QString second = lineOf(text, QStringLiteral("settings"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        text.replace(first, QStringLiteral("@FIRST@"))
            .replace(second, first)
            .replace(QStringLiteral("@FIRST@"), second);
        writeTable(dir.path(), QStringLiteral("es"), text);

        const auto [code, output] = runChecks(dir.path());
        QCOMPARE(code, 1);
        QVERIFY2(output.contains(QStringLiteral("es.json: settings: key out of order")), qPrintable(output));
    }
};

TOLVANE_TEST_MAIN(TextTableChecksTest)
#include "tst_text_table_checks.moc"
