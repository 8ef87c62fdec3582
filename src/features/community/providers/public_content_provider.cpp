/*
 * Fetches one published note or page by its token and holds its title, HTML and appearance as
 * state. Two provider families build the same notifier and differ only in the kind they pass,
 * which picks the endpoint. load marks the state as loading, requests and checks the content, then
 * publishes the fields in one set; a failure publishes a message instead and leaves earlier
 * content in place. PublicContentRules stands apart and keeps no state: it turns text into colours
 * and colours into CSS.
 */
#include "features/community/providers/public_content_provider.h"

#include "core/managers/api_manager.h"
#include "core/managers/app_managers.h"
#include "core/managers/user_activity_logger.h"
#include "core/utils/api_path.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"

#include <QJsonDocument>
#include <QJsonObject>

// Error and loading are taken exactly as passed, so a call with no error clears the old one. A
// content field passed as nullopt keeps its value, which means a copy cannot unset a field again.
PublicContentState PublicContentState::copyWith(std::optional<QString> error_, bool isLoading_,
                                                std::optional<QString> title_, std::optional<QString> html_,
                                                std::optional<QString> paperColor_,
                                                std::optional<QString> author_,
                                                std::optional<QString> coverImage_,
                                                std::optional<QString> emoji_) const {
    PublicContentState next = *this;
    next.isLoading = isLoading_;
    next.error = std::move(error_);
    if (title_)
        next.title = title_;
    if (html_)
        next.html = html_;
    if (paperColor_)
        next.paperColor = paperColor_;
    if (author_)
        next.author = author_;
    if (coverImage_)
        next.coverImage = coverImage_;
    if (emoji_)
        next.emoji = emoji_;
    return next;
}

PublicContentNotifier::PublicContentNotifier(ApiManager* api, QString token, QString kind,
                                             UserActivityLogger* log, QObject* parent)
    : StateHolder(PublicContentState(), parent)
    , _api(api)
    , _log(log)
    , _token(std::move(token))
    , _kind(std::move(kind)) {
}

namespace {
// Missing and null both give nullopt, which copyWith reads as "keep"; an empty string is a value
// and does replace the old one.
std::optional<QString> textOf(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw std::runtime_error(QStringLiteral("\"%1\" is not a string").arg(key).toStdString());
    return value.toString();
}
} // namespace

QCoro::Task<> PublicContentNotifier::load() {
    set(state().copyWith(std::nullopt, true));
    try {
        if (!_api)
            throw ApiError(QStringLiteral("No server connection is configured"));
        // The token is one encoded segment: it can never reach another endpoint.
        const QString path =
            ApiPath(_kind == QLatin1String("page") ? QStringLiteral("page") : QStringLiteral("note"))
                .segment(_token)
                .toString();
        const ApiResponse response = co_await _api->get(path);
        // A status other than 200 goes into the state without a log entry, unlike the errors
        // handled by the last catch.
        if (response.statusCode != 200) {
            set(state().copyWith(QStringLiteral("Failed to load content (%1)").arg(response.statusCode),
                                 false));
            co_return;
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(response.body, &error);
        if (error.error != QJsonParseError::NoError)
            throw std::runtime_error(("FormatException: " + error.errorString()).toStdString());
        if (!doc.isObject())
            throw std::runtime_error("FormatException: the answer is not a JSON object");
        // The fields are all read before set runs, so one of the wrong type throws before any part
        // of the answer is published.
        const QJsonObject object = doc.object();
        set(state().copyWith(
            std::nullopt, false, textOf(object, QStringLiteral("title")),
            textOf(object, QStringLiteral("html")), textOf(object, QStringLiteral("paper_color")),
            textOf(object, QStringLiteral("author")), textOf(object, QStringLiteral("cover_image")),
            textOf(object, QStringLiteral("emoji"))));
    } catch (const ApiAborted&) {
        // The client is closing: nothing to show or log.
        co_return;
    } catch (const std::exception& e) {
        const QString description = QString::fromUtf8(e.what());
        set(state().copyWith(QStringLiteral("Error loading content: ") + description, false));
        if (_log)
            spawn(_log->logError(QStringLiteral("Public content load error: ") + description, std::nullopt,
                                 QStringLiteral("PublicContentNotifier")),
                  QStringLiteral("PublicContentNotifier.load"));
    }
}

const ProviderFamily<PublicContentNotifier, QString>
    publicNoteProvider(QStringLiteral("publicNoteProvider"), [](Registry& registry, const QString& token) {
        return new PublicContentNotifier(registry.read(appManagersProvider)->apiManager(), token,
                                         QStringLiteral("note"), registry.read(activityLoggerProvider));
    });

// load compares the kind with "page" exactly and sends anything else to the note endpoint, so the
// literal passed here must stay in step with that test.
const ProviderFamily<PublicContentNotifier, QString>
    publicPageProvider(QStringLiteral("publicPageProvider"), [](Registry& registry, const QString& token) {
        return new PublicContentNotifier(registry.read(appManagersProvider)->apiManager(), token,
                                         QStringLiteral("page"), registry.read(activityLoggerProvider));
    });

namespace PublicContentRules {
// CSS wants alpha from 0 to 1 while QColor gives 0 to 255: 128 / 255.0 becomes "0.50".
// QString::number writes a decimal point in every locale, which CSS requires.
QString _cssColor(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alpha() / 255.0, 'f', 2));
}

// Text without a leading "#", the empty string included, ends as white, and so does "#" text for
// which readHexColor gives no colour.
QColor _parseColor(const QString& text) {
    // Only the "#" form counts here; colour names are the preview's.
    if (text.startsWith(QLatin1Char('#')))
        return readHexColor(text).value_or(QColor(Qt::white));
    return QColor(Qt::white);
}

// Body text and headings share %1, links take %2. The two-argument arg fills both in one pass, and
// the bare "%" in "max-width: 100%;" stays because no digit follows it.
QString styleSheet(const QColor& text, const QColor& link) {
    const QString color = _cssColor(text);
    return QStringLiteral(
               "body { color: %1; font-family: -apple-system, BlinkMacSystemFont, \"Segoe UI\", Roboto, "
               "sans-serif; line-height: 1.7; }\n"
               "h1, h2, h3, h4, h5, h6 { color: %1; }\n"
               "a { color: %2; text-decoration: none; }\n"
               "a:hover { text-decoration: underline; }\n"
               "img { max-width: 100%; border-radius: 8px; }\n")
        .arg(color, _cssColor(link));
}
} // namespace PublicContentRules
