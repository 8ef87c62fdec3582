/*
 * Parses HTML with libxml2 and rebuilds it as a Delta in one depth-first walk. htmlToDelta checks
 * the input and owns the tree; Walker visits the nodes and gives each element a copy of its
 * parent's Context, so formatting reaches the descendants and ends with the element. Text goes
 * into _ops as it is met, and a "\n" carrying block attributes follows where a br or the edge of a
 * block ends a line. The state of the current line lives in the Walker instead of the Context,
 * because one line can span many elements.
 */
#include "core/richtext/html_to_delta.h"

#include "core/richtext/delta_attributes.h"
#include "core/utils/xml_node_text.h"

#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <memory>

namespace A = DeltaAttributes;

namespace {

// An xmlDoc has to be released with xmlFreeDoc, which frees its nodes too, and not with delete.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

using XmlNodeText::attribute;

// Tells a present attribute without a value, such as a bare checked, from a missing one.
bool hasAttribute(const xmlNode* node, const char* name) {
    return xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

// Elements skipped together with all they contain. A name in neither this set nor blockElements,
// such as span, is walked as inline and its text is kept. Although input is dropped here,
// listKindOf still looks at it to recognise a task item.
const QSet<QString>& droppedElements() {
    static const QSet<QString> names{
        QStringLiteral("script"),   QStringLiteral("style"),    QStringLiteral("iframe"),
        QStringLiteral("frame"),    QStringLiteral("frameset"), QStringLiteral("object"),
        QStringLiteral("embed"),    QStringLiteral("applet"),   QStringLiteral("form"),
        QStringLiteral("input"),    QStringLiteral("button"),   QStringLiteral("select"),
        QStringLiteral("textarea"), QStringLiteral("option"),   QStringLiteral("noscript"),
        QStringLiteral("template"), QStringLiteral("svg"),      QStringLiteral("math"),
        QStringLiteral("head"),     QStringLiteral("title"),    QStringLiteral("meta"),
        QStringLiteral("link"),     QStringLiteral("base"),     QStringLiteral("audio"),
        QStringLiteral("video"),    QStringLiteral("canvas"),   QStringLiteral("map"),
        QStringLiteral("dialog"),   QStringLiteral("source"),   QStringLiteral("track")};
    return names;
}

// Elements that begin and end lines. With html and body among them, loose text at the end of the
// page still gets its closing "\n".
const QSet<QString>& blockElements() {
    static const QSet<QString> names{
        QStringLiteral("p"),       QStringLiteral("div"),     QStringLiteral("h1"),
        QStringLiteral("h2"),      QStringLiteral("h3"),      QStringLiteral("h4"),
        QStringLiteral("h5"),      QStringLiteral("h6"),      QStringLiteral("li"),
        QStringLiteral("ul"),      QStringLiteral("ol"),      QStringLiteral("blockquote"),
        QStringLiteral("pre"),     QStringLiteral("table"),   QStringLiteral("thead"),
        QStringLiteral("tbody"),   QStringLiteral("tfoot"),   QStringLiteral("tr"),
        QStringLiteral("td"),      QStringLiteral("th"),      QStringLiteral("caption"),
        QStringLiteral("section"), QStringLiteral("article"), QStringLiteral("header"),
        QStringLiteral("footer"),  QStringLiteral("main"),    QStringLiteral("nav"),
        QStringLiteral("aside"),   QStringLiteral("figure"),  QStringLiteral("figcaption"),
        QStringLiteral("address"), QStringLiteral("dl"),      QStringLiteral("dt"),
        QStringLiteral("dd"),      QStringLiteral("hr"),      QStringLiteral("center"),
        QStringLiteral("details"), QStringLiteral("summary"), QStringLiteral("body"),
        QStringLiteral("html")};
    return names;
}

// Blocks that stand for a line even when they hold nothing ("<p></p>", "<li><br/></li>").
bool isLineElement(const QString& name) {
    return name == QLatin1String("p") || name == QLatin1String("li") || name == QLatin1String("blockquote") ||
           name == QLatin1String("pre") ||
           (name.size() == 2 && name.at(0) == QLatin1Char('h') && name.at(1) >= QLatin1Char('1') &&
            name.at(1) <= QLatin1Char('6'));
}

// Names are lower-cased for the lookup, while values keep their case, which font names need. The
// first colon divides a part, so later colons stay in the value. A part without a name or a colon
// is skipped, and of a repeated property the last value stays.
QHash<QString, QString> styleDeclarations(const QString& style) {
    QHash<QString, QString> declarations;
    for (const QString& part : style.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        declarations.insert(part.left(colon).trimmed().toLower(), part.mid(colon + 1).trimmed());
    }
    return declarations;
}

// What an element hands down to its content. It is copied for each element, so a change made for
// one item does not reach its siblings. listDepth counts the ul and ol elements around, so an item
// of an outermost list sees 1.
struct Context {
    QJsonObject inlineAttributes;
    QJsonObject blockAttributes;
    QString listKind; // "bullet" or "ordered" inside a list
    int listDepth = 0;
    bool preformatted = false;
};

// Serves one document: walk fills _ops, after which result hands them over, or error tells why the
// walk stopped.
class Walker {
public:
    // Depth grows by one per nested element, and passing the limit stops the whole walk, which
    // bounds the recursion between walk and element. A false result goes straight up through all
    // levels; the operations gathered by then are incomplete. Comments and other node types are
    // passed over.
    bool walk(const xmlNode* node, const Context& context, int depth) {
        if (depth > HtmlToDelta::kMaxDepth) {
            _error = QStringLiteral("the document is nested too deeply");
            return false;
        }
        for (const xmlNode* child = node->children; child; child = child->next) {
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                text(QString::fromUtf8(reinterpret_cast<const char*>(child->content)), context);
            } else if (child->type == XML_ELEMENT_NODE) {
                if (!element(child, context, depth + 1))
                    return false;
            }
        }
        return true;
    }

    // Moves the operations out, so it is meant to be called once, after a walk that succeeded.
    Delta result() { return Delta(std::move(_ops)).normalized(); }
    QString error() const { return _error; }

private:
    // A block first ends the line open before it, with the parent's attributes, then walks its
    // content and ends its own line. With loose text "x" followed by an h1 in a div, "x" becomes a
    // line of the div, and the header attribute goes on the break after the heading's text.
    bool element(const xmlNode* node, const Context& parent, int depth) {
        const QString name = XmlNodeText::name(node);
        if (droppedElements().contains(name))
            return true;
        if (name == QLatin1String("br")) {
            // The break takes the attributes of the enclosing block, so a heading with a br
            // between two words becomes two heading lines.
            newline(parent.blockAttributes);
            return true;
        }
        if (name == QLatin1String("img")) {
            // The waiting space has to be written before the picture, or it would land behind it.
            // A refused picture leaves the line and the waiting space as they were.
            if (const auto src = A::allowedImageSource(attribute(node, "src"))) {
                flushSpace();
                append(
                    DeltaOp::embedded(QJsonObject{{QStringLiteral("image"), *src}}, parent.inlineAttributes));
                _lineHasContent = true;
            }
            return true;
        }

        Context context = parent;
        // applyInline runs first because applyBlock can undo it: a pre clears the inline
        // formatting, that from its own style included.
        applyInline(node, name, context);
        const bool block = blockElements().contains(name);
        if (!block)
            return walk(node, context, depth);

        applyBlock(node, name, context);
        if (_lineHasContent)
            newline(parent.blockAttributes);
        // Taken after the parent's line is closed, so a difference later means a break made inside
        // this block. An empty p sees no difference and gets its one line. A p holding a br
        // already has that line and gets no second. An empty div gets none.
        const qsizetype newlinesBefore = _newlines;
        if (!walk(node, context, depth))
            return false;
        if (_lineHasContent || (_newlines == newlinesBefore && isLineElement(name)))
            newline(context.blockAttributes);
        return true;
    }

    // The tag is applied before the style attribute, so inline CSS can override the tag: a b
    // element with font-weight normal ends up not bold.
    void applyInline(const xmlNode* node, const QString& name, Context& context) {
        QJsonObject& a = context.inlineAttributes;
        if (name == QLatin1String("b") || name == QLatin1String("strong"))
            a.insert(QLatin1String(A::kBold), true);
        else if (name == QLatin1String("i") || name == QLatin1String("em") || name == QLatin1String("cite") ||
                 name == QLatin1String("var") || name == QLatin1String("dfn"))
            a.insert(QLatin1String(A::kItalic), true);
        else if (name == QLatin1String("u") || name == QLatin1String("ins"))
            a.insert(QLatin1String(A::kUnderline), true);
        else if (name == QLatin1String("s") || name == QLatin1String("strike") ||
                 name == QLatin1String("del"))
            a.insert(QLatin1String(A::kStrike), true);
        else if ((name == QLatin1String("code") || name == QLatin1String("kbd") ||
                  name == QLatin1String("samp") || name == QLatin1String("tt")) &&
                 !context.preformatted)
            a.insert(QLatin1String(A::kCode), true);
        else if (name == QLatin1String("sub"))
            a.insert(QStringLiteral("script"), QStringLiteral("sub"));
        else if (name == QLatin1String("sup"))
            a.insert(QStringLiteral("script"), QStringLiteral("super"));
        else if (name == QLatin1String("a")) {
            // A refused target also removes a link inherited from an outer element, so this text
            // does not point to the outer address.
            if (const auto link = A::allowedLink(attribute(node, "href")))
                a.insert(QLatin1String(A::kLink), *link);
            else
                a.remove(QLatin1String(A::kLink));
        } else if (name == QLatin1String("font")) {
            if (const auto color = A::normalizedColor(attribute(node, "color")))
                a.insert(QLatin1String(A::kColor), *color);
            // The first name of the font list is tried alone; the fallbacks after the comma are
            // ignored.
            if (const auto face = A::safeFontFamily(attribute(node, "face").section(QLatin1Char(','), 0, 0)))
                a.insert(QLatin1String(A::kFont), *face);
        }

        if (!hasAttribute(node, "style"))
            return;
        const QHash<QString, QString> style = styleDeclarations(attribute(node, "style"));
        if (const auto color = A::normalizedColor(style.value(QStringLiteral("color"))))
            a.insert(QLatin1String(A::kColor), *color);
        // The longhand is preferred wherever it stands in the style, even if its value is then
        // refused as a colour.
        const QString background = style.contains(QStringLiteral("background-color"))
                                       ? style.value(QStringLiteral("background-color"))
                                       : style.value(QStringLiteral("background"));
        if (const auto color = A::normalizedColor(background))
            a.insert(QLatin1String(A::kBackground), *color);
        if (style.contains(QStringLiteral("font-family"))) {
            if (const auto family = A::safeFontFamily(
                    style.value(QStringLiteral("font-family")).section(QLatin1Char(','), 0, 0)))
                a.insert(QLatin1String(A::kFont), *family);
        }
        if (style.contains(QStringLiteral("font-size"))) {
            QString size = style.value(QStringLiteral("font-size")).toLower().trimmed();
            const double factor = size.endsWith(QLatin1String("pt")) ? 4.0 / 3.0 : 1.0;
            if (size.endsWith(QLatin1String("px")) || size.endsWith(QLatin1String("pt"))) {
                size.chop(2);
                bool ok = false;
                const double value = size.trimmed().toDouble(&ok) * factor;
                if (const auto checked = A::sizeValue(QJsonValue(qRound(value * 10) / 10.0)); ok && checked)
                    a.insert(QLatin1String(A::kSize), *checked);
            }
        }
        // toInt gives 0 for a word or a missing value, so the numeric tests then do not apply.
        // From 600 up the text is bold, 1 to 599 takes an inherited bold away, and without a
        // weight nothing changes.
        const QString weight = style.value(QStringLiteral("font-weight")).toLower();
        if (weight == QLatin1String("bold") || weight == QLatin1String("bolder") || weight.toInt() >= 600)
            a.insert(QLatin1String(A::kBold), true);
        else if (weight == QLatin1String("normal") || weight == QLatin1String("lighter") ||
                 (weight.toInt() > 0 && weight.toInt() < 600))
            a.remove(QLatin1String(A::kBold));
        const QString fontStyle = style.value(QStringLiteral("font-style")).toLower();
        if (fontStyle == QLatin1String("italic") || fontStyle == QLatin1String("oblique"))
            a.insert(QLatin1String(A::kItalic), true);
        else if (fontStyle == QLatin1String("normal"))
            a.remove(QLatin1String(A::kItalic));
        // The two properties are joined so that a line named in either is found, also within a
        // shorthand such as "underline dotted". Lines are added here but not removed: "none"
        // leaves one inherited from an outer element.
        const QString decoration = (style.value(QStringLiteral("text-decoration")) + QLatin1Char(' ') +
                                    style.value(QStringLiteral("text-decoration-line")))
                                       .toLower();
        if (decoration.contains(QLatin1String("underline")))
            a.insert(QLatin1String(A::kUnderline), true);
        if (decoration.contains(QLatin1String("line-through")))
            a.insert(QLatin1String(A::kStrike), true);
    }

    // Called for names in blockElements, so the digit test meets h1 to h6 and no other heading
    // name. The attributes start as a copy of the parent's: a paragraph inside a quote stays
    // quoted, and one inside a list item gives a list line.
    void applyBlock(const xmlNode* node, const QString& name, Context& context) {
        QJsonObject& b = context.blockAttributes;
        if (name.size() == 2 && name.at(0) == QLatin1Char('h') && name.at(1).isDigit())
            b.insert(QLatin1String(A::kHeader), name.at(1).digitValue());
        else if (name == QLatin1String("blockquote"))
            b.insert(QLatin1String(A::kBlockquote), true);
        else if (name == QLatin1String("pre")) {
            // The flag makes text() turn line breaks into code lines and keeps a nested code
            // element from adding the inline code attribute. Formatting gathered outside is
            // cleared, but elements inside the pre can still format their own text.
            b.insert(QLatin1String(A::kCodeBlock), true);
            context.preformatted = true;
            context.inlineAttributes = QJsonObject();
        } else if (name == QLatin1String("ul") || name == QLatin1String("ol")) {
            context.listKind =
                name == QLatin1String("ol") ? QStringLiteral("ordered") : QStringLiteral("bullet");
            // The list adds no block attribute of its own; that waits for the li, so text placed
            // directly in an outermost list does not become an item.
            ++context.listDepth;
        } else if (name == QLatin1String("li")) {
            b.insert(QLatin1String(A::kList), listKindOf(node, context));
            // Depth 1 means indent 0, and max keeps an li outside any list from getting -1. The
            // class adds the levels that the nesting does not show: depth 2 with ql-indent-2 gives
            // 1 + 2 = 3. The sum is capped at 8, so an item eleven lists deep gets 8 instead of
            // 10. An indent inherited from an outer item is replaced or removed.
            int indent = std::max(0, context.listDepth - 1);
            // The word boundaries admit one digit, so ql-indent-12 does not match at all.
            static const QRegularExpression qlIndent(QStringLiteral("\\bql-indent-(\\d)\\b"));
            if (const auto m = qlIndent.match(attribute(node, "class")); m.hasMatch())
                indent += m.captured(1).toInt();
            if (indent > 0)
                b.insert(QLatin1String(A::kIndent), std::min(indent, 8));
            else
                b.remove(QLatin1String(A::kIndent));
        } else if (name == QLatin1String("td") || name == QLatin1String("th") ||
                   name == QLatin1String("tr") || name == QLatin1String("table")) {
            // Cells are flattened to paragraphs; a list or quote around the table does not
            // turn every cell into a list item.
            b.remove(QLatin1String(A::kList));
            b.remove(QLatin1String(A::kIndent));
        }
        if (name == QLatin1String("th"))
            context.inlineAttributes.insert(QLatin1String(A::kBold), true);

        // For alignment and direction alike, a ql class outranks the style, and the style outranks
        // the align or dir attribute. A value outside the accepted words is not stored, so what
        // the parent set stays in force.
        const QString classes = attribute(node, "class");
        const QHash<QString, QString> style = styleDeclarations(attribute(node, "style"));
        QString align = style.value(QStringLiteral("text-align")).toLower();
        if (align.isEmpty())
            align = attribute(node, "align").toLower();
        for (const char* value : {"left", "center", "right", "justify"}) {
            if (classes.contains(QStringLiteral("ql-align-") + QLatin1String(value)))
                align = QLatin1String(value);
        }
        if (align == QLatin1String("left") || align == QLatin1String("center") ||
            align == QLatin1String("right") || align == QLatin1String("justify"))
            b.insert(QLatin1String(A::kAlign), align);
        QString direction = style.value(QStringLiteral("direction")).toLower();
        if (direction.isEmpty())
            direction = attribute(node, "dir").toLower();
        if (classes.contains(QLatin1String("ql-direction-rtl")))
            direction = QStringLiteral("rtl");
        else if (classes.contains(QLatin1String("ql-direction-ltr")))
            direction = QStringLiteral("ltr");
        if (direction == QLatin1String("rtl") || direction == QLatin1String("ltr"))
            b.insert(QLatin1String(A::kDirection), direction);
    }

    // A task item is marked by data-checked, or by a checkbox at its start (GitHub's task
    // lists, also inside a first paragraph).
    static QString listKindOf(const xmlNode* li, const Context& context) {
        // This is the mark the HTML writer puts on checklist items, and it outranks a check box in
        // the content.
        const QString checked = attribute(li, "data-checked").toLower();
        if (checked == QLatin1String("true"))
            return QStringLiteral("checked");
        if (checked == QLatin1String("false"))
            return QStringLiteral("unchecked");
        // The check box is looked up in the tree because the walk itself drops input elements.
        const xmlNode* first = firstElement(li);
        if (first && XmlNodeText::name(first) == QLatin1String("p"))
            first = firstElement(first);
        if (first && XmlNodeText::name(first) == QLatin1String("input") &&
            attribute(first, "type").toLower() == QLatin1String("checkbox"))
            return hasAttribute(first, "checked") ? QStringLiteral("checked") : QStringLiteral("unchecked");
        return context.listKind.isEmpty() ? QStringLiteral("bullet") : context.listKind;
    }

    // Gives null when visible text comes before the first element, so a check box in the middle of
    // a sentence does not make a task item. Blank text and comments in front are passed over.
    static const xmlNode* firstElement(const xmlNode* node) {
        for (const xmlNode* child = node->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE)
                return child;
            if (child->type == XML_TEXT_NODE &&
                !QString::fromUtf8(reinterpret_cast<const char*>(child->content)).trimmed().isEmpty())
                return nullptr;
        }
        return nullptr;
    }

