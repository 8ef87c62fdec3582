/*
 * Turns untrusted HTML into a reduced copy built from scratch: the input is capped, parsed by
 * libxml2, and walked node by node while a Writer emits only listed elements, with attribute
 * values that pass a check. Text is escaped again, and pictures are renamed, with their decoded
 * pixels or web addresses collected beside the markup. The walk uses its own stack of steps, and
 * its counters for depth, tables, text and elements enforce the limits. What fails a check is left
 * out or reduced to its content, so there is no error to handle.
 */
#include "core/utils/html_sanitizer.h"

#include "core/utils/html_resources.h"
#include "core/utils/xml_node_text.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <vector>

namespace HtmlSanitizer {
namespace {

// Removed together with everything inside them: code, forms, embedded documents, media and
// vector graphics (whose renderers fetch what they reference).
const QSet<QString> kDropped = {
    QStringLiteral("script"),   QStringLiteral("style"),    QStringLiteral("head"),
    QStringLiteral("title"),    QStringLiteral("iframe"),   QStringLiteral("frame"),
    QStringLiteral("frameset"), QStringLiteral("object"),   QStringLiteral("embed"),
    QStringLiteral("applet"),   QStringLiteral("svg"),      QStringLiteral("math"),
    QStringLiteral("noscript"), QStringLiteral("template"), QStringLiteral("link"),
    QStringLiteral("meta"),     QStringLiteral("base"),     QStringLiteral("form"),
    QStringLiteral("input"),    QStringLiteral("button"),   QStringLiteral("select"),
    QStringLiteral("textarea"), QStringLiteral("option"),   QStringLiteral("audio"),
    QStringLiteral("video"),    QStringLiteral("source"),   QStringLiteral("track"),
    QStringLiteral("canvas"),   QStringLiteral("map"),      QStringLiteral("area"),
    QStringLiteral("param"),    QStringLiteral("noembed"),  QStringLiteral("noframes"),
    QStringLiteral("picture"),  QStringLiteral("xml"),
};

// Written again as they are (with their checked attributes); any other element keeps only its
// content.
const QSet<QString> kKept = {
    QStringLiteral("a"),      QStringLiteral("b"),      QStringLiteral("big"),   QStringLiteral("blockquote"),
    QStringLiteral("br"),     QStringLiteral("center"), QStringLiteral("cite"),  QStringLiteral("code"),
    QStringLiteral("dd"),     QStringLiteral("del"),    QStringLiteral("dfn"),   QStringLiteral("div"),
    QStringLiteral("dl"),     QStringLiteral("dt"),     QStringLiteral("em"),    QStringLiteral("font"),
    QStringLiteral("h1"),     QStringLiteral("h2"),     QStringLiteral("h3"),    QStringLiteral("h4"),
    QStringLiteral("h5"),     QStringLiteral("h6"),     QStringLiteral("hr"),    QStringLiteral("i"),
    QStringLiteral("img"),    QStringLiteral("ins"),    QStringLiteral("kbd"),   QStringLiteral("li"),
    QStringLiteral("ol"),     QStringLiteral("p"),      QStringLiteral("pre"),   QStringLiteral("q"),
    QStringLiteral("s"),      QStringLiteral("samp"),   QStringLiteral("small"), QStringLiteral("span"),
    QStringLiteral("strike"), QStringLiteral("strong"), QStringLiteral("sub"),   QStringLiteral("sup"),
    QStringLiteral("table"),  QStringLiteral("tbody"),  QStringLiteral("td"),    QStringLiteral("tfoot"),
    QStringLiteral("th"),     QStringLiteral("thead"),  QStringLiteral("tr"),    QStringLiteral("tt"),
    QStringLiteral("u"),      QStringLiteral("ul"),     QStringLiteral("var"),
};

// Elements without an end tag, so enter() queues no closing step for them. Pictures leave enter()
// earlier, through writeImage().
const QSet<QString> kVoid = {QStringLiteral("br"), QStringLiteral("hr"), QStringLiteral("img")};

// These are in kKept as well; enter() uses this set to add the condition that the enclosing table
// was written.
const QSet<QString> kTableParts = {QStringLiteral("thead"), QStringLiteral("tbody"), QStringLiteral("tfoot"),
                                   QStringLiteral("tr"),    QStringLiteral("td"),    QStringLiteral("th")};

// Finds a match anywhere in the value, so a pattern handed in must carry its own ^ and $ to cover
// the whole of it.
bool matches(const QString& value, const QRegularExpression& re) {
    return re.match(value).hasMatch();
}

// Checks the shape only: three to eight hex digits after "#", a single word of letters, or
// rgb()/rgba() with three or four parts. A word need not be a known colour name. Surrounding
// spaces make it fail, so callers trim first where they want to allow them.
bool isColour(const QString& v) {
    static const QRegularExpression re(QStringLiteral(
        "^(#[0-9a-fA-F]{3,8}|[a-zA-Z]{1,24}|rgba?\\(\\s*[0-9.%]{1,5}(\\s*,\\s*[0-9.%]{1,5}){2,3}\\s*\\))$"));
    return matches(v, re);
}

// A whole number within [low, high], as text; empty when the value is not one.
QString boundedNumber(const QString& v, int low, int high) {
    bool ok = false;
    const int n = v.trimmed().toInt(&ok);
    if (!ok)
        return QString();
    // Out-of-range numbers are clamped, not refused, and the text is written anew from the
    // integer: "007" becomes "7", and "900" within [1, 64] becomes "64".
    return QString::number(qBound(low, n, high));
}

// A length attribute ("120" or "50%"), capped.
QString boundedLength(const QString& v, int maxPixels) {
    // With maxPixels 2048, "150%" gives "100%", "5000" gives "2048", and "12px" gives an empty
    // text because it is not a whole number.
    const QString t = v.trimmed();
    if (t.endsWith(QLatin1Char('%'))) {
        const QString n = boundedNumber(t.chopped(1), 0, 100);
        return n.isEmpty() ? QString() : n + QLatin1Char('%');
    }
    return boundedNumber(t, 0, maxPixels);
}

// Returns the trimmed, lower-case form instead of the input, so the entries of `allowed` must be
// lower case themselves.
QString oneOf(const QString& v, const QStringList& allowed) {
    const QString t = v.trimmed().toLower();
    return allowed.contains(t) ? t : QString();
}

// Font sizes are capped so that one word cannot grow to thousands of pixels.
bool isSaneFontSize(const QString& v) {
    // Expects a trimmed, lower-case value, as safeStyle() passes it. A size over its unit's cap is
    // refused, not clamped: "96px" passes and "97px" drops the declaration.
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,3}(\\.[0-9]{1,2})?)(px|pt|em|rem|%)$"));
    const QRegularExpressionMatch m = re.match(v);
    if (!m.hasMatch()) {
        return QStringList{QStringLiteral("xx-small"), QStringLiteral("x-small"), QStringLiteral("small"),
                           QStringLiteral("medium"),   QStringLiteral("large"),   QStringLiteral("x-large"),
                           QStringLiteral("xx-large"), QStringLiteral("smaller"), QStringLiteral("larger")}
            .contains(v);
    }
    // Group 2 is the optional decimal part inside group 1, which makes the unit group 3: "1.5em"
    // gives "1.5", ".5" and "em".
    const double n = m.captured(1).toDouble();
    const QString unit = m.captured(3);
    if (unit == QLatin1String("px"))
        return n <= 96;
    if (unit == QLatin1String("pt"))
        return n <= 72;
    if (unit == QLatin1String("%"))
        return n <= 400;
    // Only em and rem are left here, both multiples of another font size.
    return n <= 6;
}

