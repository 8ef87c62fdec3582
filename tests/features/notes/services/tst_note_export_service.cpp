/*
 * These tests check how a note, given as a JSON list of insert operations, turns into HTML,
 * Markdown and PDF, and how HTML and Markdown turn back into that list. The string exports are
 * compared with exact text, while the file exports run inside a TestHome, whose documents folder
 * receives the files. A FakeClock fixes the time stamp in the file names, so it has to exist
 * before the call that builds a name. The PDF checks rely on command line tools for the text and
 * page details, and do less when a tool is not installed.
 */
#include "core/richtext/markdown.h"
#include "features/notes/services/note_export_service.h"
#include "features/notes/services/note_import_service.h"
#include "support/fake_clock.h"
#include "support/test_home.h"
#include "support/test_main.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {
// A line's format sits on the newline that ends it, so the header attribute on the first "\n"
// makes "Groceries" a heading. The "&" and "<bread>" are there to show how each format escapes
// them.
const QString kNote = QStringLiteral(
    "[{\"insert\":\"Groceries\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":2}},"
    "{\"insert\":\"milk & <bread>\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"bullet\"}},"
    "{\"insert\":\"Keep it \"},{\"insert\":\"simple\",\"attributes\":{\"bold\":true}},{\"insert\":\"\\n\"}]");

// Ticked and open items at two depths, between a bullet and a paragraph.
const QString kChecklist = QStringLiteral(
    "[{\"insert\":\"point\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"bullet\"}},"
    "{\"insert\":\"done\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"checked\"}},"
    "{\"insert\":\"open\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"unchecked\"}},"
    "{\"insert\":\"inner done\"},{\"insert\":\"\\n\",\"attributes\":{\"indent\":1,\"list\":\"checked\"}},"
    "{\"insert\":\"last\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"unchecked\"}},"
    "{\"insert\":\"after\\n\"}]");

// A file that cannot be opened gives an empty string, so a comparison with the expected text still
// fails in the calling test.
QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Only standard output is returned. A tool that does not start, or runs longer than 30 seconds,
// gives an empty string, and the exit code is not looked at. A check that some text is absent
// therefore means something only after another check has found text in the same output.
QString runTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}
} // namespace

