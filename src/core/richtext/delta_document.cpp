/*
 * Builds a QTextDocument from Delta lines, edits attributes in it and reads it back as a Delta.
 * Attributes are kept raw under custom properties, next to visible formatting derived from the
 * values that pass the checks. Reading looks at the custom properties alone, so the look that
 * headings, code blocks or links add does not turn into stored attributes. Loading places blocks
 * through a format cache and a list tracker; reading first gathers a snapshot, in steps if wanted,
 * and makes the Delta from that. Code that changes formats here must keep the raw and the visible
 * side in step.
 */
#include "core/richtext/delta_document.h"

#include "core/richtext/delta_attributes.h"
#include "core/richtext/delta_lines.h"

#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QJsonDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>

namespace A = DeltaAttributes;

namespace DeltaDocument {
namespace {

// Custom property ids: one per attribute the editor sets, one for everything else (as JSON
// text), and one on embedded objects for the embed itself.
constexpr int kBase = QTextFormat::UserProperty + 0x4400;
// Pairs each inline attribute with the property id that holds its raw value. Storing and loading
// share this table, so both sides agree on the ids. A key left out of it still survives, inside
// the JSON text under kOtherInline. Ids must be distinct, or one attribute would overwrite
// another.
const QList<QPair<QString, int>>& inlineKeys() {
    static const QList<QPair<QString, int>> keys{
        {QLatin1String(A::kBold), kBase + 1},       {QLatin1String(A::kItalic), kBase + 2},
        {QLatin1String(A::kUnderline), kBase + 3},  {QLatin1String(A::kStrike), kBase + 4},
        {QLatin1String(A::kCode), kBase + 5},       {QLatin1String(A::kFont), kBase + 6},
        {QLatin1String(A::kSize), kBase + 7},       {QLatin1String(A::kColor), kBase + 8},
        {QLatin1String(A::kBackground), kBase + 9}, {QLatin1String(A::kLink), kBase + 10}};
    return keys;
}
const QList<QPair<QString, int>>& blockKeys() {
    static const QList<QPair<QString, int>> keys{
        {QLatin1String(A::kHeader), kBase + 21},     {QLatin1String(A::kCodeBlock), kBase + 22},
        {QLatin1String(A::kBlockquote), kBase + 23}, {QLatin1String(A::kList), kBase + 24},
        {QLatin1String(A::kAlign), kBase + 25},      {QLatin1String(A::kDirection), kBase + 26},
        {QLatin1String(A::kIndent), kBase + 27}};
    return keys;
}
constexpr int kOtherInline = kBase + 40;
constexpr int kOtherBlock = kBase + 41;
constexpr int kEmbed = kBase + 42;

QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
QJsonObject objectOf(const QVariant& json) {
    return QJsonDocument::fromJson(json.toString().toUtf8()).object();
}

// Gives -1 for a key outside the table, which sends the attribute to the JSON catch-all.
int propertyOf(const QList<QPair<QString, int>>& keys, const QString& key) {
    for (const auto& [name, id] : keys) {
        if (name == key)
            return id;
    }
    return -1;
}

// Writes the raw values, checked or not, so that a value this code cannot display still comes back
// on reading. For example, "bold": true lands under its own id, while an unlisted "foo": 1 is
// gathered into the JSON text {"foo":1} under otherProperty.
void storeAttributes(QTextFormat& format, const QJsonObject& attributes,
                     const QList<QPair<QString, int>>& keys, int otherProperty) {
    QJsonObject other;
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        const int id = propertyOf(keys, it.key());
        if (id >= 0)
            format.setProperty(id, it.value().toVariant());
        else
            other.insert(it.key(), it.value());
    }
    if (!other.isEmpty())
        format.setProperty(otherProperty, compact(other));
}

// The reverse of storeAttributes. The catch-all is read first because it replaces the whole
// object; the listed keys are then added to it.
QJsonObject loadAttributes(const QTextFormat& format, const QList<QPair<QString, int>>& keys,
                           int otherProperty) {
    QJsonObject attributes;
    if (format.hasProperty(otherProperty))
        attributes = objectOf(format.property(otherProperty));
    for (const auto& [name, id] : keys) {
        if (format.hasProperty(id))
            attributes.insert(name, QJsonValue::fromVariant(format.property(id)));
    }
    return attributes;
}

// Display sizes of heading levels, in pixels, for runs without a size of their own.
double headingSize(int level) {
    // Index 0 is only a filler, so that a level can be used as the index directly; the clamp keeps
    // other levels inside the table.
    static const double sizes[] = {0, 28, 22, 18, 16, 14, 13};
    return sizes[std::clamp(level, 1, 6)];
}

// Stores the raw line attributes and then derives the look from them. List membership is not set
// here, since it needs a cursor in the document; ListTracker and applyBlockAttribute do that
// afterwards.
QTextBlockFormat blockFormat(const QJsonObject& attributes) {
    QTextBlockFormat format;
    storeAttributes(format, attributes, blockKeys(), kOtherBlock);
    if (const auto level = A::headerLevel(attributes.value(QLatin1String(A::kHeader))))
        format.setHeadingLevel(*level);
    if (A::isOn(attributes.value(QLatin1String(A::kCodeBlock)))) {
        format.setNonBreakableLines(true);
        // A see-through grey: it shades light and dark papers alike and keeps the text readable.
        format.setBackground(QColor(0x80, 0x80, 0x80, 0x33));
    }
    // Comes after the code block step, so a line with both attributes keeps unbreakable lines but
    // gets the lighter quote shade.
    if (A::isOn(attributes.value(QLatin1String(A::kBlockquote)))) {
        format.setLeftMargin(16);
        format.setBackground(QColor(0x80, 0x80, 0x80, 0x1a));
    }
    const QString align = attributes.value(QLatin1String(A::kAlign)).toString();
    // AlignAbsolute keeps left and right as written in a right-to-left paragraph, where Qt would
    // otherwise mirror them.
    if (align == QLatin1String("center"))
        format.setAlignment(Qt::AlignHCenter);
    else if (align == QLatin1String("right"))
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    else if (align == QLatin1String("justify"))
        format.setAlignment(Qt::AlignJustify);
    else if (align == QLatin1String("left"))
        format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    const QString direction = attributes.value(QLatin1String(A::kDirection)).toString();
    if (direction == QLatin1String("rtl"))
        format.setLayoutDirection(Qt::RightToLeft);
    else if (direction == QLatin1String("ltr"))
        format.setLayoutDirection(Qt::LeftToRight);
    // The block's own indent is set only for lines without a list value. A list line gets its
    // depth from its list format, and setting both would indent it twice.
    const QString list = attributes.value(QLatin1String(A::kList)).toString();
    if (list == QLatin1String("checked"))
        format.setMarker(QTextBlockFormat::MarkerType::Checked);
    else if (list == QLatin1String("unchecked"))
        format.setMarker(QTextBlockFormat::MarkerType::Unchecked);
    else if (list.isEmpty())
        format.setIndent(A::indentLevel(attributes.value(QLatin1String(A::kIndent))));
    return format;
}

bool isList(const QJsonObject& blockAttributes) {
    return lineKind(blockAttributes) == LineKind::List;
}

// Bullets cycle through three shapes by depth, and the list indent is one more than the attribute
// so that the top level is set in too. Indent 0 gives a disc at list indent 1, indent 2 a square
// at 3, and indent 3 a disc again at 4.
QTextListFormat listFormat(const QJsonObject& blockAttributes) {
    QTextListFormat format;
    const bool ordered =
        blockAttributes.value(QLatin1String(A::kList)).toString() == QLatin1String("ordered");
    const int indent = A::indentLevel(blockAttributes.value(QLatin1String(A::kIndent)));
    static const QTextListFormat::Style bullets[] = {QTextListFormat::ListDisc, QTextListFormat::ListCircle,
                                                     QTextListFormat::ListSquare};
    format.setStyle(ordered ? QTextListFormat::ListDecimal : bullets[indent % 3]);
    format.setIndent(indent + 1);
    return format;
}

// Keeps the blocks of consecutive list lines in shared QTextLists: one per depth, started anew
// when the kind (numbered or not) changes or a line outside a list comes between.
class ListTracker {
public:
    // Call it once per line, in document order, after the block's format is set. Which list a line
    // joins depends on the lines placed before it.
    void place(QTextCursor& cursor, const QJsonObject& attributes) {
        if (QTextList* current = cursor.currentList())
            current->remove(cursor.block());
        if (!isList(attributes)) {
            _lists.clear();
            return;
        }
        const int indent = A::indentLevel(attributes.value(QLatin1String(A::kIndent)));
        const bool ordered = attributes.value(QLatin1String(A::kList)).toString() == QLatin1String("ordered");
        // Lists deeper than this line end here, while shallower ones stay open. With numbered
        // lines at depths 0, 1, 0, 1 the two outer lines share a list, and the last line starts a
        // new inner list that counts from 1 again.
        _lists.erase(_lists.upperBound(indent), _lists.end());
        auto it = _lists.find(indent);
        if (it != _lists.end() && it->ordered == ordered) {
            it->list->add(cursor.block());
            return;
        }
        QTextList* list = cursor.createList(listFormat(attributes));
        // Replaces an entry of the other kind at this depth, so later lines join the new list.
        _lists.insert(indent, {list, ordered});
    }

private:
    struct Entry {
        QTextList* list;
        bool ordered;
    };
    // Open lists by depth, sorted so that everything deeper than a line can be cut off in one
    // step. The lists themselves belong to the document.
    QMap<int, Entry> _lists;
};

} // namespace