    // Ordinary text is folded as a browser would: whitespace is held back as one waiting space
    // until something visible follows, perhaps in a later text node, and the end of the line
    // discards it. Preformatted text keeps its spaces and is split at each "\n".
    void text(const QString& content, const Context& context) {
        if (context.preformatted) {
            qsizetype start = 0;
            // For "a\nb" this writes "a", a break and "b", whose line the end of the pre closes.
            // For "a\n" the last pass finds an empty piece, and since a break was already made,
            // the pre adds no further line.
            while (start <= content.size()) {
                const qsizetype breakAt = content.indexOf(QLatin1Char('\n'), start);
                const qsizetype end = breakAt < 0 ? content.size() : breakAt;
                QString piece = content.mid(start, end - start);
                piece.remove(QLatin1Char('\r'));
                if (!piece.isEmpty()) {
                    append(DeltaOp::textRun(piece, context.inlineAttributes));
                    _lineHasContent = true;
                }
                if (breakAt < 0)
                    break;
                newline(context.blockAttributes);
                start = breakAt + 1;
            }
            return;
        }
        QString run;
        for (const QChar c : content) {
            // Tested before isSpace, which is true for this character as well. A non-breaking
            // space counts as content and becomes an ordinary space that does not fold. That
            // restores what LineText wrote: a, a space, a non-breaking space and b give "a  b"
            // again.
            if (c == QChar(0x00a0)) {
                run += spaceOrPending(context);
                run += QLatin1Char(' ');
                continue;
            }
            if (c.isSpace()) {
                // Whitespace at the start of a line is dropped. The run is tested too because
                // _lineHasContent is not set until the loop is over. Of several spaces one is
                // kept, with the formatting of the first.
                if (_lineHasContent || !run.isEmpty()) {
                    if (!_pendingSpace) {
                        _pendingSpace = true;
                        _pendingSpaceAttributes = context.inlineAttributes;
                    }
                }
                continue;
            }
            if (c.unicode() < 0x20)
                continue;
            // A waiting space with other formatting goes to _ops ahead of the run. The order holds
            // because such a space comes from an earlier text node, and the run is still empty
            // when the first visible character arrives.
            run += spaceOrPending(context);
            run += c;
        }
        if (!run.isEmpty()) {
            append(DeltaOp::textRun(run, context.inlineAttributes));
            _lineHasContent = true;
        }
    }

