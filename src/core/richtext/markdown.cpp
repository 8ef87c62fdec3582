/*
 * Converts both ways between Markdown text and the Delta document. Reading goes through HTML:
 * markdownToDelta has markdownToHtml render the text with md4c and gives the result to
 * htmlToDelta, and a failure at either step ends the import. Writing starts from deltaLines:
 * deltaToMarkdown turns neighbouring list lines, and neighbouring code lines, into one block, and
 * other lines that hold something into a block of their own. Outside code blocks, inlineMarkdown
 * writes the runs of a line and escapes their text.
 */
#include "core/richtext/markdown.h"

#include "core/richtext/delta_attributes.h"
#include "core/richtext/delta_lines.h"
#include "core/richtext/html_to_delta.h"

#include <QRegularExpression>
#include <md4c-html.h>

namespace A = DeltaAttributes;

std::optional<QString> markdownToHtml(const QString& markdown, QString* error) {
    const QByteArray bytes = markdown.toUtf8();
    // The limit counts UTF-8 bytes, not QString characters, so "é" counts as two. A text of
    // exactly the limit still passes.
    if (bytes.size() > Markdown::kMaxMarkdownBytes) {
        if (error)
            *error = QStringLiteral("the document is too large");
        return std::nullopt;
    }
    QByteArray html;
    html.reserve(bytes.size() * 2);
    // md4c hands over the HTML in pieces that are not null-terminated, so the size must go along
    // with each append. The lambda captures nothing, because it has to convert to a plain C
    // callback; the buffer travels through the user pointer instead.
    const auto sink = [](const MD_CHAR* text, MD_SIZE size, void* target) {
        static_cast<QByteArray*>(target)->append(text, qsizetype(size));
    };
    if (md_html(bytes.constData(), MD_SIZE(bytes.size()), sink, &html, MD_DIALECT_GITHUB,
                MD_HTML_FLAG_SKIP_UTF8_BOM) != 0) {
        if (error)
            *error = QStringLiteral("the Markdown cannot be read");
        return std::nullopt;
    }
    return QString::fromUtf8(html);
}

std::optional<Delta> markdownToDelta(const QString& markdown, QString* error) {
    const std::optional<QString> html = markdownToHtml(markdown, error);
    if (!html)
        return std::nullopt;
    // The HTML meets the size and depth limits of htmlToDelta as well, so Markdown that passed its
    // own limit can still be refused here.
    return htmlToDelta(*html, error);
}