QJsonObject inlineAttributes(const QTextCharFormat& format) {
    return loadAttributes(format, inlineKeys(), kOtherInline);
}

QJsonObject blockAttributes(const QTextBlockFormat& format) {
    return loadAttributes(format, blockKeys(), kOtherBlock);
}

// Stores the raw attributes, then sets the visible formatting from the values that pass their
// checks. A refused link, for instance, stays in its custom property and is written back on
// reading, but gets no anchor. The order matters: a font set by name replaces the monospace of
// "code", and the link step must see whether a colour was set.
QTextCharFormat charFormat(const QJsonObject& attributes) {
    QTextCharFormat format;
    storeAttributes(format, attributes, inlineKeys(), kOtherInline);
    if (A::isOn(attributes.value(QLatin1String(A::kBold))))
        format.setFontWeight(QFont::Bold);
    if (A::isOn(attributes.value(QLatin1String(A::kItalic))))
        format.setFontItalic(true);
    if (A::isOn(attributes.value(QLatin1String(A::kUnderline))))
        format.setFontUnderline(true);
    if (A::isOn(attributes.value(QLatin1String(A::kStrike))))
        format.setFontStrikeOut(true);
    if (A::isOn(attributes.value(QLatin1String(A::kCode)))) {
        format.setFontFamilies({QStringLiteral("monospace")});
        format.setFontFixedPitch(true);
    }
    if (const auto font = A::safeFontFamily(attributes.value(QLatin1String(A::kFont)).toString()))
        format.setFontFamilies({*font});
    // Sizes are taken as pixels at 96 to the inch, so 16 becomes 12 points.
    if (const auto size = A::sizeValue(attributes.value(QLatin1String(A::kSize))))
        format.setFontPointSize(*size * 0.75);
    if (const auto color = A::normalizedColor(attributes.value(QLatin1String(A::kColor)).toString()))
        format.setForeground(QColor(*color));
    if (const auto background =
            A::normalizedColor(attributes.value(QLatin1String(A::kBackground)).toString()))
        format.setBackground(QColor(*background));
    if (const auto link = A::allowedLink(attributes.value(QLatin1String(A::kLink)).toString())) {
        format.setAnchor(true);
        format.setAnchorHref(*link);
        format.setFontUnderline(true);
        // The link blue is a default only: a colour set by the attribute above has already filled
        // this property and is kept.
        if (!format.hasProperty(QTextFormat::ForegroundBrush))
            format.setForeground(QColor(0x1a, 0x73, 0xe8));
    }
    return format;
}

