/*
 * Turns a Delta into an HTML body in one pass over its lines, appending to a single string.
 * deltaToHtml groups neighbouring lines of one kind: list lines go through one ListWriter, code
 * lines share one pre, quoted lines with equal attributes share one blockquote, while headings and
 * paragraphs stand alone. Within a line, appendRuns nests the inline tags and LineText keeps the
 * spaces visible. The line breaks, data-checked values and ql classes written here are also what
 * htmlToDelta reads, so a change on one side concerns the other.
 */
#include "core/richtext/delta_html_writer.h"

#include "core/richtext/delta_attributes.h"
#include "core/richtext/delta_lines.h"

#include <QStringList>

namespace A = DeltaAttributes;

namespace {

// Both quote characters are escaped as well, so the result fits element text and an attribute
// quoted either way. The text is appended to what out already holds.
void appendHtmlEscaped(QString& out, QStringView text) {
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
}

// Up to 10 significant digits, without trailing zeros: 16 gives "16" and 13.5 gives "13.5".
QString formatSize(double size) {
    return QString::number(size, 'g', 10);
}

// Writes a line's text so that a browser shows every space: spaces that HTML would fold
// (at either end of the line, or after another space) become &nbsp;.
class LineText {
public:
    explicit LineText(QString& out)
        : _out(out) {}

    // The fold state outlives a call, so spaces split between two runs still count as neighbours.
    // As a last run, "a  b " gives a, a plain space, a non-breaking space, b and a non-breaking
    // space: the second space follows a space, and the third ends the line. Each line needs a
    // LineText of its own, because the initial state stands for the start of a line.
    void append(const QString& text, bool lastRun) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char(' ')) {
                const bool atEnd = lastRun && i == text.size() - 1;
                _out += (_afterSpace || atEnd) ? QLatin1String("&nbsp;") : QLatin1String(" ");
                _afterSpace = true;
                continue;
            }
            _afterSpace = false;
            appendHtmlEscaped(_out, QStringView(&c, 1));
        }
    }
    // After an embed the next space counts as a first one and is written plain.
    void embed() { _afterSpace = false; }

private:
    QString& _out;
    bool _afterSpace = true; // the start of a line folds like a space
};

// Each value is checked by itself, so a refused colour does not cost the run its font or size. The
// result is raw CSS with single quotes around the font name: the caller has to escape it before it
// goes into an attribute. Empty means that no span is needed.
QString styleOf(const QJsonObject& attributes) {
    QStringList style;
    if (const auto color = A::normalizedColor(attributes.value(QLatin1String(A::kColor)).toString()))
        style << QStringLiteral("color:") + *color;
    if (const auto background =
            A::normalizedColor(attributes.value(QLatin1String(A::kBackground)).toString()))
        style << QStringLiteral("background-color:") + *background;
    if (const auto font = A::safeFontFamily(attributes.value(QLatin1String(A::kFont)).toString()))
        style << QStringLiteral("font-family:'") + *font + QLatin1Char('\'');
    if (const auto size = A::sizeValue(attributes.value(QLatin1String(A::kSize))))
        style << QStringLiteral("font-size:") + formatSize(*size) + QStringLiteral("px");
    return style.join(QLatin1Char(';'));
}

