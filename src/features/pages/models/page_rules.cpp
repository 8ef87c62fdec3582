/*
 * Turns raw page data into what the page screens show: templates from JSON, chip labels, filled
 * placeholders, a background colour, gutter sizes and public links. The functions keep no state
 * between calls apart from constant lookup tables, so they can be called in whatever order suits.
 * Input that cannot be used mostly ends in an empty optional or a default rather than an error.
 * The web addresses share one path: a setting or base URL is cut down to its origin by webOrigin,
 * and a fallback steps in when that comes back empty.
 */
#include "features/pages/models/page_rules.h"

#include "core/utils/api_path.h"
#include "core/utils/asset_loader.h"
#include "core/utils/color_utils.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/translations.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace PageRules {

// The ids must stay equal to keys of the table in templateLabel, which is how these entries get a
// translated name.
QList<PageTemplateInfo> builtInTemplates() {
    return {
        {QStringLiteral("dashboard"), QStringLiteral("📊 Dashboard"),
         QStringLiteral(
             "<h1>Dashboard</h1>\n<p>Welcome to your workspace: {{workspace_name}}</p>\n<ul>\n"
             "  <li>Total Notes: {{total_notes}}</li>\n  <li>Today's Focus: {{today_focus_time}}</li>\n"
             "  <li>Active Goals: {{active_goals}}</li>\n</ul>\n")},
        {QStringLiteral("project_summary"), QStringLiteral("📋 Project Summary"),
         QStringLiteral("<h1>Project Summary</h1>\n<h2>{{workspace_name}}</h2>\n<p>Status: On Track</p>\n"
                        "<p>Last Updated: {{current_date}}</p>\n")},
        {QStringLiteral("meeting_notes"), QStringLiteral("📝 Meeting Notes"),
         QStringLiteral(
             "<h1>Meeting Notes</h1>\n<h2>{{workspace_name}}</h2>\n<h3>Date: {{current_date}}</h3>\n"
             "<ul>\n  <li>Agenda Item 1</li>\n  <li>Agenda Item 2</li>\n  <li>Action Items</li>\n</ul>\n")},
    };
}

// All or nothing: one malformed entry rejects the whole file, so the caller never gets a partial
// list. An empty "templates" array is valid and gives an empty list, which is not the same as
// none.
std::optional<QList<PageTemplateInfo>> parseTemplates(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue list = doc.object().value(QStringLiteral("templates"));
    if (!list.isArray())
        return std::nullopt;
    QList<PageTemplateInfo> templates;
    for (const QJsonValue& entry : list.toArray()) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject object = entry.toObject();
        const QJsonValue id = object.value(QStringLiteral("id"));
        const QJsonValue name = object.value(QStringLiteral("name"));
        const QJsonValue html = object.value(QStringLiteral("html"));
        if (!id.isString() || !name.isString() || !html.isString())
            return std::nullopt;
        templates << PageTemplateInfo{id.toString(), name.toString(), html.toString()};
    }
    return templates;
}

QString templateLabel(const PageTemplateInfo& info) {
    // Holds member function pointers rather than texts: the table is built once, but the text is
    // fetched on each call and so follows the current language.
    static const QHash<QString, QString (Translations::*)() const> names{
        {QStringLiteral("dashboard"), &Translations::dashboardTemplate},
        {QStringLiteral("project_summary"), &Translations::projectSummaryTemplate},
        {QStringLiteral("meeting_notes"), &Translations::meetingNotesTemplate},
        {QStringLiteral("weekly_review"), &Translations::weeklyReviewTemplate},
    };
    const auto name = names.constFind(info.id);
    if (name == names.constEnd())
        return info.name;
    // The picture is what stands before the first blank, when the name opens with one.
    const qsizetype blank = info.name.indexOf(QLatin1Char(' '));
    // For "📊 Dashboard" the emoji takes two UTF-16 units, so the blank is at index 2 and left(3)
    // keeps the picture with its blank. A name that opens with a letter or digit, or has no blank,
    // is replaced as a whole.
    const bool pictured = blank > 0 && !info.name.at(0).isLetterOrNumber();
    const QString text = (t().*(*name))();
    return pictured ? info.name.left(blank + 1) + text : text;
}

QString currentDateText(const QDate& day) {
    // Fixed English names, independent of the locale. QDate counts months from 1, so March reads
    // months[2].
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!day.isValid())
        return QString();
    return QStringLiteral("%1 %2, %3")
        .arg(QLatin1String(months[day.month() - 1]))
        .arg(day.day())
        .arg(day.year(), 4, 10, QLatin1Char('0'));
}

QString fillPlaceholders(const QString& html, const PlaceholderValues& values) {
    // The workspace name goes in first, so a name that itself contains "{{total_notes}}" has that
    // part filled in by a later step.
    QString out = html;
    out.replace(QStringLiteral("{{workspace_name}}"), values.workspaceName);
    out.replace(QStringLiteral("{{current_date}}"), currentDateText(values.today));
    out.replace(QStringLiteral("{{total_notes}}"), QString::number(values.totalNotes));
    out.replace(QStringLiteral("{{today_focus_time}}"), QStringLiteral("0h 0m"));
    out.replace(QStringLiteral("{{active_goals}}"), QString::number(values.activeGoals));
    return out;
}