namespace {
// The look of a run inside a block: headings and code blocks change the font of runs that do
// not set their own.
QTextCharFormat runFormat(const QJsonObject& runAttributes, const QJsonObject& lineAttributes) {
    // Only the run's own attributes go into the custom properties. The bold and size that a
    // heading adds below are look alone, so they are not read back as "bold" or "size".
    QTextCharFormat format = charFormat(runAttributes);
    if (const auto level = A::headerLevel(lineAttributes.value(QLatin1String(A::kHeader)))) {
        format.setFontWeight(QFont::Bold);
        // For a level 2 heading this is 22 pixels, or 16.5 points. A run with a "size" of its own
        // keeps it.
        if (!runAttributes.contains(QLatin1String(A::kSize)))
            format.setFontPointSize(headingSize(*level) * 0.75);
    }
    if (A::isOn(lineAttributes.value(QLatin1String(A::kCodeBlock)))) {
        format.setFontFamilies({QStringLiteral("monospace")});
        format.setFontFixedPitch(true);
    }
    return format;
}

} // namespace

QTextCharFormat charFormat(const QJsonObject& inlineAttributes, const QJsonObject& lineAttributes) {
    return runFormat(inlineAttributes, lineAttributes);
}

namespace {
void insertRun(QTextCursor& cursor, const DeltaOp& run, const QJsonObject& lineAttributes) {
    QTextCharFormat format = runFormat(run.attributes, lineAttributes);
    if (!run.isEmbed()) {
        cursor.insertText(run.text, format);
        return;
    }
    // The whole embed travels as JSON on the character that stands for it, which is what reading
    // restores it from, whatever is shown on screen.
    format.setProperty(kEmbed, compact(run.embed));
    const QString image = run.embed.value(QStringLiteral("image")).toString();
    if (A::allowedImageSource(image)) {
        QTextImageFormat imageFormat;
        imageFormat.merge(format);
        imageFormat.setName(image);
        cursor.insertImage(imageFormat);
        return;
    }
    // Embeds of other kinds, and images whose source is refused, become one placeholder character.
    // An inserted image takes one such character too, so reading treats both alike.
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}
} // namespace