// The inline tags open in a fixed order, link outermost and code innermost. The end tags are
// collected by prepending, so they come out in reverse: a bold italic run opens strong, then em,
// and closes em, then strong.
void appendRuns(QString& out, const DeltaLine& line, HtmlLook look) {
    LineText text(out);
    for (qsizetype i = 0; i < line.runs.size(); ++i) {
        const DeltaOp& run = line.runs.at(i);
        const QJsonObject& a = run.attributes;
        if (run.isEmbed()) {
            text.embed();
            const QJsonValue image = run.embed.value(QLatin1String("image"));
            // Without an allowed source the embed leaves nothing in the HTML, not even an empty
            // img. Inline attributes of the embed, such as a link, are not written.
            if (const auto src = A::allowedImageSource(image.toString())) {
                out += QLatin1String("<img src=\"");
                appendHtmlEscaped(out, *src);
                out += look == HtmlLook::InlineStyles
                           ? QLatin1String("\" style=\"max-width: 100%; object-fit: contain\"/>")
                           : QLatin1String("\"/>");
            }
            continue;
        }
        QStringList closers;
        // The attributes must come in escaped and with their leading space, since they are placed
        // directly after the tag name.
        auto open = [&](const QString& tag, const QString& attributes = QString()) {
            out += QLatin1Char('<') + tag + attributes + QLatin1Char('>');
            closers.prepend(QStringLiteral("</") + tag + QLatin1Char('>'));
        };
        if (const auto link = A::allowedLink(a.value(QLatin1String(A::kLink)).toString())) {
            QString href;
            appendHtmlEscaped(href, *link);
            open(QStringLiteral("a"),
                 QStringLiteral(" href=\"") + href + QStringLiteral("\" rel=\"noopener noreferrer\""));
        }
        // The span sits inside the link, so a colour set on the run wins over the colour a browser
        // gives to links.
        if (const QString style = styleOf(a); !style.isEmpty()) {
            QString escaped;
            appendHtmlEscaped(escaped, style);
            open(QStringLiteral("span"), QStringLiteral(" style=\"") + escaped + QLatin1Char('"'));
        }
        if (A::isOn(a.value(QLatin1String(A::kBold))))
            open(QStringLiteral("strong"));
        if (A::isOn(a.value(QLatin1String(A::kItalic))))
            open(QStringLiteral("em"));
        if (A::isOn(a.value(QLatin1String(A::kStrike))))
            open(QStringLiteral("s"));
        if (A::isOn(a.value(QLatin1String(A::kUnderline))))
            open(QStringLiteral("u"));
        if (A::isOn(a.value(QLatin1String(A::kCode))))
            open(QStringLiteral("code"));
        text.append(run.text, i == line.runs.size() - 1);
        for (const QString& closer : closers)
            out += closer;
    }
}

// A browser gives an empty paragraph no height, so an empty line gets a br. Reading it back,
// htmlToDelta takes that br as the line's one break and adds no second one for the closing tag.
void appendLineContent(QString& out, const DeltaLine& line, HtmlLook look) {
    if (line.isEmpty())
        out += QLatin1String("<br/>");
    else
        appendRuns(out, line, look);
}

// The class and style attributes of a block: its alignment and direction, as classes or as
// declarations after the block's own (a quote's bar).
QString blockAttributes(const QJsonObject& attributes, HtmlLook look, QStringList classes = {},
                        QStringList style = {}) {
    // Align and direction are compared with fixed words before use, so they need no escaping; any
    // other value is left out and the block keeps the page's default.
    const QString align = attributes.value(QLatin1String(A::kAlign)).toString();
    const bool aligned = align == QLatin1String("left") || align == QLatin1String("center") ||
                         align == QLatin1String("right") || align == QLatin1String("justify");
    const QString direction = attributes.value(QLatin1String(A::kDirection)).toString();
    const bool directed = direction == QLatin1String("rtl") || direction == QLatin1String("ltr");
    if (look == HtmlLook::Classes) {
        if (aligned)
            classes << QStringLiteral("ql-align-") + align;
        if (directed)
            classes << QStringLiteral("ql-direction-") + direction;
    } else {
        if (aligned)
            style << QStringLiteral("text-align: ") + align;
        if (directed)
            style << QStringLiteral("direction: ") + direction;
    }
    // Each attribute brings its own leading space, so callers can append the result straight after
    // the tag name, also when it is empty.
    QString out;
    if (!classes.isEmpty())
        out += QStringLiteral(" class=\"") + classes.join(QLatin1Char(' ')) + QLatin1Char('"');
    if (!style.isEmpty())
        out += QStringLiteral(" style=\"") + style.join(QLatin1String("; ")) + QLatin1Char('"');
    return out;
}

// Nested lists from the lines' indent levels: a deeper line opens a list inside the open item.
// With boxes drawn, checklist items make lists of their own, without bullets.
class ListWriter {
public:
    ListWriter(QString& out, ChecklistBoxes boxes, HtmlLook look)
        : _out(out)
        , _boxes(boxes)
        , _look(look) {}