    // The folded space waiting before new text: written in the run when the run carries the
    // same formatting, else appended on its own.
    QString spaceOrPending(const Context& context) {
        if (!_pendingSpace)
            return QString();
        _pendingSpace = false;
        if (_pendingSpaceAttributes == context.inlineAttributes)
            return QStringLiteral(" ");
        // With a bold "a " followed by a plain "b", the space keeps its bold and append joins it
        // to the "a".
        append(DeltaOp::textRun(QStringLiteral(" "), _pendingSpaceAttributes));
        return QString();
    }

    // For content that cannot carry the space in its own text, such as a picture.
    void flushSpace() {
        if (!_pendingSpace)
            return;
        _pendingSpace = false;
        append(DeltaOp::textRun(QStringLiteral(" "), _pendingSpaceAttributes));
    }

    // Every line ends here, which keeps the line state in step with _ops. A space still waiting is
    // discarded, as it would stand at the end of the line. _newlines is not reset, because element
    // compares its value before and after a block.
    void newline(const QJsonObject& blockAttributes) {
        _pendingSpace = false;
        append(DeltaOp::textRun(QStringLiteral("\n"), A::blockPart(blockAttributes)));
        _lineHasContent = false;
        ++_newlines;
    }

    // Text with equal attributes is joined to the last operation, also across a "\n", so several
    // lines can share one operation. An embed keeps an operation of its own.
    void append(DeltaOp op) {
        if (!op.isEmbed() && !_ops.isEmpty() && !_ops.last().isEmbed() &&
            _ops.last().attributes == op.attributes) {
            _ops.last().text += op.text;
            return;
        }
        _ops.append(std::move(op));
    }

