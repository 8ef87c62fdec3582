#pragma once

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

// Clicks the box drawn before a line of the editor as the user would: the pointer moves over
// the box, then the left button goes down and up. False when the line shows no box.
inline bool clickChecklistBox(QTextEdit* editor, int blockNumber) {
    QAbstractTextDocumentLayout* layout = editor->document()->documentLayout();
    const QTextBlock block = editor->document()->findBlockByNumber(blockNumber);
    // Asking for the line's place lays it out when the editor has not yet.
    const QRectF bounds = block.isValid() ? layout->blockBoundingRect(block) : QRectF();
    if (!block.isValid() || !block.layout() || block.layout()->lineCount() == 0)
        return false;
    const QTextLine line = block.layout()->lineAt(0);
    const qreal y = bounds.top() + line.y() + line.height() / 2;
    const QPoint scroll(editor->horizontalScrollBar()->value(), editor->verticalScrollBar()->value());
    for (int x = 0; x < editor->viewport()->width(); ++x) {
        if (layout->blockWithMarkerAt(QPointF(x, y)) == block) {
            const QPoint at = QPoint(x, int(y)) - scroll;
            QTest::mouseMove(editor->viewport(), at);
            QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, at);
            return true;
        }
    }
    return false;
}
