/*
 * Runs the text generator as a separate Python process in check-only mode and tests its exit code
 * and error output. One test feeds it the shipped tables and expects exit code 0. The others make
 * a TableCopy in a temporary directory, spoil one table there, run the generator on the copy and
 * expect exit code 1 plus a message that names the table at fault. Edits are made on whole lines
 * of text rather than on parsed JSON, so they rely on the tables keeping one key per line.
 */
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// A file that cannot be opened gives a null QString, which callers treat like an empty table:
// TableCopy notices it through isEmpty(), replaceLine() through a key line that is not found.
QString readTable(const QString& dir, const QString& code) {
    QFile file(dir + QStringLiteral("/%1.json").arg(code));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Truncate drops the old content, so a table that got shorter leaves no tail behind. A failing
// QVERIFY marks the running test as failed but returns only from this function.
void writeTable(const QString& dir, const QString& code, const QString& text) {
    QFile file(dir + QStringLiteral("/%1.json").arg(code));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// The generator's verdict on the tables in `dir`: exit code and what it printed.
std::pair<int, QString> runChecks(const QString& dir, QStringList options = {}) {
    QProcess generator;
    options.prepend(QStringLiteral("--check-only"));
    generator.start(QStringLiteral(TOLVANE_PYTHON),
                    QStringList{QStringLiteral(TOLVANE_TEXT_GENERATOR), QStringLiteral("--tables"), dir} +
                        options);
    // The wait ends after 60 seconds. It also fails when the process could not start, so both
    // cases come back as -1, a code that neither the passing test (0) nor the fault tests (1)
    // accept.
    if (!generator.waitForFinished(60000))
        return {-1, QStringLiteral("generator did not finish")};
    return {generator.exitCode(), QString::fromUtf8(generator.readAllStandardError())};
}

// The leading newline and the two-space indent tie the match to the start of an entry, so a text
// that merely mentions the key is not found. The result keeps the trailing comma but not the
// newline; an unknown key gives a null string.
QString lineOf(const QString& table, const QString& key) {
    const qsizetype start = table.indexOf(QStringLiteral("\n  \"%1\": ").arg(key));
    if (start < 0)
        return QString();
    // `start` is the newline before the key, so search and cut both begin one further on. With
    // that newline at 1 and the next at 20, the line is the 18 characters from 2 to 19.
    const qsizetype end = table.indexOf(u'\n', start + 1);
    return table.mid(start + 1, end - start - 1);
}
// A copy of the shipped tables that a test can break.
class TableCopy {
public:
    // Copies the whole set although a test spoils only one table, because the generator is pointed
    // at a directory and compares the languages with English.
    TableCopy() {
        for (const char* code : {"en", "ar", "de", "es", "fa", "pt", "zh"}) {
            const QString text = readTable(QStringLiteral(TOLVANE_TEXT_TABLES), QString::fromLatin1(code));
            // One unreadable or empty source makes _complete false for good. A fault test on such
            // a copy could be refused for the wrong reason, so the tests check isValid() first.
            _complete = _complete && !text.isEmpty();
            writeTable(_dir.path(), QString::fromLatin1(code), text);
        }
    }

    bool isValid() const { return _dir.isValid() && _complete; }
    QString path() const { return _dir.path(); }

    // Puts `replacement` (whole lines) in place of the key's line; an empty one removes the line.
    bool replaceLine(const QString& table, const QString& key, const QString& replacement) {
        QString text = readTable(path(), table);
        const QString line = lineOf(text, key);
        // A line without a trailing comma is the last entry or the start of a value spread over
        // several lines. Removing a last entry would leave a comma before the closing brace and
        // break the JSON instead of causing the intended fault.
        if (line.isEmpty() || !line.endsWith(u','))
            return false;
        // The newline is matched too, so a removed key leaves no blank line. A replacement may
        // hold several lines, which is how the "extra key" row adds a second entry.
        text.replace(line + u'\n', replacement.isEmpty() ? QString() : replacement + u'\n');
        writeTable(path(), table, text);
        return true;
    }

private:
    // Deletes the directory when the TableCopy goes out of scope, so each test starts from fresh
    // copies.
    QTemporaryDir _dir;
    bool _complete = true;
};
} // namespace

// The build refuses tables that would give the application wrong or missing texts.
class TextTableChecksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The baseline for the fault tests. If the shipped tables had a fault of their own, the spoilt
    // copies would be refused for that as well, and exit code 1 would say nothing about the edit.
    void theShippedTablesPass() {
        const auto [code, output] = runChecks(QStringLiteral(TOLVANE_TEXT_TABLES));
        QVERIFY2(code == 0, qPrintable(output));
    }

    // Replacements bring their own indent and trailing comma, so the table stays valid JSON and
    // the refusal comes from the rule under test; only the "not JSON" row gives that up.
    void faultsStopTheBuild_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("replacement"); // the key's new line; empty removes it
        QTest::addColumn<QString>("message");
        QTest::newRow("extra key") << "de"
                                   << "appTitle"
                                   << "  \"appTitle\": \"Tolvane\",\n  \"bogusKey\": \"x\","
                                   << "de.json: bogusKey: key is not in the English table";
        // The number is the key count left after the removal, so adding or removing keys in the
        // shipped tables changes it.
        QTest::newRow("key missing from English") << "en"
                                                  << "noFileChosen"
                                                  << ""
                                                  << "en.json: has 889 keys";
        // The number of placeholders is unchanged here; only the name differs, {fehler} instead of
        // {error}.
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
        // Both lines hold the same value, so only the repetition is at fault. A plain JSON parse
        // would not show it, since Python's json module keeps just the last of two equal keys by
        // default.
        QTest::newRow("duplicate key") << "de"
                                       << "appTitle"
                                       << "  \"appTitle\": \"Tolvane\",\n  \"appTitle\": \"Tolvane\","
                                       << "de.json: appTitle: key appears twice";
        QTest::newRow("website address not a setting") << "en"
                                                       << "webAppUrl"
                                                       << "  \"webAppUrl\": \"app.example.com\","
                                                       << "en.json: webAppUrl: must be exactly";
        // Writing rules of the translated languages.
        QTest::newRow("line breaks differ from English")
            << "de"
            << "noNotes"
            << "  \"noNotes\": \"Keine Notizen für diesen Zeitraum. Tippe auf +, um eine hinzuzufügen.\","
            << "de.json: noNotes: has 0 line break(s); English has 1";
        QTest::newRow("closing mark differs from English")
            << "es"
            << "fillAllFields"
            << "  \"fillAllFields\": \"Por favor, completa todos los campos\","
            << "es.json: fillAllFields: must end with '.'";
        QTest::newRow("English left in place") << "es"
                                               << "settings"
                                               << "  \"settings\": \"Settings\","
                                               << "es.json: settings: is the English text";
        // The edit is made to languageEnglish, but the message is filed under its twin, `english`.
        QTest::newRow("twin keys differ") << "de"
                                          << "languageEnglish"
                                          << "  \"languageEnglish\": \"Englische Sprache\","
                                          << "de.json: english: must hold the same text as languageEnglish";
        QTest::newRow("Arabic with a Latin comma")
            << "ar"
            << "settings" << QStringLiteral("  \"settings\": \"الإعدادات,\",")
            << "ar.json: settings: uses the Latin comma";
        // The rule concerns digits written into the table. Numbers filled in at run time stay
        // ASCII, as tst_translations.cpp expects of the Arabic date.
        QTest::newRow("Arabic fixed text with ASCII digits")
            << "ar"
            << "version" << QStringLiteral("  \"version\": \"الإصدار 2.5.0\",")
            << "ar.json: version: a fixed text writes numbers in the language's own digits";
        QTest::newRow("Persian with the Arabic yeh")
            << "fa"
            << "timer" << QStringLiteral("  \"timer\": \"زمانسنجي\",")
            << "fa.json: timer: uses the Arabic yeh";
        QTest::newRow("German formal address") << "de"
                                               << "settings"
                                               << "  \"settings\": \"Ihre Einstellungen\","
                                               << "de.json: settings: addresses the user formally";
        QTest::newRow("Spanish question without its opening mark")
            << "es"
            << "deleteThemeConfirm"
            << "  \"deleteThemeConfirm\": \"Eliminar tema?\","
            << "es.json: deleteThemeConfirm: every question opens with";
        QTest::newRow("European Portuguese word") << "pt"
                                                  << "settings"
                                                  << "  \"settings\": \"Definições\","
                                                  << "pt.json: settings: uses the European Portuguese word";
        QTest::newRow("Chinese half-width question mark")
            << "zh"
            << "deleteThemeConfirm" << QStringLiteral("  \"deleteThemeConfirm\": \"删除主题?\",")
            << "zh.json: deleteThemeConfirm: uses the half-width '?'";
        QTest::newRow("Chinese Latin word without blanks")
            << "zh"
            << "exportPdf" << QStringLiteral("  \"exportPdf\": \"导出为PDF\",")
            << "zh.json: exportPdf: a Latin word needs a blank";
        // Only 設 is expected in the message, because 置 is written the same way in simplified
        // Chinese.
        QTest::newRow("Chinese traditional characters")
            << "zh"
            << "settings" << QStringLiteral("  \"settings\": \"設置\",")
            << "zh.json: settings: holds the traditional character(s) 設";
        // Counted texts hold the plural forms of their language's rule.
        QTest::newRow("plural form missing")
            << "ar"
            << "wordCount"
            << QStringLiteral("  \"wordCount\": {\"one\": \"كلمة واحدة\", \"other\": \"{count} كلمة\"},")
            << "ar.json: wordCount: plural forms must be exactly zero, one, two, few, many, other";
        QTest::newRow("plural form English lacks")
            << "de"
            << "wordCount"
            << QStringLiteral("  \"wordCount\": {\"one\": \"{count} Wort\", \"few\": \"{count} Wörter\", "
                              "\"other\": \"{count} Wörter\"},")
            << "de.json: wordCount: plural forms must be exactly one, other";
        // Not every form needs its count: the shipped Arabic table writes zero, one and two in
        // words alone. The Spanish `many` form does need it.
        QTest::newRow("plural form without its count")
            << "es"
            << "wordCount"
            << QStringLiteral("  \"wordCount\": {\"one\": \"{count} palabra\", \"many\": \"muchas "
                              "palabras\", \"other\": \"{count} palabras\"},")
            << "es.json: wordCount[many]: parameters differ from English";
        QTest::newRow("plain text for a counted one")
            << "pt"
            << "wordCount" << QStringLiteral("  \"wordCount\": \"{count} palavras\",")
            << "pt.json: wordCount: plural forms stand exactly where English has them";
        // The index in brackets names the plural form at fault. The expected text stops at 個
        // although 詞 is traditional too; contains() accepts a message that goes on.
        QTest::newRow("plural form breaks the language's writing")
            << "zh"
            << "wordCount" << QStringLiteral("  \"wordCount\": {\"other\": \"{count} 個詞\"},")
            << "zh.json: wordCount[other]: holds the traditional character(s) 個";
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
        TableCopy tables;
        QVERIFY(tables.isValid());
        // A failure here means the row no longer fits the shipped table: the key is gone, or its
        // line has no trailing comma.
        QVERIFY2(tables.replaceLine(table, key, replacement), qPrintable(key));

        const auto [code, output] = runChecks(tables.path());
        QCOMPARE(code, 1);
        // The exit code alone proves little, since Python also ends with 1 on an uncaught
        // exception. The message shows that the expected rule refused the table.
        QVERIFY2(output.contains(message), qPrintable(output));
    }

    // The generator can name the lost key here because English still has it, whereas the row that
    // removes a key from English expects only a key count.
    void aMissingKeyStopsTheBuild() {
        TableCopy tables;
        QVERIFY(tables.isValid());
        QVERIFY(tables.replaceLine(QStringLiteral("de"), QStringLiteral("settings"), QString()));

        const auto [code, output] = runChecks(tables.path());
        QCOMPARE(code, 1);
        QVERIFY2(output.contains(QStringLiteral("de.json: settings: key is missing")), qPrintable(output));
    }

    void reorderedKeysStopTheBuild() {
        TableCopy tables;
        QVERIFY(tables.isValid());
        QString text = readTable(tables.path(), QStringLiteral("es"));
        const QString first = lineOf(text, QStringLiteral("appTitle"));
        const QString second = lineOf(text, QStringLiteral("settings"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        // The marker keeps the two lines apart during the swap. Replacing `first` with `second`
        // directly would leave two equal lines, and the next step would turn both into `first`.
        text.replace(first, QStringLiteral("@FIRST@"))
            .replace(second, first)
            .replace(QStringLiteral("@FIRST@"), second);
        writeTable(tables.path(), QStringLiteral("es"), text);

        const auto [code, output] = runChecks(tables.path());
        QCOMPARE(code, 1);
        // `settings` now stands in appTitle's place, so it is the key reported.
        QVERIFY2(output.contains(QStringLiteral("es.json: settings: key out of order")), qPrintable(output));
    }
};

// The class is defined in this .cpp file, so its moc output is included here, after the definition
// it refers to.
TOLVANE_TEST_MAIN(TextTableChecksTest)
#include "tst_text_table_checks.moc"