    // Takes consecutive list lines in order; finish must follow the last one. _open holds the open
    // lists from the outermost in, with strictly growing indents. For the indents 0, 1, 0 the
    // first line opens a list, the second opens another inside the item still open, and the third
    // closes the inner list, ends the outer item and starts a new one beside it.
    void line(const DeltaLine& line) {
        const QString kind = line.attributes.value(QLatin1String(A::kList)).toString();
        const bool checklist = kind == QLatin1String("checked") || kind == QLatin1String("unchecked");
        const QString tag = kind == QLatin1String("ordered") ? QStringLiteral("ol") : QStringLiteral("ul");
        const bool boxed = checklist && _boxes != ChecklistBoxes::None;
        const int indent = A::indentLevel(line.attributes.value(QLatin1String(A::kIndent)));
        while (!_open.isEmpty() && _open.last().indent > indent)
            closeLevel();
        if (!_open.isEmpty() && _open.last().indent == indent) {
            // Another list type at the same depth ends the list. What remains open has smaller
            // indents, so the test below then opens the new list, inside the same outer item if
            // there is one.
            if (_open.last().tag != tag || _open.last().boxed != boxed)
                closeLevel();
            else
                closeItem();
        }
        if (_open.isEmpty() || _open.last().indent < indent) {
            _out += QLatin1Char('<') + tag + (boxed ? QStringLiteral(" class=\"checklist\"") : QString()) +
                    QLatin1Char('>');
            _open.append({tag, indent, false, boxed});
        }
        // A jump of several levels opens one list; the levels it skips are told by a class,
        // which keeps the depth when the HTML is read back.
        QStringList classes;
        // The nesting accounts for _open.size() - 1 levels and the class for the rest. Indent 0
        // followed by indent 3 opens a second list, so 3 - 1 = 2 gives ql-indent-2. On import the
        // nesting counts as 1 and the class adds 2, which makes 3 again.
        if (const int skipped = indent - int(_open.size() - 1); skipped > 0)
            classes << QStringLiteral("ql-indent-%1").arg(skipped);
        // The indent class is written with inline styles too, because the nesting alone would lose
        // the skipped levels.
        QString attributes = blockAttributes(line.attributes, _look, classes);
        if (kind == QLatin1String("checked"))
            attributes += QStringLiteral(" data-checked=\"true\"");
        else if (kind == QLatin1String("unchecked"))
            attributes += QStringLiteral(" data-checked=\"false\"");
        _out += QStringLiteral("<li") + attributes + QLatin1Char('>');
        if (boxed)
            appendBox(kind == QLatin1String("checked"));
        appendLineContent(_out, line, _look);
        // The item is left open so that a deeper line can nest its list inside it; closeItem ends
        // it later.
        _open.last().itemOpen = true;
    }

    // Without this call the last item and every list still open would lack their end tags.
    void finish() {
        while (!_open.isEmpty())
            closeLevel();
    }

private:
    // One open list. The indent is that of its items and can exceed the list's place in _open when
    // levels were skipped; itemOpen tells whether an item still waits for its end tag.
    struct Level {
        QString tag;
        int indent;
        bool itemOpen;
        bool boxed;
    };
    // The box before a checklist item: a ticked or empty check box that a browser shows and the
    // import passes over (the item's data-checked keeps the state), or a mark for pages that
    // show no form controls.
    void appendBox(bool checked) {
        if (_boxes == ChecklistBoxes::Inputs)
            _out += checked ? QStringLiteral("<input type=\"checkbox\" checked disabled>")
                            : QStringLiteral("<input type=\"checkbox\" disabled>");
        else
            _out += checked ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 ");
    }
    // Needs at least one open list. It writes nothing when the item is already closed, so
    // closeLevel can call it in any case.
    void closeItem() {
        if (_open.last().itemOpen)
            _out += QLatin1String("</li>");
        _open.last().itemOpen = false;
    }
    // The item has to end before its list. The item of the next outer list stays open, since the
    // closed list lies inside it.
    void closeLevel() {
        closeItem();
        _out += QStringLiteral("</") + _open.last().tag + QLatin1Char('>');
        _open.removeLast();
    }

    // Belongs to the caller and has to outlive the writer.
    QString& _out;
    const ChecklistBoxes _boxes;
    const HtmlLook _look;
    QList<Level> _open;
};

} // namespace

QString escapeHtml(const QString& text) {
    QString out;
    out.reserve(text.size());
    appendHtmlEscaped(out, text);
    return out;
}