void load(const Delta& delta, QTextDocument* document) {
    loadLines(deltaLines(delta.normalized()), document);
}

namespace {
// The formats of a build, made once per distinct set of attributes: a note uses few of them.
class FormatCache {
public:
    // Of the line's attributes only the heading level and the code block switch affect runFormat,
    // so those two form the key instead of the whole set. If runFormat comes to depend on another
    // line attribute, it must be added here. The returned reference holds only until the next call
    // of this method, which may move or drop entries.
    const QTextCharFormat& run(const QJsonObject& runAttributes, const QJsonObject& lineAttributes) {
        const std::optional<int> level = A::headerLevel(lineAttributes.value(QLatin1String(A::kHeader)));
        const bool code = A::isOn(lineAttributes.value(QLatin1String(A::kCodeBlock)));
        for (const RunEntry& entry : _runs) {
            if (entry.level == level && entry.code == code && entry.attributes == runAttributes)
                return entry.format;
        }
        // Dropping the oldest entry keeps the linear search short in a note with very many
        // distinct formats; a dropped one is simply built again.
        if (_runs.size() >= kLimit)
            _runs.removeFirst();
        _runs.append({runAttributes, level, code, runFormat(runAttributes, lineAttributes)});
        return _runs.last().format;
    }
    // Compares the full attribute set, since blockFormat stores all of it. The reference holds
    // until the next call, as with run.
    const QTextBlockFormat& block(const QJsonObject& lineAttributes) {
        for (const BlockEntry& entry : _blocks) {
            if (entry.attributes == lineAttributes)
                return entry.format;
        }
        if (_blocks.size() >= kLimit)
            _blocks.removeFirst();
        _blocks.append({lineAttributes, blockFormat(lineAttributes)});
        return _blocks.last().format;
    }

private:
    static constexpr qsizetype kLimit = 32;
    struct RunEntry {
        QJsonObject attributes;
        std::optional<int> level;
        bool code;
        QTextCharFormat format;
    };
    struct BlockEntry {
        QJsonObject attributes;
        QTextBlockFormat format;
    };
    QList<RunEntry> _runs;
    QList<BlockEntry> _blocks;
};
} // namespace

