#include "core/richtext/delta.h"
#include "core/richtext/delta_document.h"
#include "features/notes/widgets/quill_paper.h"
#include "support/test_main.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>

namespace {
const QString arabic = QStringLiteral("\u0645\u0631\u062d\u0628\u0627");
const QString hebrew = QStringLiteral("\u05e9\u05dc\u05d5\u05dd");

Qt::LayoutDirection documentDirection(const QTextDocument* document) {
    return document->defaultTextOption().textDirection();
}

// The direction of every line, as the text engine lays it out.
QList<Qt::LayoutDirection> lineDirections(const QTextDocument* document) {
    QList<Qt::LayoutDirection> out;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        out << block.textDirection();
    return out;
}

QTextDocument* noteDocument(const QString& text, QObject* parent, Qt::LayoutDirection direction) {
    auto* document = new QTextDocument(parent);
    QTextOption option = document->defaultTextOption();
    option.setTextDirection(direction);
    document->setDefaultTextOption(option);
    Delta delta;
    delta.insert(text + QLatin1Char('\n'));
    DeltaDocument::load(delta, document);
    return document;
}
} // namespace

class NoteTextEditTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every line keeps the direction its first strong letter gives it, whether the note held a
    // right-to-left letter from the start or one is typed into it later.
    void linesKeepTheDirectionOfTheirLetters() {
        NoteTextEdit editor;
        editor.setDocument(noteDocument(QStringLiteral("one\ntwo\n... 3"), &editor, Qt::LayoutDirectionAuto));
        QCOMPARE(documentDirection(editor.document()), Qt::LeftToRight);
        QTextCursor cursor(editor.document()->findBlockByNumber(1));
        cursor.insertText(arabic + QLatin1Char(' '));
        QCOMPARE(documentDirection(editor.document()), Qt::LayoutDirectionAuto);
        QCOMPARE(lineDirections(editor.document()),
                 (QList<Qt::LayoutDirection>{Qt::LeftToRight, Qt::RightToLeft, Qt::LeftToRight}));

        // A note read anew is built with the settings of the document the editor shows.
        const QString mixed = QStringLiteral("one\n") + hebrew + QStringLiteral(" two");
        editor.setDocument(
            noteDocument(QStringLiteral("plain"), &editor, documentDirection(editor.document())));
        QCOMPARE(documentDirection(editor.document()), Qt::LeftToRight);
        editor.setDocument(noteDocument(mixed, &editor, documentDirection(editor.document())));
        QCOMPARE(documentDirection(editor.document()), Qt::LayoutDirectionAuto);
        QCOMPARE(lineDirections(editor.document()),
                 (QList<Qt::LayoutDirection>{Qt::LeftToRight, Qt::RightToLeft}));

        // A note pasted or loaded into the document the editor shows.
        editor.setDocument(noteDocument(QStringLiteral("plain"), &editor, Qt::LayoutDirectionAuto));
        Delta delta;
        delta.insert(hebrew + QStringLiteral("\nx\n"));
        DeltaDocument::load(delta, editor.document());
        QCOMPARE(lineDirections(editor.document()),
                 (QList<Qt::LayoutDirection>{Qt::RightToLeft, Qt::LeftToRight}));
    }

    // A direction the document was given on purpose stays.
    void aFixedDirectionStays() {
        NoteTextEdit editor;
        editor.setDocument(noteDocument(QStringLiteral("one"), &editor, Qt::RightToLeft));
        QCOMPARE(documentDirection(editor.document()), Qt::RightToLeft);
        QTextCursor(editor.document()).insertText(arabic);
        QCOMPARE(documentDirection(editor.document()), Qt::RightToLeft);
    }

    // Typing while the lines below are still being laid out lays them out first.
    void typingLaysOutTheRestFirst() {
        NoteTextEdit editor;
        editor.resize(400, 300);
        QString text;
        for (int i = 0; i < 3000; ++i)
            text += QStringLiteral("Line %1 of a long note that wraps in a narrow editor.\n").arg(i);
        editor.setDocument(noteDocument(text, &editor, Qt::LayoutDirectionAuto));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QVERIFY(!editor.isLaidOut());
        QTest::keyClick(editor.viewport(), Qt::Key_A);
        QVERIFY(editor.isLaidOut());
        QCOMPARE(editor.document()->firstBlock().text().left(2), QStringLiteral("aL"));
    }
};

TOLVANE_TEST_MAIN(NoteTextEditTest)
#include "tst_note_text_edit.moc"
