#pragma once

#include "core/richtext/delta.h"
#include "core/richtext/delta_lines.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTextBlock>
#include <QTextFormat>

class QTextCursor;
class QTextDocument;

// The bridge between a stored document and the QTextDocument the note editor works on. Every
// Delta attribute is kept as a custom property of the character or block format it belongs to;
// fonts, colours, list styles, alignment and direction are derived from those properties for
// display. Reading a document back looks at the custom properties only, so styling that Qt adds
// by itself (pasted formats, default fonts, heading sizes) never reaches the stored note, and
// attributes and embeds the editor does not know pass through untouched.
namespace DeltaDocument {

// Replaces the document's content with the Delta.
void load(const Delta& delta, QTextDocument* document);
// The same from the lines of a normalised Delta, which can be cut away from the UI thread.
void loadLines(const QList<DeltaLine>& lines, QTextDocument* document);
// The document as a normalised Delta (one "\n" per block, carrying the block's attributes).
Delta read(const QTextDocument* document);

// What `read` takes from the document, in a form that holds no part of it: the text, and where
// each run of one format lies with the attributes it carries. Taking it is quick; making the
// Delta from it (`fromSnapshot`) can then run on any thread.
struct Snapshot {
    struct Piece {
        int position;
        // -1 for the end of a line.
        int length;
        int attributes;
        int embed;
    };
    QString text;
    QList<Piece> pieces;
    QList<QJsonObject> attributes;
    QList<QJsonObject> embeds;
};
Snapshot snapshot(const QTextDocument* document);
Delta fromSnapshot(const Snapshot& snapshot);

// The same taken a slice at a time, so that the event loop runs between the slices of a long
// document. Any change of the document meanwhile (or its end) makes the taking stale: it stops,
// and a new taker starts over.
class SnapshotTaker final {
public:
    explicit SnapshotTaker(const QTextDocument* document);
    SnapshotTaker(const SnapshotTaker&) = delete;
    SnapshotTaker& operator=(const SnapshotTaker&) = delete;

    // Reads on for about `budgetMs` (all of it when negative); true once the whole document is
    // read. Nothing is read once the taking is stale.
    bool step(int budgetMs);
    bool isStale() const { return _stale; }
    bool isDone() const { return _done && !_stale; }
    Snapshot take();

private:
    // What a character format stands for: an index into the attribute list, and for an embedded
    // object the index of the embed.
    struct Inline {
        int attributes;
        int embed;
    };
    const QTextDocument* _document;
    // The context of the document's signals: they stop reaching the taker when it goes.
    QObject _watch;
    bool _stale = false;
    bool _done = false;
    QTextBlock _block;
    int _position = 0;
    Snapshot _out;
    QHash<int, Inline> _inlineCache;
    QHash<int, int> _blockCache;
    QList<QPair<QTextBlockFormat, int>> _blockLooks;
};

// The canonical attributes held by a format.
QJsonObject inlineAttributes(const QTextCharFormat& format);
QJsonObject blockAttributes(const QTextBlockFormat& format);
// A character format for a run with these attributes: the custom properties plus the look.
QTextCharFormat charFormat(const QJsonObject& inlineAttributes);
// The same inside a line with these block attributes: headings and code blocks give runs that
// do not set their own font the line's look.
QTextCharFormat charFormat(const QJsonObject& inlineAttributes, const QJsonObject& lineAttributes);

// Sets (or, with a null value, removes) an inline attribute on every character of the cursor's
// selection, keeping each run's other attributes.
void applyInlineAttribute(QTextCursor& cursor, const QString& key, const QJsonValue& value);
// Sets (or removes) a block attribute on every block the cursor touches; list changes move the
// blocks into or out of lists. The runs of each block, and what is typed into it next (an empty
// line included), take the line's look.
void applyBlockAttribute(QTextCursor& cursor, const QString& key, const QJsonValue& value);

} // namespace DeltaDocument