void loadLines(const QList<DeltaLine>& lines, QTextDocument* document) {
    // The document is replaced as a whole, so no step of the build goes into its history.
    const bool undoable = document->isUndoRedoEnabled();
    // Switched off before clear() so that neither the clearing nor the build is recorded; the
    // former setting is put back at the end.
    document->setUndoRedoEnabled(false);
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    ListTracker lists;
    FormatCache formats;
    static const QJsonObject none;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const DeltaLine& line = lines.at(i);
        if (i > 0) {
            // Both references stay valid together because the two cache methods keep separate
            // lists.
            cursor.insertBlock(formats.block(line.attributes), formats.run(none, line.attributes));
        } else {
            // A cleared document still has one empty block, so the first line formats that block
            // instead of inserting one, which would leave an empty line on top.
            cursor.setBlockFormat(formats.block(line.attributes));
            cursor.setBlockCharFormat(formats.run(none, line.attributes));
        }
        // Membership in a list is part of the block format, so the block is placed after its
        // format has been set.
        lists.place(cursor, line.attributes);
        for (const DeltaOp& run : line.runs) {
            if (run.isEmbed())
                insertRun(cursor, run, line.attributes);
            else
                cursor.insertText(run.text, formats.run(run.attributes, line.attributes));
        }
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undoable);
    document->clearUndoRedoStacks();
    // Comes last because the build itself marks the document as modified.
    document->setModified(false);
}

SnapshotTaker::SnapshotTaker(const QTextDocument* document)
    : _document(document) {
    // Any change of text or format, and the document's end, make what was read so far stale.
    QObject::connect(document, &QTextDocument::contentsChange, &_watch, [this] { _stale = true; });
    QObject::connect(document, &QTextDocument::contentsChanged, &_watch, [this] { _stale = true; });
    QObject::connect(document, &QObject::destroyed, &_watch, [this] { _stale = true; });
    // The text is gathered a line at a time with the pieces, which are positions in it.
    _out.text.reserve(document->characterCount());
    // A guess of two runs and a line end per block; more pieces only cost a reallocation.
    _out.pieces.reserve(document->blockCount() * 3);
    _block = document->begin();
}

// Reads on from where the last call stopped and returns true once the whole document has been
// read. False means either that the time ran out or that the document changed; after a change
// every further call gives false, so the caller has to start over with a new taker. A negative
// budget reads to the end in one call.
bool SnapshotTaker::step(int budgetMs) {
    if (_stale)
        return false;
    QElapsedTimer clock;
    clock.start();
    // Positions run on from block to block and fragment to fragment: asking the document for
    // each one walks its tree every time.
    int blocksRead = 0;
    for (; _block.isValid(); _block = _block.next()) {
        // The clock is looked at on every 64th block, before that block is read, so _block and
        // _position still point at unread text. Even a budget of 0 gets through 63 blocks a call,
        // so repeated calls do finish.
        if (budgetMs >= 0 && (++blocksRead & 63) == 0 && clock.elapsed() >= budgetMs)
            return false;
        int position = _position;
        for (auto it = _block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int index = fragment.charFormatIndex();
            // Fragments with the same format index share one attributes entry, so the JSON and
            // variant work is done once per format. The index stays meaningful because any change
            // to the document makes this taker stale.
            auto cached = _inlineCache.find(index);
            if (cached == _inlineCache.end()) {
                const QTextCharFormat format = fragment.charFormat();
                Inline entry{int(_out.attributes.size()), -1};
                _out.attributes.append(inlineAttributes(format));
                if (format.hasProperty(kEmbed)) {
                    entry.embed = int(_out.embeds.size());
                    _out.embeds.append(objectOf(format.property(kEmbed)));
                }
                cached = _inlineCache.insert(index, entry);
            }
            const int length = fragment.length();
            _out.pieces.append({position, length, cached->attributes, cached->embed});
            position += length;
        }
        const int blockIndex = _block.blockFormatIndex();
        auto cachedBlock = _blockCache.find(blockIndex);
        if (cachedBlock == _blockCache.end()) {
            QTextBlockFormat look = _block.blockFormat();
            // Every list has a block format of its own; the same attributes are found by the
            // format without its list.
            look.clearProperty(QTextFormat::ObjectIndex);
            const auto same = std::find_if(_blockLooks.cbegin(), _blockLooks.cend(),
                                           [&look](const auto& known) { return known.first == look; });
            if (same != _blockLooks.cend()) {
                cachedBlock = _blockCache.insert(blockIndex, same->second);
            } else {
                // The size before the append is the index the new entry is about to get.
                cachedBlock = _blockCache.insert(blockIndex, int(_out.attributes.size()));
                _out.attributes.append(blockAttributes(look));
                // The cap bounds the linear search above. Later looks are still read correctly,
                // just without being shared between lists.
                if (_blockLooks.size() < 64)
                    _blockLooks.append({look, *cachedBlock});
            }
        }
        // The line end: its position holds the separator, written as "\n".
        _out.text += _block.text();
        _out.text += QChar(QChar::ParagraphSeparator);
        const int length = _block.length();
        // A length of -1 marks a line end. For a block "abc" at position 10, block.length() is 4:
        // the text piece covers 10 to 12, the end piece sits at 13 and the next block starts at
        // 14.
        _out.pieces.append({_position + length - 1, -1, *cachedBlock, -1});
        _position += length;
    }
    _done = true;
    return true;
}

