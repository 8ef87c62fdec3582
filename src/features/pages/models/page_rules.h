#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class AssetLoader;

// A starting template of the page editor.
struct PageTemplateInfo {
    QString id;
    QString name;
    QString html;
    bool operator==(const PageTemplateInfo&) const = default;
};

// The live values the preview puts in place of a page's placeholders.
struct PlaceholderValues {
    QString workspaceName;
    QDate today;
    int totalNotes = 0;
    int activeGoals = 0;
};

namespace PageRules {

// The three templates offered when the shipped template file cannot be read.
QList<PageTemplateInfo> builtInTemplates();
// The templates of a template file ({"templates": [{"id", "name", "html"}, ...]}); none when
// the text is not such a file or any entry lacks one of its texts.
std::optional<QList<PageTemplateInfo>> parseTemplates(const QByteArray& json);
// A template's name as its chip shows it: the shipped templates in the interface's language
// (after the picture their file gives them), any other as its file names it.
QString templateLabel(const PageTemplateInfo& info);

// "Mar 7, 2026".
QString currentDateText(const QDate& day);
// Replaces "{{workspace_name}}", "{{current_date}}", "{{total_notes}}", "{{today_focus_time}}"
// and "{{active_goals}}" in this order, each step working on the result of the previous one.
QString fillPlaceholders(const QString& html, const PlaceholderValues& values);

// The colour of a page style: "#" followed by hexadecimal digits read as 0xFF… (32-bit ARGB),
// else one of a few colour names; none for anything else.
std::optional<QColor> _parseColor(const QString& text);
// The body background of the page's first style block, when it names a colour.
std::optional<QColor> _extractBackgroundColor(const QString& html);

// Lines of the source field's gutter: the pieces the text splits into at line feeds.
qsizetype lineCount(const QString& text);
// The numbers the gutter shows: the line count clamped to 1..9999.
int _gutterLineCount(const QString& text);
// Width of the gutter: 8 pixels per digit of the (unclamped) line count plus 24, within 40..80.
int _getLineNumberWidth(const QString& text);

// The public address of a shared note or page: the origin of the server's base URL (or the
// fallback origin when it is not an http or https address with a host), "/community/", the kind,
// "/" and the token (percent-encoded as one path segment).
QString publicLink(const QString& baseUrl, const QString& kind, const QString& token,
                   const QString& fallbackOrigin);

// Deployment settings of the web site ("config/website.json"): the public web origin used when
// the server's address is unusable (its "public_web_origin", else its "base_url", else the
// built-in site), and the fixed address the preview's share action copies.
QString publicWebOrigin(const AssetLoader& assets);
QString placeholderShareLink(const AssetLoader& assets);

} // namespace PageRules