// The declarations of a style attribute that only change how text looks. Nothing that loads
// (url(), image-set(), @import), positions or sizes boxes survives.
QString safeStyle(const QString& style) {
    // Parentheses are needed for rgb(). Quotes, slashes and backslashes are absent, so neither a
    // CSS comment nor an escape can disguise a word from the searches below.
    static const QRegularExpression valueChars(QStringLiteral("^[A-Za-z0-9#%., ()\\-]{1,64}$"));
    QStringList kept;
    const QStringList declarations = style.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& declaration : declarations) {
        // Splits at the first colon; a second one stays in the value, where valueChars refuses it.
        // "color: red; position: fixed" comes out as "color: red".
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString property = declaration.left(colon).trimmed().toLower();
        // Lower case here lets the searches and comparisons below work without regard to the case
        // of the input.
        const QString value = declaration.mid(colon + 1).trimmed().toLower();
        if (!matches(value, valueChars) || value.contains(QLatin1String("url")) ||
            value.contains(QLatin1String("image")) || value.contains(QLatin1String("expression")))
            continue;
        // Stays false for a property that the chain below does not name, so unknown declarations
        // are dropped by default.
        bool ok = false;
        if (property == QLatin1String("color") || property == QLatin1String("background-color"))
            ok = isColour(value);
        else if (property == QLatin1String("font-weight"))
            ok = !oneOf(value, {QStringLiteral("normal"), QStringLiteral("bold"), QStringLiteral("bolder"),
                                QStringLiteral("lighter"), QStringLiteral("100"), QStringLiteral("200"),
                                QStringLiteral("300"), QStringLiteral("400"), QStringLiteral("500"),
                                QStringLiteral("600"), QStringLiteral("700"), QStringLiteral("800"),
                                QStringLiteral("900")})
                      .isEmpty();
        else if (property == QLatin1String("font-style"))
            ok =
                !oneOf(value, {QStringLiteral("normal"), QStringLiteral("italic"), QStringLiteral("oblique")})
                     .isEmpty();
        else if (property == QLatin1String("text-decoration"))
            ok = matches(value, QRegularExpression(
                                    QStringLiteral("^((none|underline|line-through|overline)\\s*){1,3}$")));
        else if (property == QLatin1String("text-align"))
            ok = !oneOf(value, {QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("center"),
                                QStringLiteral("justify"), QStringLiteral("start"), QStringLiteral("end")})
                      .isEmpty();
        else if (property == QLatin1String("vertical-align"))
            ok = !oneOf(value, {QStringLiteral("baseline"), QStringLiteral("sub"), QStringLiteral("super"),
                                QStringLiteral("middle"), QStringLiteral("top"), QStringLiteral("bottom")})
                      .isEmpty();
        else if (property == QLatin1String("font-size"))
            ok = isSaneFontSize(value);
        if (ok)
            kept << property + QStringLiteral(": ") + value;
    }
    // Empty when no declaration survived, in which case attributesOf() writes no style attribute.
    return kept.join(QStringLiteral("; "));
}

