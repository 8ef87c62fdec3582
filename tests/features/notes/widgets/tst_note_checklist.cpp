/*
 * Clicks the boxes drawn before checklist lines in a note editor on screen and checks that each
 * click flips one item and nothing else. A note is written as a list of lines, turned into a delta
 * and loaded into the editor by one of two routes, while a copy of the list serves as the expected
 * state. After a click the same line is flipped in that copy, and the two are compared as stored
 * JSON and as shown boxes. An index in the list doubles as the block number in the document, so a
 * line's text must hold no newline.
 */
#include "checklist_clicks.h"
#include "core/richtext/delta.h"
#include "core/richtext/delta_document.h"
#include "core/richtext/delta_lines.h"
#include "features/notes/widgets/quill_paper.h"
#include "support/test_main.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {
// The indent is written only above zero, so a top-level item carries the list attribute alone:
// list("checked") gives one attribute, list("checked", 1) gives two.
QJsonObject list(const char* kind, int indent = 0) {
    QJsonObject attributes{{QStringLiteral("list"), QString::fromLatin1(kind)}};
    if (indent > 0)
        attributes.insert(QStringLiteral("indent"), indent);
    return attributes;
}
QJsonObject header(int level) {
    return {{QStringLiteral("header"), level}};
}

// One stored line: its text and the attributes of its line end.
struct Line {
    QString text;
    QJsonObject attributes;
};
} // namespace

// Lets the list travel through QTest::addColumn and QFETCH. The macro specialises a Qt template
// and has to stand at global scope, which is why the unnamed namespace is closed before it and
// opened again after it.
Q_DECLARE_METATYPE(QList<Line>)

namespace {

// Text and line end go in as two inserts because a line's attributes belong to its newline. The
// tests compare JSON text, so the delta is normalized before it is handed out.
Delta deltaOf(const QList<Line>& lines) {
    Delta delta;
    for (const Line& line : lines) {
        delta.insert(line.text);
        delta.insert(QStringLiteral("\n"), line.attributes);
    }
    return delta.normalized();
}

// Bullets and numbers share the "list" key with checklist items, so the value decides. A line
// without the key reads as an empty string and does not count.
bool isChecklist(const QJsonObject& attributes) {
    const QString kind = attributes.value(QStringLiteral("list")).toString();
    return kind == QLatin1String("checked") || kind == QLatin1String("unchecked");
}

// An editor on screen holding a stored note, loaded the way a note opens: straight into the
// editor's document, or built on its own document that the editor then takes over.
struct Editor {
    Editor(const Delta& delta, bool reopened) {
        if (reopened) {
            // The editor becomes the document's parent, so the document is freed along with it.
            auto* document = new QTextDocument(&editor);
            // Taken from the editor's first document before that one is replaced, so that both
            // routes start from the same default font.
            document->setDefaultFont(editor.document()->defaultFont());
            DeltaDocument::loadLines(deltaLines(delta), document);
            editor.setDocument(document);
        } else {
            DeltaDocument::load(delta, editor.document());
        }
        editor.setTextCursor(QTextCursor(editor.document()));
        editor.resize(600, 700);
        editor.show();
        QTRY_VERIFY(editor.isLaidOut());
    }

    bool clickBox(int blockNumber) { return clickChecklistBox(&editor, blockNumber); }

    // The box each line shows, by the line's number; lines without one are left out.
    QMap<int, bool> shownTicks() const {
        QMap<int, bool> ticks;
        for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
            const auto marker = block.blockFormat().marker();
            if (marker != QTextBlockFormat::MarkerType::NoMarker)
                ticks.insert(block.blockNumber(), marker == QTextBlockFormat::MarkerType::Checked);
        }
        return ticks;
    }

    NoteTextEdit editor;
};

// Builds from the expected lines the same kind of map that shownTicks() builds from the blocks, so
// the two compare directly. Lines that are unchecked, plain and checked give {0: false, 2: true}.
QMap<int, bool> ticksOf(const QList<Line>& lines) {
    QMap<int, bool> ticks;
    for (int i = 0; i < lines.size(); ++i) {
        if (isChecklist(lines.at(i).attributes))
            ticks.insert(i, lines.at(i).attributes.value(QStringLiteral("list")).toString() ==
                                QLatin1String("checked"));
    }
    return ticks;
}
} // namespace

class NoteChecklistTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tickingABoxChangesThatItemAlone_data() {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<bool>("reopened");
        const QList<QPair<const char*, QList<Line>>> notes{
            {"three open items",
             {{QStringLiteral("Alpha"), list("unchecked")},
              {QStringLiteral("Bravo"), list("unchecked")},
              {QStringLiteral("Charlie"), list("unchecked")}}},
            {"heading, paragraph, mixed ticks",
             {{QStringLiteral("Plan"), header(1)},
              {QStringLiteral("Intro line"), {}},
              {QStringLiteral("Alpha"), list("unchecked")},
              {QStringLiteral("Bravo"), list("checked")},
              {QStringLiteral("Charlie"), list("unchecked")}}},
            {"checklist first, heading between",
             {{QStringLiteral("First"), list("checked")},
              {QStringLiteral("Second"), list("unchecked")},
              {QStringLiteral("Later"), header(2)},
              {QStringLiteral("Third"), list("unchecked")},
              {QStringLiteral("tail"), {}}}},
            {"bullets and numbers around items",
             {{QStringLiteral("Title"), header(1)},
              {QStringLiteral("point"), list("bullet")},
              {QStringLiteral("Alpha"), list("unchecked")},
              {QStringLiteral("one"), list("ordered")},
              {QStringLiteral("Bravo"), list("checked")},
              {QStringLiteral("Charlie"), list("unchecked")},
              {QStringLiteral("two"), list("ordered")},
              {QStringLiteral("Delta"), list("unchecked")}}},
            {"nested items",
             {{QStringLiteral("Alpha"), list("unchecked")},
              {QStringLiteral("Alpha one"), list("unchecked", 1)},
              {QStringLiteral("Alpha two"), list("checked", 1)},
              {QStringLiteral("Bravo"), list("unchecked")},
              {QStringLiteral("note"), {}}}},
        };
        for (const auto& [name, lines] : notes) {
            QTest::newRow(qPrintable(QStringLiteral("%1, opened").arg(QString::fromLatin1(name))))
                << lines << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, reopened").arg(QString::fromLatin1(name))))
                << lines << true;
        }
    }

    // Each box is clicked in turn, from the first to the last and then from the last to the
    // first; after every click the stored document differs from the one before in that item's
    // state alone, and the screen shows what is stored.
    void tickingABoxChangesThatItemAlone() {
        QFETCH(QList<Line>, lines);
        QFETCH(bool, reopened);
        Editor e(deltaOf(lines), reopened);
        QList<int> order;
        for (int i = 0; i < lines.size(); ++i) {
            if (isChecklist(lines.at(i).attributes))
                order.append(i);
        }
        QList<int> back = order;
        std::reverse(back.begin(), back.end());
        order += back;
        QList<Line> expected = lines;
        for (const int item : order) {
            QVERIFY2(e.clickBox(item), qPrintable(QStringLiteral("no box on line %1").arg(item)));
            // Non-const access detaches the copy from the fetched list, which therefore keeps the
            // original states for the comparison after the loop.
            QJsonObject& attributes = expected[item].attributes;
            const bool wasChecked =
                attributes.value(QStringLiteral("list")).toString() == QLatin1String("checked");
            attributes.insert(QStringLiteral("list"),
                              wasChecked ? QStringLiteral("unchecked") : QStringLiteral("checked"));
            // The whole document is compared, so a change to a neighbouring line, its text or its
            // indent fails here too. The markers are checked apart from it, because the stored
            // state and the drawn box could disagree.
            QCOMPARE(DeltaDocument::read(e.editor.document()).toJson(), deltaOf(expected).toJson());
            QCOMPARE(e.shownTicks(), ticksOf(expected));
        }
        // Each box has been clicked twice by now, once per pass, so the note must equal the one
        // that was loaded.
        QCOMPARE(DeltaDocument::read(e.editor.document()).toJson(), deltaOf(lines).toJson());
    }
};

TOLVANE_TEST_MAIN(NoteChecklistTest)
#include "tst_note_checklist.moc"