    QList<DeltaOp> _ops;
    // True once the current line holds text or a picture; at the edge of a block it decides
    // whether a line has to be ended.
    bool _lineHasContent = false;
    bool _pendingSpace = false;
    QJsonObject _pendingSpaceAttributes;
    qsizetype _newlines = 0;
    QString _error;
};

} // namespace

// On failure the result is nullopt and error, if given, is filled. On success error is left
// untouched, so callers should test the result and not the string.
std::optional<Delta> htmlToDelta(const QString& html, QString* error) {
    const QByteArray bytes = html.toUtf8();
    // The limit counts UTF-8 bytes, not characters, and is checked before the parser builds a
    // tree.
    if (bytes.size() > HtmlToDelta::kMaxHtmlBytes) {
        if (error)
            *error = QStringLiteral("the document is too large");
        return std::nullopt;
    }
    // Blank input is an empty document and not an error, so it is answered before the parser is
    // asked.
    if (bytes.trimmed().isEmpty())
        return Delta();
    // No network access while parsing, broken markup is repaired where possible, and the parser
    // prints no messages of its own.
    const int options = HTML_PARSE_NONET | HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    // The tree lives until this function returns, and Walker points into it just during the walk:
    // text is converted to QString, so the Delta holds no part of it.
    std::unique_ptr<xmlDoc, DocFree> doc(
        htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8", options));
    if (!doc) {
        if (error)
            *error = QStringLiteral("the document cannot be read as HTML");
        return std::nullopt;
    }
    Walker walker;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root)
        return Delta();
    // The root itself is walked as the first level, so that content outside <body> counts.
    xmlNode holder{};
    // walk looks at the children of the node it is given, so the root needs a parent. The holder
    // is a local, zeroed node outside the tree, and xmlFreeDoc does not touch it. The cast suits
    // the type of the field; Walker only reads the nodes.
    holder.children = const_cast<xmlNode*>(root);
    if (!walker.walk(&holder, Context(), 0)) {
        if (error)
            *error = walker.error();
        return std::nullopt;
    }
    return walker.result();
}