// Links lead only where the URL opener goes, or to an anchor of the same document.
QString safeHref(const QString& href) {
    const QString t = href.trimmed();
    if (t.size() > 4096)
        return QString();
    // Takes the same characters and length as safeName(), so a link can reach any anchor name that
    // is kept. A lone "#" is refused.
    static const QRegularExpression anchor(QStringLiteral("^#[A-Za-z0-9_\\-.:]{1,128}$"));
    if (matches(t, anchor))
        return t;
    // A relative address has no scheme and fails the test below, as do schemes such as javascript:
    // and file:. What passes is written in its encoded form, not as it was typed.
    const QUrl url(t);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                          scheme == QLatin1String("mailto")))
        return QString::fromUtf8(url.toEncoded());
    return QString();
}

QString safeName(const QString& v) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_\\-.:]{1,128}$"));
    return matches(v, re) ? v : QString();
}

QString safeClass(const QString& v) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_\\- ]{1,128}$"));
    // Runs of spaces shrink to one, and a value of spaces alone becomes empty, which drops the
    // attribute.
    return matches(v, re) ? v.simplified() : QString();
}

using XmlNodeText::attribute;

// Escaping covers the double quote, so a value cannot end its attribute early and start another.
// The name is not escaped and must come from the code, never from the input.
QString attributeText(const QString& name, const QString& value) {
    return QLatin1Char(' ') + name + QStringLiteral("=\"") + value.toHtmlEscaped() + QLatin1Char('"');
}