// Moves the result out, so call it once, after step has returned true.
Snapshot SnapshotTaker::take() {
    return std::move(_out);
}

Snapshot snapshot(const QTextDocument* document) {
    SnapshotTaker taker(document);
    taker.step(-1);
    return taker.take();
}

// Works from the snapshot alone and does not touch the document. Pieces must be in document order,
// since each one is either merged into the last op or appended after it.
Delta fromSnapshot(const Snapshot& snapshot) {
    QList<DeltaOp> ops;
    ops.reserve(snapshot.pieces.size());
    const QStringView all(snapshot.text);
    // The attributes the last text op came from: an op of the same ones merges without comparing.
    int last = -1;
    const auto appendText = [&](QStringView text, int attributes) {
        // An embed is never extended. Otherwise an equal index settles it at once, and only
        // differing indexes need the attribute sets compared, as two formats can carry the same
        // attributes.
        if (!ops.isEmpty() && !ops.last().isEmbed() &&
            (attributes == last || ops.last().attributes == snapshot.attributes.at(attributes)))
            ops.last().text += text;
        else
            ops.append(DeltaOp::textRun(text.toString(), snapshot.attributes.at(attributes)));
        last = attributes;
    };
    for (const Snapshot::Piece& piece : snapshot.pieces) {
        if (piece.length < 0) {
            appendText(u"\n", piece.attributes);
            continue;
        }
        const QStringView text = all.sliced(piece.position, piece.length);
        if (piece.embed < 0) {
            appendText(text, piece.attributes);
            continue;
        }
        // Equal embeds side by side share a format and so can form a single fragment: the same
        // image twice gives a piece of length 2 and must become two ops. Other characters carrying
        // the embed's format are kept as text.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QChar::ObjectReplacementCharacter) {
                ops.append(DeltaOp::embedded(snapshot.embeds.at(piece.embed),
                                             snapshot.attributes.at(piece.attributes)));
                last = -1;
            } else {
                appendText(text.sliced(i, 1), piece.attributes);
            }
        }
    }
    // Equal runs are merged as they come and every block ends in "\n": already normalised.
    return Delta(std::move(ops));
}

Delta read(const QTextDocument* document) {
    return fromSnapshot(snapshot(document));
}