// The cases that take a whole group move i past it themselves and use continue; the single-line
// cases break and reach the increment at the bottom. The line that selects a group also meets the
// condition of its inner loop, so at least one line is taken and the outer loop moves on.
QString deltaToHtml(const Delta& delta, ChecklistBoxes boxes, HtmlLook look) {
    const QList<DeltaLine> lines = deltaLines(delta);
    QString out;
    out.reserve(delta.ops().size() * 24);
    qsizetype i = 0;
    while (i < lines.size()) {
        const DeltaLine& line = lines.at(i);
        const LineKind kind = lineKind(line.attributes);
        switch (kind) {
        case LineKind::List: {
            ListWriter lists(out, boxes, look);
            while (i < lines.size() && lineKind(lines.at(i).attributes) == LineKind::List)
                lists.line(lines.at(i++));
            lists.finish();
            continue;
        }
        case LineKind::Code: {
            // Consecutive code lines are one block; its text keeps every space and break.
            out += QStringLiteral("<pre") + blockAttributes(line.attributes, look) + QLatin1Char('>');
            // Alignment and direction come from the first line of the block. Inline formatting and
            // embeds are left out. The lines "a" and "b" give a, a line break and b, with no break
            // after the last one.
            bool first = true;
            while (i < lines.size() && lineKind(lines.at(i).attributes) == LineKind::Code) {
                if (!first)
                    out += QLatin1Char('\n');
                first = false;
                for (const DeltaOp& run : lines.at(i).runs) {
                    if (!run.isEmbed())
                        appendHtmlEscaped(out, run.text);
                }
                ++i;
            }
            out += QLatin1String("</pre>");
            continue;
        }
        case LineKind::Quote: {
            // Consecutive quoted lines with the same formatting share one quote.
            const QJsonObject attributes = line.attributes;
            QStringList bar;
            if (look == HtmlLook::InlineStyles)
                bar << QStringLiteral("border-left: 4px solid #ccc") << QStringLiteral("padding-left: 16px");
            out +=
                QStringLiteral("<blockquote") + blockAttributes(attributes, look, {}, bar) + QLatin1Char('>');
            // Each <br/> ends a line, so an empty line writes nothing of its own, except at the
            // end where the quote's close would otherwise not count it.
            bool first = true;
            // The whole attribute object is compared, so a quoted line with another alignment ends
            // this quote and begins its own.
            while (i < lines.size() && lineKind(lines.at(i).attributes) == LineKind::Quote &&
                   lines.at(i).attributes == attributes) {
                if (!first)
                    out += QLatin1String("<br/>");
                first = false;
                appendRuns(out, lines.at(i), look);
                ++i;
            }
            // For the lines "a" and "" the loop writes a and one br, and this adds the second,
            // which htmlToDelta reads as two lines. At least one line was taken above, so i - 1 is
            // a valid index.
            if (lines.at(i - 1).isEmpty())
                out += QLatin1String("<br/>");
            out += QLatin1String("</blockquote>");
            continue;
        }
        case LineKind::Header: {
            // Dereferenced without a test because lineKind answers Header just when headerLevel
            // gives a value for this same attribute.
            const QString tag =
                QStringLiteral("h%1").arg(*A::headerLevel(line.attributes.value(QLatin1String(A::kHeader))));
            out += QLatin1Char('<') + tag + blockAttributes(line.attributes, look) + QLatin1Char('>');
            appendLineContent(out, line, look);
            out += QStringLiteral("</") + tag + QLatin1Char('>');
            break;
        }
        case LineKind::Paragraph:
            out += QStringLiteral("<p") + blockAttributes(line.attributes, look) + QLatin1Char('>');
            appendLineContent(out, line, look);
            out += QLatin1String("</p>");
            break;
        }
        ++i;
    }
    return out;
}

// Text that cannot be read gives nullopt, while a readable document without operations gives an
// empty string, so the two can be told apart.
std::optional<QString> deltaJsonToHtml(const QString& deltaJson) {
    const std::optional<Delta> delta = Delta::fromJson(deltaJson);
    if (!delta)
        return std::nullopt;
    return deltaToHtml(*delta, ChecklistBoxes::None, HtmlLook::InlineStyles);
}