namespace {

QString escapeText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Only characters that can carry meaning in the middle of a line are escaped here. Those
        // that matter just at its start, such as "#" or "-", are left to escapeLineStart.
        if (QStringView(u"\\`*_[]<>~|").contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// A line whose text would read as a heading, list item, quote or rule keeps its first
// character literal.
QString escapeLineStart(const QString& line) {
    static const QRegularExpression blockStart(QStringLiteral("^(\\s*)([#+\\-=>]|\\d+[.)])"));
    const QRegularExpressionMatch m = blockStart.match(line);
    if (!m.hasMatch())
        return line;
    // The backslash goes before the last character of the marker: "# a" becomes "\# a", while "12.
    // a" matches "12." and becomes "12\. a", since a backslash before a digit would show up as
    // text.
    const qsizetype at = m.capturedStart(2) + m.capturedLength(2) - 1;
    return line.left(at) + QLatin1Char('\\') + line.mid(at);
}

QString codeSpan(const QString& text) {
    QString fence = QStringLiteral("`");
    // Backslashes do not escape inside a code span, so the fence has to be longer than any run of
    // backticks in the text: "a``b" gets three. A text that begins or ends with a backtick is also
    // padded with spaces, which keeps it apart from the fence.
    while (text.contains(fence))
        fence += QLatin1Char('`');
    const bool pad = text.startsWith(QLatin1Char('`')) || text.endsWith(QLatin1Char('`'));
    return fence + (pad ? QStringLiteral(" ") : QString()) + text + (pad ? QStringLiteral(" ") : QString()) +
           fence;
}

QString inlineMarkdown(const DeltaLine& line) {
    QString out;
    for (const DeltaOp& run : line.runs) {
        if (run.isEmbed()) {
            // An embed without an accepted image source writes nothing.
            if (const auto src = A::allowedImageSource(run.embed.value(QLatin1String("image")).toString()))
                out += QStringLiteral("![](") +
                       QString(*src).replace(QLatin1Char(' '), QStringLiteral("%20")) + QLatin1Char(')');
            continue;
        }
        const QJsonObject& a = run.attributes;
        // Markers must touch the text they format, so surrounding spaces stay outside them.
        qsizetype start = 0;
        while (start < run.text.size() && run.text.at(start).isSpace())
            ++start;
        qsizetype end = run.text.size();
        while (end > start && run.text.at(end - 1).isSpace())
            --end;
        // A run of spaces alone has nothing for markers to touch, so it goes out unformatted.
        if (start == end) {
            out += run.text;
            continue;
        }
        const QString core = run.text.mid(start, end - start);
        const QString before = run.text.left(start);
        const QString after = run.text.mid(end);
        // The wrapping order matters. Code is innermost, because markers inside a code span would
        // be read as text, and the link goes around everything else. A bold italic " a " comes out
        // as " ***a*** ".
        QString body = A::isOn(a.value(QLatin1String(A::kCode))) ? codeSpan(core) : escapeText(core);
        if (A::isOn(a.value(QLatin1String(A::kStrike))))
            body = QStringLiteral("~~") + body + QStringLiteral("~~");
        if (A::isOn(a.value(QLatin1String(A::kItalic))))
            body = QLatin1Char('*') + body + QLatin1Char('*');
        if (A::isOn(a.value(QLatin1String(A::kBold))))
            body = QStringLiteral("**") + body + QStringLiteral("**");
        if (const auto link = A::allowedLink(a.value(QLatin1String(A::kLink)).toString())) {
            // A space or parenthesis could end the target early, so these are percent-encoded.
            QString target = *link;
            target.replace(QLatin1Char(' '), QStringLiteral("%20"))
                .replace(QLatin1Char('('), QStringLiteral("%28"))
                .replace(QLatin1Char(')'), QStringLiteral("%29"));
            body = QLatin1Char('[') + body + QStringLiteral("](") + target + QLatin1Char(')');
        }
        out += before + body + after;
    }
    return out;
}

} // namespace

QString markdownTitleLine(const QString& title) {
    // simplified() turns line breaks into single spaces, which keeps the whole title inside the
    // heading.
    const QString line = title.simplified();
    if (line.isEmpty())
        return QString();
    // A "#" of the title itself would otherwise close the heading or start it again.
    return QStringLiteral("# ") + escapeText(line).replace(QLatin1Char('#'), QStringLiteral("\\#"));
}

QString deltaToMarkdown(const Delta& delta) {
    const QList<DeltaLine> lines = deltaLines(delta);
    QStringList blocks;
    qsizetype i = 0;
    while (i < lines.size()) {
        const DeltaLine& line = lines.at(i);
        switch (lineKind(line.attributes)) {
        case LineKind::List: {
            QStringList items;
            // One counter per indent level, indexed directly, so the indent must stay within 0 to
            // 8. An item clears the counters deeper than its own: ordered items at indents 0, 1,
            // 1, 0, 1 are numbered 1, 1, 2, 2, 1.
            QList<int> numbers(9, 0);
            while (i < lines.size() && lineKind(lines.at(i).attributes) == LineKind::List) {
                const DeltaLine& item = lines.at(i++);
                const QString kind = item.attributes.value(QLatin1String(A::kList)).toString();
                const int indent = A::indentLevel(item.attributes.value(QLatin1String(A::kIndent)));
                for (int deeper = indent + 1; deeper < numbers.size(); ++deeper)
                    numbers[deeper] = 0;
                QString marker;
                if (kind == QLatin1String("ordered"))
                    marker = QString::number(++numbers[indent]) + QStringLiteral(". ");
                else if (kind == QLatin1String("checked"))
                    marker = QStringLiteral("- [x] ");
                else if (kind == QLatin1String("unchecked"))
                    marker = QStringLiteral("- [ ] ");
                else
                    marker = QStringLiteral("- ");
                items << QString(indent * 4, QLatin1Char(' ')) + marker + inlineMarkdown(item);
            }
            blocks << items.join(QLatin1Char('\n'));
            // The inner loop has already moved i past the last item, so the step at the end of the
            // outer loop must be skipped; otherwise the line after the list would be lost. The
            // code case does the same.
            continue;
        }
        case LineKind::Code: {
            QStringList code;
            while (i < lines.size() && lineKind(lines.at(i).attributes) == LineKind::Code) {
                QString text;
                for (const DeltaOp& run : lines.at(i++).runs) {
                    if (!run.isEmbed())
                        text += run.text;
                }
                code << text;
            }
            const QString body = code.join(QLatin1Char('\n'));
            // Code is written unescaped, so the fence grows until the body does not contain it: a
            // body with three backticks in a row gets a fence of four.
            QString fence = QStringLiteral("```");
            while (body.contains(fence))
                fence += QLatin1Char('`');
            blocks << fence + QLatin1Char('\n') + body + QLatin1Char('\n') + fence;
            continue;
        }
        case LineKind::Header: {
            // Dereferenced without a check: lineKind may answer Header only where headerLevel
            // gives a value.
            const int level = *A::headerLevel(line.attributes.value(QLatin1String(A::kHeader)));
            if (!line.isEmpty())
                blocks << QString(level, QLatin1Char('#')) + QLatin1Char(' ') + inlineMarkdown(line);
            break;
        }
        case LineKind::Quote:
            // The text is escaped before "> " is put in front, so the quote's own marker stays
            // active.
            if (!line.isEmpty())
                blocks << QStringLiteral("> ") + escapeLineStart(inlineMarkdown(line));
            break;
        case LineKind::Paragraph:
            if (!line.isEmpty())
                blocks << escapeLineStart(inlineMarkdown(line));
            break;
        }
        ++i;
    }
    if (blocks.isEmpty())
        return QString();
    return blocks.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}