// Names match without regard to case or surrounding blanks: " Grey " gives 0xFF9E9E9E. A text
// starting with "#" is decided by readHexColor alone and never reaches the names.
std::optional<QColor> _parseColor(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('#')))
        return readHexColor(trimmed);
    static const QList<QPair<QString, QRgb>> names = {
        {QStringLiteral("white"), 0xFFFFFFFF},  {QStringLiteral("black"), 0xFF000000},
        {QStringLiteral("red"), 0xFFF44336},    {QStringLiteral("green"), 0xFF4CAF50},
        {QStringLiteral("blue"), 0xFF2196F3},   {QStringLiteral("yellow"), 0xFFFFEB3B},
        {QStringLiteral("orange"), 0xFFFF9800}, {QStringLiteral("purple"), 0xFF9C27B0},
        {QStringLiteral("pink"), 0xFFE91E63},   {QStringLiteral("gray"), 0xFF9E9E9E},
        {QStringLiteral("grey"), 0xFF9E9E9E},   {QStringLiteral("transparent"), 0x00000000},
    };
    const QString lower = trimmed.toLower();
    for (const auto& [name, rgba] : names) {
        // fromRgba keeps the alpha byte, which "transparent" (alpha 0) depends on; the plain QRgb
        // constructor of QColor would make it opaque black.
        if (name == lower)
            return QColor::fromRgba(rgba);
    }
    return std::nullopt;
}

std::optional<QColor> _extractBackgroundColor(const QString& html) {
    static const QRegularExpression style(QStringLiteral("<style[^>]*>(.*?)</style>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    // The greedy [^}]* runs to the end of the rule and backtracks, so the last matching
    // declaration wins: in "body { background: red; background-color: blue; }" the capture is
    // "blue". The pattern needs the semicolon after the value.
    static const QRegularExpression body(
        QStringLiteral("body\\s*\\{[^}]*background(?:-color)?\\s*:\\s*([^;]+);"));
    const QRegularExpressionMatch sheet = style.match(html);
    if (!sheet.hasMatch())
        return std::nullopt;
    const QRegularExpressionMatch rule = body.match(sheet.captured(1));
    if (!rule.hasMatch())
        return std::nullopt;
    return _parseColor(rule.captured(1).trimmed());
}

// An empty text counts as one line, and a trailing line feed opens another: "a\n" has two.
qsizetype lineCount(const QString& text) {
    return text.count(QLatin1Char('\n')) + 1;
}

int _gutterLineCount(const QString& text) {
    return int(std::clamp<qsizetype>(lineCount(text), 1, 9999));
}

int _getLineNumberWidth(const QString& text) {
    const int digits = int(QString::number(lineCount(text)).size());
    // Up to two digits give at most 40, three give 48, five give 64, and from seven digits on the
    // width stays at 80.
    return qBound(40, 8 * digits + 24, 80);
}

namespace {
// The origin (scheme, host and port) of an http or https address; empty for any other.
QString webOrigin(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
        url.host().isEmpty())
        return {};
    // The port survives because only path, query, fragment and user info are removed, so a link
    // never carries a login name out of the settings.
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded | QUrl::StripTrailingSlash);
}

// A failed load, broken JSON, a missing key and a value that is not a string all come back as an
// empty string, so callers need a single check. The file is loaded again on each call.
QString websiteSetting(const AssetLoader& assets, const QString& key) {
    bool ok = false;
    const QByteArray json = assets.load(QStringLiteral("config/website.json"), &ok);
    return ok ? QJsonDocument::fromJson(json).object().value(key).toString() : QString();
}
} // namespace

QString publicLink(const QString& baseUrl, const QString& kind, const QString& token,
                   const QString& fallbackOrigin) {
    QString origin = webOrigin(baseUrl);
    if (origin.isEmpty())
        origin = fallbackOrigin;
    // The origin may come from the caller's fallback, which has not passed through webOrigin.
    // Without this a trailing slash there would double the one that opens "/community/".
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin + QStringLiteral("/community/") + kind + QLatin1Char('/') + ApiPath::encodeSegment(token);
}

QString publicWebOrigin(const AssetLoader& assets) {
    // Order is priority. A "public_web_origin" that is present but unusable is passed over just
    // like a missing one.
    for (const QString& key : {QStringLiteral("public_web_origin"), QStringLiteral("base_url")}) {
        const QString origin = webOrigin(websiteSetting(assets, key));
        if (!origin.isEmpty())
            return origin;
    }
    return QStringLiteral("https://tolvane.app");
}

QString placeholderShareLink(const AssetLoader& assets) {
    const QString link = websiteSetting(assets, QStringLiteral("placeholder_share_link"));
    // The configured link is used as written, path included; unlike the origins above it is not
    // checked or shortened.
    return link.isEmpty() ? QStringLiteral("https://tolvane.app/p/coming-soon") : link;
}

} // namespace PageRules