// Sets the attribute on the selected text, or removes it when the value is null or undefined.
// Nothing happens without a selection. The work is done with a cursor of its own inside one edit
// block, so it is a single undo step.
void applyInlineAttribute(QTextCursor& cursor, const QString& key, const QJsonValue& value) {
    if (!cursor.hasSelection())
        return;
    QTextDocument* document = cursor.document();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // The runs are collected first, since reformatting splits and merges fragments.
    struct Piece {
        int from;
        int to;
        QJsonObject attributes;
        QJsonObject lineAttributes;
        QTextCharFormat original;
    };
    QList<Piece> pieces;
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Clips the fragment to the selection: for a selection from 5 to 12 and a fragment
            // from 8 to 20, the piece is 8 to 12. Fragments outside it come out empty and are
            // skipped.
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from < to)
                pieces.append({from, to, inlineAttributes(fragment.charFormat()),
                               blockAttributes(block.blockFormat()), fragment.charFormat()});
        }
    }
    QTextCursor edit(document);
    edit.beginEditBlock();
    for (Piece& piece : pieces) {
        if (value.isNull() || value.isUndefined())
            piece.attributes.remove(key);
        else
            piece.attributes.insert(key, value);
        QTextCharFormat format = runFormat(piece.attributes, piece.lineAttributes);
        // setCharFormat replaces the whole format and runFormat knows nothing of embeds, so the
        // embed property has to be carried over or the object would be lost on reading.
        if (piece.original.hasProperty(kEmbed))
            format.setProperty(kEmbed, piece.original.property(kEmbed));
        // Starting from the image format keeps the image name, without which the picture could no
        // longer be drawn.
        if (piece.original.isImageFormat()) {
            QTextImageFormat image = piece.original.toImageFormat();
            image.merge(format);
            format = image;
        }
        // The collected positions remain right throughout, because changing formats does not move
        // any text.
        edit.setPosition(piece.from);
        edit.setPosition(piece.to, QTextCursor::KeepAnchor);
        edit.setCharFormat(format);
    }
    edit.endEditBlock();
}

// Sets or removes a line attribute on every block the selection touches, or on the cursor's own
// block when nothing is selected. Each block gets its format first, then its list, then the new
// look of its runs, all in one edit block and so one undo step.
void applyBlockAttribute(QTextCursor& cursor, const QString& key, const QJsonValue& value) {
    QTextDocument* document = cursor.document();
    const QTextBlock first = document->findBlock(cursor.selectionStart());
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    QTextCursor edit(document);
    edit.beginEditBlock();
    // Goes from top to bottom, which the list step relies on: when three plain lines become
    // bullets, the first creates a list and the next two each find it on the block before.
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        QJsonObject attributes = blockAttributes(block.blockFormat());
        if (value.isNull() || value.isUndefined())
            attributes.remove(key);
        else
            attributes.insert(key, value);
        edit.setPosition(block.position());
        edit.setBlockFormat(blockFormat(attributes));
        // Text typed into the line later (into an empty line, the only place it comes from)
        // takes the line's look too.
        edit.setBlockCharFormat(runFormat(inlineAttributes(block.charFormat()), attributes));
        if (QTextList* list = edit.currentList())
            list->remove(block);
        if (isList(attributes)) {
            // Joins the list of the block before when it is of the same kind and depth.
            const QTextBlock previous = block.previous();
            QTextList* joined = nullptr;
            if (previous.isValid() && previous.textList()) {
                const QJsonObject before = blockAttributes(previous.blockFormat());
                if (isList(before) &&
                    A::indentLevel(before.value(QLatin1String(A::kIndent))) ==
                        A::indentLevel(attributes.value(QLatin1String(A::kIndent))) &&
                    (before.value(QLatin1String(A::kList)).toString() == QLatin1String("ordered")) ==
                        (attributes.value(QLatin1String(A::kList)).toString() == QLatin1String("ordered")))
                    joined = previous.textList();
            }
            if (joined)
                joined->add(block);
            else
                edit.createList(listFormat(attributes));
        }
        // Runs in headings and code blocks take the block's look. The runs are collected first,
        // since reformatting splits and merges fragments.
        QList<QPair<QPair<int, int>, QTextCharFormat>> runs;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = runFormat(inlineAttributes(fragment.charFormat()), attributes);
            // As in applyInlineAttribute, the embed property and the image name are carried over,
            // since the new format replaces the old one completely.
            if (fragment.charFormat().hasProperty(kEmbed))
                format.setProperty(kEmbed, fragment.charFormat().property(kEmbed));
            if (fragment.charFormat().isImageFormat()) {
                QTextImageFormat image = fragment.charFormat().toImageFormat();
                image.merge(format);
                format = image;
            }
            runs.append({{fragment.position(), fragment.position() + fragment.length()}, format});
        }
        for (const auto& [range, format] : runs) {
            QTextCursor run(document);
            run.setPosition(range.first);
            run.setPosition(range.second, QTextCursor::KeepAnchor);
            run.setCharFormat(format);
        }
        if (block == last)
            break;
    }
    edit.endEditBlock();
}

} // namespace DeltaDocument
