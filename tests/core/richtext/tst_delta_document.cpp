/*
 * Loads Deltas into a QTextDocument, edits some of them through a QTextCursor and checks what can
 * be read back. The JSON text is the common measure: a test builds a Delta from JSON, loads it,
 * acts on the document and compares the JSON of the result with a literal or with the normalized
 * original. The slice test goes through snapshots, which can be taken in steps and must notice
 * when the document changes or dies between them. Where JSON cannot show what the user sees, the
 * tests look at Qt's character, block and list formats directly.
 */
#include "core/richtext/delta_document.h"
#include "support/test_main.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {
// JSON written with single quotes, which keeps the tables readable.
QString J(const char* json) {
    // Apostrophes are replaced without exception, so a literal that needs a real one has to spell
    // it as a JSON escape.
    return QString::fromUtf8(json).replace(QLatin1Char('\''), QLatin1Char('"'));
}

Delta delta(const char* json) {
    // The result is dereferenced without a check, so the literal must be JSON that fromJson
    // accepts.
    return *Delta::fromJson(J(json));
}

QTextCharFormat formatAt(QTextDocument& document, int position) {
    QTextCursor cursor(&document);
    // QTextCursor::charFormat describes the character before the cursor, so the format of
    // character 0 is read with the cursor at 1.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}
} // namespace

class DeltaDocumentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aDocumentReadsBackAsTheSameDelta_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("empty document") << J("[{'insert':'\\n'}]");
        QTest::newRow("every inline attribute")
            << J("[{'insert':'b','attributes':{'bold':true}},{'insert':'i','attributes':{'italic':true}},{'"
                 "insert':'u','attributes':{'underline':true}},"
                 "{'insert':'s','attributes':{'strike':true}},{'insert':'f','attributes':{'font':'JetBrains "
                 "Mono'}},{'insert':'z','attributes':{'size':17.5}},"
                 "{'insert':'c','attributes':{'color':'#3f51b5'}},{'insert':'g','attributes':{'background':'#"
                 "ffeb3b'}},"
                 "{'insert':'l','attributes':{'link':'https://"
                 "example.com'}},{'insert':'k','attributes':{'code':true}},{'insert':'\\n'}]");
        QTest::newRow("every block attribute")
            << J("[{'insert':'H'},{'insert':'\\n','attributes':{'header':1}},{'insert':'h3'},{'insert':'\\n',"
                 "'attributes':{'align':'center','header':3}},"
                 "{'insert':'code'},{'insert':'\\n','attributes':{'code-block':true}},{'insert':'q'},{'"
                 "insert':'\\n','attributes':{'blockquote':true}},"
                 "{'insert':'j'},{'insert':'\\n','attributes':{'align':'justify'}},{'insert':'مرحبا "
                 "بالعالم'},{'insert':'\\n','attributes':{'align':'right','direction':'rtl'}},"
                 "{'insert':'in'},{'insert':'\\n','attributes':{'indent':2}}]");
        // The indents run 0, 1, 2 and back to 0, so the reader has to come out of two levels at
        // once. The plain empty line before the last bullet must stay outside the lists around it.
        QTest::newRow("nested lists and checklists")
            << J("[{'insert':'1'},{'insert':'\\n','attributes':{'list':'ordered'}},{'insert':'1.1'},{'insert'"
                 ":'\\n','attributes':{'indent':1,'list':'ordered'}},"
                 "{'insert':'deep'},{'insert':'\\n','attributes':{'indent':2,'list':'bullet'}},{'insert':'2'}"
                 ",{'insert':'\\n','attributes':{'list':'ordered'}},"
                 "{'insert':'b'},{'insert':'\\n','attributes':{'list':'bullet'}},{'insert':'todo'},{'insert':"
                 "'\\n','attributes':{'list':'unchecked'}},"
                 "{'insert':'done'},{'insert':'\\n','attributes':{'list':'checked'}},{'insert':'\\n'},{'"
                 "insert':'x'},{'insert':'\\n','attributes':{'list':'bullet'}}]");
        // Values of an unexpected type ('bold' as a string, 'size' as a word) and a heading level
        // of 9 have to come back as they were written, although they ask for no look the editor
        // knows.
        QTest::newRow("embeds and attributes the editor does not set")
            << J("[{'insert':{'image':'data:image/"
                 "png;base64,iVBORw0KGgo='},'attributes':{'width':'120'}},{'insert':{'formula':'e=mc^2'}},"
                 "{'insert':{'mention':{'id':7}}},{'insert':'x','attributes':{'bold':'yes','script':'super','"
                 "size':'large'}},"
                 "{'insert':'\\n','attributes':{'custom-block':{'a':[1,2]},'header':9}}]");
        // Qt marks an inline object in the text with U+FFFC. A plain character with that code has
        // no embed behind it and must be read as text.
        QTest::newRow("text with the object character but no embed") << J("[{'insert':'a\\ufffcb\\n'}]");
    }
    void aDocumentReadsBackAsTheSameDelta() {
        QFETCH(QString, json);
        const Delta original = *Delta::fromJson(json);
        QTextDocument document;
        DeltaDocument::load(original, &document);
        // The original is normalized first, so a row need not be split into operations the way the
        // reader splits them.
        QCOMPARE(DeltaDocument::read(&document).toJson(), original.normalized().toJson());
    }

    // A long document read a slice at a time gives what one reading gives; a change between the
    // slices, or the document's end, makes the taking stale instead of mixing two texts.
    void aDocumentTakenInSlicesReadsTheSame() {
        Delta written;
        for (int i = 0; i < 300; ++i) {
            written.insert(QStringLiteral("Line %1 ").arg(i));
            written.insert(QStringLiteral("bold"), QJsonObject{{QStringLiteral("bold"), true}});
            written.insert(QStringLiteral("\n"),
                           i % 3 ? QJsonObject{{QStringLiteral("list"), QStringLiteral("bullet")}}
                                 : QJsonObject{{QStringLiteral("header"), 2}});
        }
        QTextDocument document;
        DeltaDocument::load(written, &document);
        // The one-go reading is the reference for the slices. It is itself checked against the
        // source, so that the two cannot agree on a wrong text.
        const QString once = DeltaDocument::fromSnapshot(DeltaDocument::snapshot(&document)).toJson();
        QCOMPARE(once, written.normalized().toJson());
        {
            DeltaDocument::SnapshotTaker taker(&document);
            // Counting starts at 1 for the final call, the one that returns true. More than 2
            // therefore means that step(0) stopped early at least twice, which proves the work
            // really was split. The loop also relies on step(0) making progress, or it would not
            // end.
            int slices = 1;
            while (!taker.step(0))
                ++slices;
            QVERIFY(slices > 2);
            QVERIFY(taker.isDone());
            QCOMPARE(DeltaDocument::fromSnapshot(taker.take()).toJson(), once);
        }
        {
            DeltaDocument::SnapshotTaker taker(&document);
            QVERIFY(!taker.step(0));
            // The edit alone makes the taker stale, before another step runs. After that step must
            // keep returning false and the taker must not count as done.
            QTextCursor(&document).insertText(QStringLiteral("typed "));
            QVERIFY(taker.isStale());
            QVERIFY(!taker.step(-1));
            QVERIFY(!taker.isDone());
        }
        {
            // This change touches a format and leaves the text and its length alone, so staleness
            // cannot be judged by the characters.
            DeltaDocument::SnapshotTaker formatted(&document);
            QVERIFY(!formatted.step(0));
            QTextCursor cursor(&document);
            cursor.movePosition(QTextCursor::End);
            // Moving back with the anchor kept selects the one character at the document's end.
            cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            DeltaDocument::applyInlineAttribute(cursor, QStringLiteral("italic"), true);
            QVERIFY(formatted.isStale());
        }
        // The document has no parent because the test deletes it itself while the taker still
        // refers to it. The taker must then answer isStale and step without reaching for the dead
        // document.
        auto* passing = new QTextDocument;
        DeltaDocument::load(written, passing);
        DeltaDocument::SnapshotTaker gone(passing);
        QVERIFY(!gone.step(0));
        delete passing;
        QVERIFY(gone.isStale());
        QVERIFY(!gone.step(-1));
    }

    void theLookFollowsTheAttributes() {
        QTextDocument document;
        // This gives five blocks, which the checks below address by number: 0 is centred, 1 is
        // right to left, 2 and 3 are ordered items and 4 is a checked item.
        DeltaDocument::load(delta("[{'insert':'bold','attributes':{'bold':true,'color':'#ff0000','size':24.0}"
                                  "},{'insert':'\\n','attributes':{'align':'center'}},"
                                  "{'insert':'rtl'},{'insert':'\\n','attributes':{'direction':'rtl'}},"
                                  "{'insert':'a'},{'insert':'\\n','attributes':{'list':'ordered'}},{'insert':"
                                  "'b'},{'insert':'\\n','attributes':{'list':'ordered'}},"
                                  "{'insert':'t'},{'insert':'\\n','attributes':{'list':'checked'}}]"),
                            &document);
        const QTextCharFormat bold = formatAt(document, 0);
        QCOMPARE(bold.fontWeight(), int(QFont::Bold));
        QCOMPARE(bold.foreground().color(), QColor(255, 0, 0));
        // Sizes in a Delta are pixels at 96 to the inch and Qt's are points at 72, so 24 becomes
        // 24 * 72 / 96 = 18.
        QCOMPARE(bold.fontPointSize(), 18.0);
        QCOMPARE(document.findBlockByNumber(0).blockFormat().alignment(), Qt::AlignHCenter);
        QCOMPARE(document.findBlockByNumber(1).blockFormat().layoutDirection(), Qt::RightToLeft);
        QTextList* list = document.findBlockByNumber(2).textList();
        QVERIFY(list);
        QCOMPARE(list->format().style(), QTextListFormat::ListDecimal);
        // Neighbouring items must share one QTextList object, as Qt numbers items per list; with
        // two lists both would show 1.
        QCOMPARE(document.findBlockByNumber(3).textList(), list);
        QCOMPARE(document.findBlockByNumber(4).blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
    }

    void qtsOwnStylingNeverReachesTheStoredNote() {
        QTextDocument document;
        const Delta original = delta(
            "[{'insert':'plain "
            "'},{'insert':'bold','attributes':{'bold':true}},{'insert':'\\n','attributes':{'header':2}}]");
        DeltaDocument::load(original, &document);
        QTextCursor cursor(&document);
        cursor.select(QTextCursor::Document);
        // These formats are merged straight into the document instead of through
        // applyInlineAttribute. The read below must ignore weight, italics, colour and alignment
        // set this way, so it cannot derive attributes from the visible format.
        QTextCharFormat qtOnly;
        qtOnly.setFontWeight(QFont::Black);
        qtOnly.setFontItalic(true);
        qtOnly.setForeground(Qt::green);
        cursor.mergeCharFormat(qtOnly);
        QTextBlockFormat blockOnly;
        blockOnly.setAlignment(Qt::AlignRight);
        cursor.mergeBlockFormat(blockOnly);
        QCOMPARE(DeltaDocument::read(&document).toJson(), original.toJson());
        // Typed text takes no formatting that was not asked for either.
        cursor.movePosition(QTextCursor::End);
        // The explicit empty format stops the new character from inheriting the bold of its
        // neighbour. The heading stays because it belongs to the block.
        cursor.insertText(QStringLiteral("!"), QTextCharFormat());
        QCOMPARE(DeltaDocument::read(&document).toJson(),
                 J("[{'insert':'plain "
                   "'},{'insert':'bold','attributes':{'bold':true}},{'insert':'!'},{'insert':'\\n','"
                   "attributes':{'header':2}}]"));
    }

    void formattingASelectionKeepsOtherAttributes() {
        QTextDocument document;
        DeltaDocument::load(delta("[{'insert':'abc','attributes':{'italic':true}},{'insert':'def\\n'}]"),
                            &document);
        QTextCursor cursor(&document);
        cursor.setPosition(1);
        // Characters 1 to 4 are "bcde", which crosses the edge between the italic and the plain
        // run. One call must therefore split the text into four runs and add bold beside italic
        // where both apply.
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        DeltaDocument::applyInlineAttribute(cursor, QStringLiteral("bold"), true);
        QCOMPARE(DeltaDocument::read(&document).toJson(),
                 J("[{'insert':'a','attributes':{'italic':true}},{'insert':'bc','attributes':{'bold':true,'"
                   "italic':true}},"
                   "{'insert':'de','attributes':{'bold':true}},{'insert':'f\\n'}]"));
        QCOMPARE(formatAt(document, 4).fontWeight(), int(QFont::Bold));
        cursor.setPosition(0);
        cursor.setPosition(6, QTextCursor::KeepAnchor);
        // A null value removes the attribute. The selection also covers "a" and "f", which were
        // never bold, and the split runs must join again into the two original ones.
        DeltaDocument::applyInlineAttribute(cursor, QStringLiteral("bold"), QJsonValue::Null);
        QCOMPARE(DeltaDocument::read(&document).toJson(),
                 J("[{'insert':'abc','attributes':{'italic':true}},{'insert':'def\\n'}]"));
        QCOMPARE(formatAt(document, 4).fontWeight(), int(QFont::Normal));
    }

    void blockAttributesMoveBlocksIntoAndOutOfLists() {
        QTextDocument document;
        DeltaDocument::load(delta("[{'insert':'one\\ntwo\\nthree\\n'}]"), &document);
        QTextCursor cursor(&document);
        cursor.setPosition(0);
        // "one" takes positions 0 to 2 and "two" starts at 4, so the selection ends inside the
        // second block. A block attribute applies to the whole block even when it is partly
        // selected.
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        DeltaDocument::applyBlockAttribute(cursor, QStringLiteral("list"), QStringLiteral("bullet"));
        QVERIFY(document.findBlockByNumber(0).textList());
        QCOMPARE(document.findBlockByNumber(1).textList(), document.findBlockByNumber(0).textList());
        QVERIFY(!document.findBlockByNumber(2).textList());
        // Without KeepAnchor the selection collapses, so the next two calls reach the first block
        // alone and "two" stays in its list.
        cursor.setPosition(0);
        DeltaDocument::applyBlockAttribute(cursor, QStringLiteral("list"), QJsonValue::Null);
        DeltaDocument::applyBlockAttribute(cursor, QStringLiteral("header"), 1);
        QVERIFY(!document.findBlockByNumber(0).textList());
        QCOMPARE(DeltaDocument::read(&document).toJson(),
                 J("[{'insert':'one'},{'insert':'\\n','attributes':{'header':1}},{'insert':'two'},{'insert':'"
                   "\\n','attributes':{'list':'bullet'}},{'insert':'three\\n'}]"));
        QCOMPARE(formatAt(document, 0).fontWeight(), int(QFont::Bold));
    }
};

TOLVANE_TEST_MAIN(DeltaDocumentTest)
#include "tst_delta_document.moc"