// Qt Test runs each private slot as a test of its own; a slot whose name ends in _data supplies
// the rows for the slot it is named after.
class NoteExportServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void thePageHasItsHeadStyleTitleAndBody() {
        const QString page = NoteExportService::exportHtml(kNote, QStringLiteral("#FFF9E6"),
                                                           QStringLiteral("Week <1> & more"));
        QVERIFY(page.startsWith(
            QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"UTF-8\">\n"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
                           "<title>Week &lt;1&gt; &amp; more</title>\n<style>")));
        // The paper colour has to appear in both the body rule and the .paper rule, so the page
        // and the sheet on it match.
        for (const char* rule :
             {"body { font-family: 'Segoe UI', Roboto, Helvetica, Arial, sans-serif; background-color: "
              "#FFF9E6; padding: 40px; margin: 0; color: #333333; }",
              ".paper { max-width: 900px; margin: 0 auto; background-color: #FFF9E6; padding: 40px; "
              "box-shadow: 0 4px 12px rgba(0,0,0,0.1); border-radius: 8px; min-height: 800px; }",
              "blockquote { border-left: 4px solid #007AFF; padding-left: 16px; margin-left: 0; color: #555; "
              "background: #f8f9fa; padding: 10px 16px; border-radius: 0 4px 4px 0; }",
              "th { background: #f4f6f8; font-weight: 600; }",
              ".ql-direction-rtl { direction: rtl; text-align: right; }"})
            QVERIFY2(page.contains(QString::fromUtf8(rule)), rule);
        QVERIFY(page.contains(QStringLiteral(
            "<div class=\"paper\">\n<h1>Week &lt;1&gt; &amp; more</h1>\n<h2>Groceries</h2>"
            "<ul><li>milk &amp; &lt;bread&gt;</li></ul><p>Keep it <strong>simple</strong></p>")));
    }

    void aBlankTitleGivesTheDefaultTitleAndNoHeading() {
        // Three spaces count as blank. The note's own heading is level 2, so an <h1> could come
        // only from the title.
        const QString page =
            NoteExportService::exportHtml(kNote, QStringLiteral("#FFFFFF"), QStringLiteral("   "));
        QVERIFY(page.contains(QStringLiteral("<title>Exported Note</title>")));
        QVERIFY(!page.contains(QStringLiteral("<h1>")));
    }

    void aPaperColourThatIsNoColourCannotReachTheStyle() {
        // The colour is written into the style block, so a value that is not a colour is replaced
        // as a whole by white, not trimmed to its first word.
        const QString page = NoteExportService::exportHtml(
            kNote, QStringLiteral("red;}</style><script>alert(1)</script>"), QStringLiteral("t"));
        QVERIFY(!page.contains(QStringLiteral("<script>")));
        QVERIFY(page.contains(QStringLiteral("background-color: #FFFFFF;")));
    }

    void safeFileNames_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("stem");
        // The colon and "#" are dropped and each space becomes an underscore, which gives
        // Meeting_Notes_2.
        QTest::newRow("colon and number sign")
            << QStringLiteral("Meeting: Notes #2") << QStringLiteral("Meeting_Notes_2");
        QTest::newRow("spaces only") << QStringLiteral("   ") << QStringLiteral("note");
        // These letters are all dropped, and a stem with nothing left falls back to "note", just
        // as a blank title does.
        QTest::newRow("non-ascii letters") << QStringLiteral("ملاحظات") << QStringLiteral("note");
        // Dots and both kinds of slash are removed without an underscore in their place, so the
        // name cannot point to another folder.
        QTest::newRow("path pieces") << QStringLiteral("../..\\etc/passwd") << QStringLiteral("etcpasswd");
        QTest::newRow("tabs and breaks") << QStringLiteral("a\tb\nc") << QStringLiteral("a_b_c");
        // The cap of 100 covers the stem alone; the underscore and the 13-digit stamp follow it,
        // making 114 characters here.
        QTest::newRow("long titles are capped")
            << QString(300, QLatin1Char('x')) << QString(100, QLatin1Char('x'));
    }
    void safeFileNames() {
        QFETCH(QString, title);
        QFETCH(QString, stem);
        FakeClock clock(1'700'000'123'456);
        QCOMPARE(NoteExportService::_generateSafeFileName(title), stem + QStringLiteral("_1700000123456"));
    }

    void filesAreWrittenIntoTheDocumentsFolder() {
        TestHome home;
        FakeClock clock(1'700'000'000'000);
        const std::optional<QString> html = TestSupport::run(
            NoteExportService::shareHtml(kNote, QStringLiteral("#FFFFFF"), QStringLiteral("Plan: A")));
        QCOMPARE(html,
                 std::optional<QString>(home.documents() + QStringLiteral("/Plan_A_1700000000000.html")));
        QCOMPARE(readFile(*html),
                 NoteExportService::exportHtml(kNote, QStringLiteral("#FFFFFF"), QStringLiteral("Plan: A")));

        // One millisecond later the stamp ends in 1 instead of 0, which shows that the clock is
        // read anew for each export.
        clock.advanceMs(1);
        const std::optional<QString> markdown =
            TestSupport::run(NoteExportService::shareMarkdown(kNote, QStringLiteral("Plan")));
        QCOMPARE(markdown,
                 std::optional<QString>(home.documents() + QStringLiteral("/Plan_1700000000001.md")));
        // The title becomes a level 1 heading above the note's own level 2 heading. Angle brackets
        // get a backslash, while "&" stays as it is.
        QCOMPARE(readFile(*markdown),
                 QStringLiteral("# Plan\n\n## Groceries\n\n- milk & \\<bread\\>\n\nKeep it **simple**\n"));
        // The title stays literal text on one line; a blank one adds no heading.
        QVERIFY(NoteExportService::exportMarkdown(kNote, QStringLiteral(" C# *draft*\n2 "))
                    .startsWith(QStringLiteral("# C\\# \\*draft\\* 2\n\n## Groceries")));
        QVERIFY(NoteExportService::exportMarkdown(kNote, QStringLiteral("  "))
                    .startsWith(QStringLiteral("## Groceries")));
    }

    void anUnreadableOrEmptyNoteWritesNothing_data() {
        QTest::addColumn<QString>("deltaJson");
        QTest::newRow("not json") << QStringLiteral("<p>x</p>");
        // This is valid JSON, but an object where a list of operations is expected.
        QTest::newRow("not a list") << QStringLiteral("{\"insert\":\"x\"}");
        QTest::newRow("no operations") << QStringLiteral("[]");
    }
    void anUnreadableOrEmptyNoteWritesNothing() {
        QFETCH(QString, deltaJson);
        TestHome home;
        // QString compares null and empty as equal, so this accepts either.
        QCOMPARE(NoteExportService::exportHtml(deltaJson, QStringLiteral("#FFFFFF"), QStringLiteral("t")),
                 QString());
        QCOMPARE(NoteExportService::exportMarkdown(deltaJson), QString());
        QCOMPARE(TestSupport::run(
                     NoteExportService::shareHtml(deltaJson, QStringLiteral("#FFFFFF"), QStringLiteral("t"))),
                 std::nullopt);
        QCOMPARE(TestSupport::run(NoteExportService::shareMarkdown(deltaJson, QStringLiteral("t"))),
                 std::nullopt);
        QCOMPARE(TestSupport::run(
                     NoteExportService::exportPdf(deltaJson, QStringLiteral("#FFFFFF"), QStringLiteral("t"))),
                 std::nullopt);
        // All three file exports ran in this same home, so an empty folder shows that none of them
        // left even an empty file behind.
        QVERIFY(QDir(home.documents()).entryList(QDir::Files).isEmpty());
    }

    void aFileThatCannotBeWrittenIsReported() {
        TestHome home;
        QVERIFY(
            QDir(home.documents()).mkdir(QStringLiteral("locked.md"))); // a folder where the file would go
        // A failed write arrives as an exception, unlike an empty note, which gives nullopt. The
        // message must name the file. _saveToFile adds no time stamp, so the blocking folder can
        // be named in advance.
        bool threw = false;
        try {
            TestSupport::run(
                NoteExportService::_saveToFile("x", QStringLiteral("locked"), QStringLiteral("md")));
        } catch (const std::exception& e) {
            threw = QString::fromUtf8(e.what()).contains(QStringLiteral("locked.md"));
        }
        QVERIFY(threw);
    }

    // The exported page shows each item's box as a check box, and reading the page back gives
    // the same ticks.
    void anHtmlExportKeepsTheTicksThroughAnImport() {
        const QString page = NoteExportService::exportHtml(kChecklist, QStringLiteral("#FFFFFF"), QString());
        // "done" and "inner done" are ticked, "open" and "last" are not. The two searched strings
        // differ after "checkbox", so no item is counted twice.
        QCOMPARE(page.count(QStringLiteral("<input type=\"checkbox\" checked disabled>")), 2);
        QCOMPARE(page.count(QStringLiteral("<input type=\"checkbox\" disabled>")), 2);
        QVERIFY(page.contains(QStringLiteral("<ul class=\"checklist\">")));
        // The empty title adds no heading that would come back as text. The comparison is exact,
        // so the indent, the bullet and the closing paragraph must survive as well as the ticks.
        QCOMPARE(NoteImportService::importHtml(page), kChecklist);
    }

    void aPdfExportShowsTheTicks() {
        TestHome home;
        const std::optional<QString> path = TestSupport::run(
            NoteExportService::exportPdf(kChecklist, QStringLiteral("#FFFFFF"), QStringLiteral("Tasks")));
        QVERIFY(path);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        // The "-" makes pdftotext write to standard output, where runTool reads it.
        const QString text = runTool(QStringLiteral("pdftotext"), {*path, QStringLiteral("-")});
        // U+2611 is the ticked box and U+2610 the empty one; each must stand on the same line as
        // its item, one space before the text.
        for (const QString& line : {QStringLiteral("\u2611 done"), QStringLiteral("\u2610 open"),
                                    QStringLiteral("\u2611 inner done"), QStringLiteral("\u2610 last")})
            QVERIFY2(text.contains(line), qPrintable(text));
        // A bullet item keeps its bullet and no box.
        QVERIFY2(!text.contains(QStringLiteral("\u2610 point")) &&
                     !text.contains(QStringLiteral("\u2611 point")),
                 qPrintable(text));
    }

    void thePdfIsA4AndHoldsTheNote() {
        TestHome home;
        const std::optional<QString> path = TestSupport::run(
            NoteExportService::exportPdf(kNote, QStringLiteral("#FFF9E6"), QStringLiteral("Shopping list")));
        QVERIFY(path && path->endsWith(QStringLiteral(".pdf")));
        QFile file(*path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        // A4 is 210 mm wide, and 210 / 25.4 * 72 is about 595.3 points, hence the 595 in the
        // fallback. That path ends the test before the page count and the text are checked.
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
            // Without poppler's tools, the page box is read from the file itself.
            QVERIFY(bytes.contains("/MediaBox [0 0 595"));
            return;
        }
        const QString info = runTool(QStringLiteral("pdfinfo"), {*path});
        QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
        // The newline after the 1 keeps a count such as 10 from matching.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        const QString text = runTool(QStringLiteral("pdftotext"), {*path, QStringLiteral("-")});
        for (const char* expected : {"Shopping list", "Groceries", "milk & <bread>", "Keep it simple"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
        // No page number is printed under the text.
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("(^|\\n)\\s*1\\s*(\\n|$)"))),
                 qPrintable(text));
    }

    void importGivesTheDocumentOrNothing() {
        // The script element goes together with its content, so "x" does not end up in the
        // paragraph.
        QCOMPARE(NoteImportService::importHtml(QStringLiteral("<h1>T</h1><p>b<script>x</script></p>")),
                 QStringLiteral("[{\"insert\":\"T\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":1}},{"
                                "\"insert\":\"b\\n\"}]"));
        QCOMPARE(NoteImportService::importMarkdown(QStringLiteral("**b**\n")),
                 QStringLiteral("[{\"insert\":\"b\",\"attributes\":{\"bold\":true}},{\"insert\":\"\\n\"}]"));
        QCOMPARE(NoteImportService::importHtml(QString()), QString());
        QCOMPARE(NoteImportService::importHtml(QStringLiteral("<script>only()</script>")), QString());
        // The tags are nested 5000 deep and hold no text; the import has to return from that depth
        // with nothing.
        QCOMPARE(NoteImportService::importHtml(QStringLiteral("<div>").repeated(5000)), QString());
        // The letter "a" takes one byte in UTF-8, so this text is exactly one byte over the limit.
        QCOMPARE(
            NoteImportService::importMarkdown(QString(Markdown::kMaxMarkdownBytes + 1, QLatin1Char('a'))),
            QString());
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output is included at the end,
// after the class.
TOLVANE_TEST_MAIN(NoteExportServiceTest)
#include "tst_note_export_service.moc"