// The formats whose decoders read only the bytes they are given.
const char* rasterFormat(const QByteArray& header) {
    // The header may go on after the type, as in "image/png;base64", hence the prefix tests. The
    // result is the format name handed to QImageReader; nullptr means the picture is not decoded.
    const QByteArray h = header.toLower();
    if (h.startsWith("image/png"))
        return "png";
    if (h.startsWith("image/jpeg") || h.startsWith("image/jpg"))
        return "jpeg";
    if (h.startsWith("image/gif"))
        return "gif";
    if (h.startsWith("image/webp"))
        return "webp";
    return nullptr;
}

// Qt's line breaking takes time that grows with the square of a word's length when it has to
// break inside it (minutes for a word of a million letters). A zero-width space every few dozen
// letters of a very long word gives it places to break at without changing what is shown.
QString breakLongWords(const QString& text) {
    // A run of 130 characters is split into 64, 64 and 2: the 65th makes the count exceed the
    // limit, gets the break before it and counts as the first of the next run.
    constexpr int kLongest = 64;
    QString out;
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (++run > kLongest) {
            out += QChar(0x200B);
            run = 1;
        }
        out += c;
    }
    return out;
}

// An absolute http or https address with a host and no user name or password in it.
std::optional<QUrl> webAddress(const QString& src) {
    // Strict mode makes a malformed address invalid, where the default mode would try to repair
    // it.
    const QUrl url(src.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}

// Walks one parsed document and builds its SafeHtml. The counters and the result are never reset,
// so each document needs a Writer of its own.
class Writer {
public:
    explicit Writer(const Limits& limits)
        : _limits(limits) {}

    SafeHtml result;

    void write(xmlNodePtr root);

private:
    // One unit of pending work: either a node still to be visited, or, with `exit` set, the
    // closing of an element whose content has been written. The flags record what entering the
    // element changed, so that closing it undoes exactly that.
    struct Step {
        xmlNodePtr node = nullptr;
        // Set for the step that closes an element after its content.
        bool exit = false;
        QString close;
        // Whether _depth was raised for this element.
        bool countedDepth = false;
        // wasTable is set for any table element, openedTable only for one that was written;
        // _tables and _writtenTables are taken back separately for that reason.
        bool openedTable = false;
        bool wasTable = false;
    };

    void pushChildren(xmlNodePtr parent);
    void enter(xmlNodePtr node);
    QString attributesOf(const QString& name, xmlNodePtr node);
    void writeImage(xmlNodePtr node);
    std::optional<QImage> decodeImage(const QString& src) const;

    // A reference, so the limits must outlive the Writer.
    const Limits& _limits;
    std::vector<Step> _steps;
    // Counts the written elements that are open, not the nesting of the source: unwrapped elements
    // take up no depth.
    int _depth = 0;
    // For every table element currently open: whether it was written as a table.
    std::vector<bool> _tables;
    // Equals the number of true entries in _tables.
    int _writtenTables = 0;
    // Counted before escaping and before break characters are added, so result.html can grow
    // longer than maxTextChars.
    qsizetype _textChars = 0;
    // Never goes down, unlike _depth: it limits the output as a whole.
    int _elements = 0;
};

// Visits the nodes in document order with an explicit stack instead of recursion, so deep nesting
// cannot exhaust the call stack. The root itself is not written, only what lies below it.
void Writer::write(xmlNodePtr root) {
    if (!root)
        return;
    pushChildren(root);
    while (!_steps.empty()) {
        // Copied before the pop, because the pop destroys the entry and enter() may reallocate the
        // vector. Closing steps are handled ahead of the caps so that the markup stays balanced.
        const Step step = _steps.back();
        _steps.pop_back();
        if (step.exit) {
            result.html += step.close;
            if (step.countedDepth)
                --_depth;
            if (step.wasTable) {
                _tables.pop_back();
                if (step.openedTable)
                    --_writtenTables;
            }
            continue;
        }
        // Past a cap, only the elements already open are closed.
        if (_textChars >= _limits.maxTextChars || _elements >= _limits.maxElements)
            continue;
        xmlNodePtr node = step.node;
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            QString text = QString::fromUtf8(reinterpret_cast<const char*>(node->content));
            // With a cap of 100 and 90 characters counted, a text of 25 is cut to 10; the next
            // node then finds the cap reached.
            if (_textChars + text.size() > _limits.maxTextChars)
                text.truncate(qMax<qsizetype>(0, _limits.maxTextChars - _textChars));
            _textChars += text.size();
            // Breaks go in before escaping; the other way round, one could land inside an entity
            // such as "&amp;" and spoil it.
            result.html += breakLongWords(text).toHtmlEscaped();
            continue;
        }
        // Other node types, comments among them, write nothing and their children are not visited.
        if (node->type == XML_ELEMENT_NODE)
            enter(node);
    }
}

