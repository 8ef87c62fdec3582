/*
 * Checks how CommandLine sorts a start's arguments into run, help, version or refuse, and what the
 * version and usage texts say. The first test is a table of argument lists, each with the kind of
 * request expected and the argument blamed for a refusal. The second builds the usage text in
 * English and German and looks for its fixed parts.
 */
#include "core/utils/app_version.h"
#include "core/utils/command_line.h"
#include "i18n/language_tables.h"
#include "support/test_main.h"

// What a start's arguments ask for: the application's own options, the toolkit's options left
// to it, and anything else refused by name.
class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void read_data() {
        using Kind = CommandLineRequest::Kind;
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("offending");
        // The list starts after the program's name, so a plain start is an empty list. The
        // offending text stays empty unless the kind is Refuse.
        QTest::newRow("none") << QStringList{} << Kind::Run << QString();
        QTest::newRow("--help") << QStringList{"--help"} << Kind::Help << QString();
        QTest::newRow("-h") << QStringList{"-h"} << Kind::Help << QString();
        QTest::newRow("--version") << QStringList{"--version"} << Kind::Version << QString();
        QTest::newRow("-v") << QStringList{"-v"} << Kind::Version << QString();
        QTest::newRow("the first of both")
            << QStringList{"--version", "--help"} << Kind::Version << QString();
        // -platform takes the next argument as its value; otherwise offscreen would be refused as
        // a bare word.
        QTest::newRow("toolkit option with its value")
            << QStringList{"-platform", "offscreen", "--version"} << Kind::Version << QString();
        QTest::newRow("toolkit option, two dashes, attached value")
            << QStringList{"--style=fusion", "-reverse"} << Kind::Run << QString();
        // --bogus is used up as the window title here, though on its own it is refused.
        QTest::newRow("a value is never read as an option")
            << QStringList{"-qwindowtitle", "--bogus"} << Kind::Run << QString();
        QTest::newRow("unknown option")
            << QStringList{"--bogus"} << Kind::Refuse << QStringLiteral("--bogus");
        // A refusal wins over a help request found earlier, so reading cannot stop at the first
        // known option.
        QTest::newRow("unknown option beside --help")
            << QStringList{"--help", "-x"} << Kind::Refuse << QStringLiteral("-x");
        // Options match whole: --version as a prefix is not enough.
        QTest::newRow("near miss of an option")
            << QStringList{"--versions"} << Kind::Refuse << QStringLiteral("--versions");
        QTest::newRow("a bare word") << QStringList{"notes.txt"} << Kind::Refuse
                                     << QStringLiteral("notes.txt");
        QTest::newRow("only the style options take an attached value")
            << QStringList{"-platform=xcb"} << Kind::Refuse << QStringLiteral("-platform=xcb");
        QTest::newRow("a toolkit flag given a value")
            << QStringList{"-reverse=yes"} << Kind::Refuse << QStringLiteral("-reverse=yes");
    }

    void read() {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLineRequest::Kind, kind);
        QFETCH(QString, offending);
        const CommandLineRequest request = CommandLine::read(arguments);
        QCOMPARE(request.kind, kind);
        QCOMPARE(request.offending, offending);
    }

    void usageListsTheOptionsInTheTextsLanguage() {
        QCOMPARE(CommandLine::versionLine(), QStringLiteral("tolvane %1\n").arg(appVersion()));
        const QString english =
            CommandLine::usage(*buildTranslationsSync(AppLocale::en), QStringLiteral("tolvane"));
        QVERIFY2(english.startsWith(QStringLiteral("Usage: tolvane [options]\n")), qPrintable(english));
        QVERIFY(english.contains(QStringLiteral("  -h, --help     Show this help and exit.\n")));
        QVERIFY(english.contains(QStringLiteral("  -v, --version  Show the version and exit.\n")));
        // The German table is loaded before the German translations are built from it.
        TestSupport::run(LanguageTables::load(AppLocale::de));
        const QString german =
            CommandLine::usage(*buildTranslationsSync(AppLocale::de), QStringLiteral("tolvane"));
        QVERIFY2(german.startsWith(QStringLiteral("Aufruf: tolvane [Optionen]\n")), qPrintable(german));
        // Option names stay as typed in every language; the words around them are translated.
        QVERIFY(german.contains(QStringLiteral("--version")));
    }
};

TOLVANE_TEST_MAIN(CommandLineTest)
#include "tst_command_line.moc"