void Writer::pushChildren(xmlNodePtr parent) {
    // The stack is worked from its end: children go on in reverse to come off in order.
    std::vector<xmlNodePtr> children;
    for (xmlNodePtr child = parent->children; child; child = child->next)
        children.push_back(child);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Step step;
        step.node = *it;
        _steps.push_back(step);
    }
}

// Decides between three outcomes: dropped with its content, written with checked attributes, or
// unwrapped so that only its content goes on. An element over the depth limit is unwrapped, so its
// text is not lost.
void Writer::enter(xmlNodePtr node) {
    const QString name = XmlNodeText::name(node);
    if (kDropped.contains(name))
        return;
    if (name == QLatin1String("img")) {
        writeImage(node);
        return;
    }
    Step exit;
    exit.exit = true;
    bool keep = kKept.contains(name) && _depth < _limits.maxDepth;
    if (name == QLatin1String("table")) {
        keep = keep && _writtenTables < _limits.maxTableDepth;
        // Pushed even when the table is not written, so that its rows and cells look at their own
        // table and not at a written one further out.
        _tables.push_back(keep);
        exit.wasTable = true;
        exit.openedTable = keep;
        if (keep)
            ++_writtenTables;
    } else if (kTableParts.contains(name)) {
        // Rows and cells are kept only inside a table that was itself kept; otherwise their
        // text stays apart.
        keep = keep && !_tables.empty() && _tables.back();
        // The separator follows the content: a row of cells "a" and "b" in an unwrapped table
        // becomes "a b " and a line break, where plain unwrapping would give "ab".
        if (!keep)
            exit.close = name == QLatin1String("tr") ? QStringLiteral("<br>") : QStringLiteral(" ");
    }
    if (keep)
        ++_elements;
    // Returns without a closing step and without raising _depth, since nothing can be nested in
    // these.
    if (keep && kVoid.contains(name)) {
        result.html += QLatin1Char('<') + name + attributesOf(name, node) + QLatin1Char('>');
        return;
    }
    if (keep) {
        result.html += QLatin1Char('<') + name + attributesOf(name, node) + QLatin1Char('>');
        exit.close = QStringLiteral("</") + name + QLatin1Char('>');
        exit.countedDepth = true;
        ++_depth;
    }
    // The closing step must go on before the children: the stack is worked from its end, so it
    // comes off once they and everything below them are done.
    _steps.push_back(exit);
    pushChildren(node);
}

// Builds the list from the names asked for here, so an attribute not mentioned, such as onclick or
// id, is never copied. The first four apply to any written element, the rest depend on its name.
QString Writer::attributesOf(const QString& name, xmlNodePtr node) {
    QString out;
    const auto add = [&out](const QString& attr, const QString& value) {
        // The checks answer a refused value with an empty text, so the attribute is left out
        // altogether instead of being written empty.
        if (!value.isEmpty())
            out += attributeText(attr, value);
    };
    add(QStringLiteral("dir"), oneOf(attribute(node, "dir"),
                                     {QStringLiteral("ltr"), QStringLiteral("rtl"), QStringLiteral("auto")}));
    add(QStringLiteral("align"),
        oneOf(attribute(node, "align"), {QStringLiteral("left"), QStringLiteral("right"),
                                         QStringLiteral("center"), QStringLiteral("justify")}));
    add(QStringLiteral("class"), safeClass(attribute(node, "class")));
    add(QStringLiteral("style"), safeStyle(attribute(node, "style")));
    if (name == QLatin1String("a")) {
        add(QStringLiteral("href"), safeHref(attribute(node, "href")));
        add(QStringLiteral("name"), safeName(attribute(node, "name")));
    } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
        // Clamped to keep one cell from spanning a huge grid: "1000" becomes "64" and "0" becomes
        // "1".
        add(QStringLiteral("colspan"), boundedNumber(attribute(node, "colspan"), 1, 64));
        add(QStringLiteral("rowspan"), boundedNumber(attribute(node, "rowspan"), 1, 64));
        add(QStringLiteral("width"), boundedLength(attribute(node, "width"), 2048));
        add(QStringLiteral("valign"),
            oneOf(attribute(node, "valign"),
                  {QStringLiteral("top"), QStringLiteral("middle"), QStringLiteral("bottom")}));
        const QString bg = attribute(node, "bgcolor");
        add(QStringLiteral("bgcolor"), isColour(bg) ? bg : QString());
    } else if (name == QLatin1String("table")) {
        add(QStringLiteral("border"), boundedNumber(attribute(node, "border"), 0, 8));
        add(QStringLiteral("cellpadding"), boundedNumber(attribute(node, "cellpadding"), 0, 32));
        add(QStringLiteral("cellspacing"), boundedNumber(attribute(node, "cellspacing"), 0, 32));
        add(QStringLiteral("width"), boundedLength(attribute(node, "width"), 2048));
        const QString bg = attribute(node, "bgcolor");
        add(QStringLiteral("bgcolor"), isColour(bg) ? bg : QString());
    } else if (name == QLatin1String("font")) {
        const QString colour = attribute(node, "color");
        add(QStringLiteral("color"), isColour(colour) ? colour : QString());
        // Absolute sizes 1 to 7 or relative ones such as "+2"; "12" is refused, not clamped.
        static const QRegularExpression size(QStringLiteral("^[+-]?[1-7]$"));
        const QString s = attribute(node, "size").trimmed();
        add(QStringLiteral("size"), matches(s, size) ? s : QString());
    } else if (name == QLatin1String("ol")) {
        add(QStringLiteral("start"), boundedNumber(attribute(node, "start"), -100000, 100000));
        // Compared without oneOf(), which would lower the case: "a" and "A" number a list
        // differently.
        const QString type = attribute(node, "type").trimmed();
        add(QStringLiteral("type"), QStringList{QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("A"),
                                                QStringLiteral("i"), QStringLiteral("I")}
                                            .contains(type)
                                        ? type
                                        : QString());
    } else if (name == QLatin1String("ul")) {
        add(QStringLiteral("type"),
            oneOf(attribute(node, "type"),
                  {QStringLiteral("disc"), QStringLiteral("circle"), QStringLiteral("square")}));
    } else if (name == QLatin1String("hr")) {
        add(QStringLiteral("width"), boundedLength(attribute(node, "width"), 2048));
    }
    return out;
}

std::optional<QImage> Writer::decodeImage(const QString& src) const {
    return decodeRasterDataImage(src, _limits);
}

// Writes a picture under a name from here, never under its original address. The view finds the
// pixels or the web address by looking that name up in result.images or result.remoteImages.
void Writer::writeImage(xmlNodePtr node) {
    const QString alt = attribute(node, "alt").left(256);
    const QString src = attribute(node, "src");
    QUrl name;
    name.setScheme(kImageScheme);
    if (const std::optional<QString> asset = HtmlResources::assetPath(QUrl(src.trimmed()))) {
        // The application's own pictures are loaded by the view from its assets.
        name.setPath(kAssetPathPrefix + *asset);
    } else {
        // Decoded and remote pictures share one cap. Without room, nothing is decoded and the
        // alternative text takes the picture's place.
        const bool room = result.images.size() + result.remoteImages.size() < _limits.maxImages;
        const std::optional<QUrl> remote = _limits.keepRemoteImages ? webAddress(src) : std::nullopt;
        std::optional<QImage> image;
        if (room && !remote)
            image = decodeImage(src);
        if (room && remote) {
            // Entries are never removed, so the size plus one is a number not used before in this
            // document. The two maps count separately, told apart by their path prefixes.
            name.setPath(kRemotePathPrefix + QString::number(result.remoteImages.size() + 1));
            result.remoteImages.insert(name, *remote);
        } else if (image) {
            name.setPath(kImagePathPrefix + QString::number(result.images.size() + 1));
            result.images.insert(name, *image);
        } else {
            // What the picture was meant to show, as text.
            if (!alt.isEmpty())
                result.html += alt.toHtmlEscaped();
            return;
        }
    }
    QString out = QStringLiteral("<img") + attributeText(QStringLiteral("src"), name.toString());
    if (!alt.isEmpty())
        out += attributeText(QStringLiteral("alt"), alt);
    // "5000" is written as "2048" and "0" as "1"; "50%" is not a whole number and drops the
    // attribute.
    const QString width = boundedNumber(attribute(node, "width"), 1, 2048);
    const QString height = boundedNumber(attribute(node, "height"), 1, 2048);
    if (!width.isEmpty())
        out += attributeText(QStringLiteral("width"), width);
    if (!height.isEmpty())
        out += attributeText(QStringLiteral("height"), height);
    result.html += out + QLatin1Char('>');
}

// The input cut to the byte cap, without splitting a character.
QByteArray cappedUtf8(const QString& html, qsizetype maxBytes) {
    // The cap is in bytes, not characters, so the cut is made on the encoded form.
    QByteArray bytes = html.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype end = maxBytes;
    // Bytes of the form 10xxxxxx continue a character. "aé" is 61 C3 A9: with a cap of 2 the cut
    // would fall before A9, so it moves back before C3 and leaves "a".
    while (end > 0 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}
} // namespace

// Runs its checks from cheap to costly: length of the text, scheme, named format, decoded size,
// pixel count, and only then the decoding. With maxImageBytes at 3000 the first check lets 4256
// characters through, 256 of them for the header.
std::optional<QImage> decodeRasterDataImage(const QString& src, const Limits& limits) {
    // Base64 makes four characters of three bytes; anything longer is over the cap anyway.
    if (src.size() > limits.maxImageBytes / 3 * 4 + 256)
        return std::nullopt;
    const QUrl url(src.trimmed());
    if (url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QByteArray whole = url.toEncoded(QUrl::RemoveScheme);
    const char* format = rasterFormat(whole.left(whole.indexOf(',')));
    if (!format)
        return std::nullopt;
    const std::optional<QByteArray> bytes = HtmlResources::decodeDataUrl(url);
    if (!bytes || bytes->isEmpty() || bytes->size() > limits.maxImageBytes)
        return std::nullopt;
    // QBuffer works on this array without copying it, so the array must be declared before the
    // buffer and stay alive until the reader is done.
    QByteArray data = *bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The named decoder only: content that claims to be a PNG but is an SVG is not read as one.
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // Asks for the dimensions before the pixels are read, so an oversized picture is refused
    // without allocating its memory. The product is taken in 64 bits: 65536 by 65536 would
    // overflow an int.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > limits.maxImagePixels)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

// Blank input, or input the parser makes no document of, gives an empty result. The limits are
// used by reference during the call only.
SafeHtml sanitize(const QString& html, const Limits& limits) {
    Writer writer(limits);
    const QByteArray input = cappedUtf8(html, limits.maxInputBytes);
    if (input.trimmed().isEmpty())
        return writer.result;
    xmlInitParser();
    // No HTML_PARSE_HUGE: the parser's own depth limit stays, and what lies deeper is dropped.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                        HTML_PARSE_COMPACT;
    // The cast to int relies on maxInputBytes fitting an int. The encoding is named because
    // cappedUtf8() always produces UTF-8, whatever the document claims about itself.
    htmlDocPtr doc = htmlReadMemory(input.constData(), int(input.size()), nullptr, "UTF-8", options);
    if (!doc)
        return writer.result;
    // libxml2 lays out a document's leading fields like those of a node, which allows the cast;
    // write() reads only the children of its root.
    writer.write(reinterpret_cast<xmlNodePtr>(doc));
    // Freed only after the walk, whose steps point into the tree. The result holds its own strings
    // and no nodes.
    xmlFreeDoc(doc);
    return writer.result;
}

} // namespace HtmlSanitizer
