/*
 * Loads the community feed page by page and publishes each step as a new CommunityState. refresh,
 * loadMore and setFilter lead to loadFeed, which asks for one page at _offset, lets parseFeed
 * check the body and then replaces or extends the posts. Two markers tell of running loads:
 * isLoading in the state for a first page, _loadingMore in the notifier for a following one. A
 * failed load keeps the posts already there and puts its message in the state's error.
 */
#include "features/community/providers/community_provider.h"

#include "core/managers/api_manager.h"
#include "core/managers/app_managers.h"
#include "core/managers/user_activity_logger.h"
#include "core/utils/spawn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

CommunityState CommunityState::copyWith(std::optional<QList<CommunityPost>> posts_,
                                        std::optional<bool> isLoading_, std::optional<bool> hasMore_,
                                        std::optional<QString> error_, std::optional<QString> filter_) const {
    CommunityState next;
    // An empty list counts as given and clears the posts; only nullopt keeps them.
    next.posts = posts_ ? *posts_ : posts;
    next.isLoading = isLoading_.value_or(isLoading);
    next.hasMore = hasMore_.value_or(hasMore);
    next.error = error_;
    next.filter = filter_.value_or(filter);
    return next;
}

CommunityNotifier::CommunityNotifier(ApiManager* api, UserActivityLogger* log, QObject* parent)
    : StateHolder(CommunityState(), parent)
    , _api(api)
    , _log(log) {
}

namespace {
struct FeedPage {
    QList<CommunityPost> posts;
    bool hasMore = false;
};

FeedPage parseFeed(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error(("FormatException: " + error.errorString()).toStdString());
    if (!doc.isObject())
        throw std::runtime_error("FormatException: the answer is not a JSON object");
    const QJsonObject object = doc.object();
    FeedPage page;
    const QJsonValue posts = object.value(QStringLiteral("posts"));
    if (!posts.isUndefined() && !posts.isNull()) {
        if (!posts.isArray())
            throw CommunityPostFormatError("\"posts\" is not a list");
        // One unreadable element throws away the whole page, so posts are never added from a page
        // that was read in part.
        for (const QJsonValue& element : posts.toArray()) {
            if (!element.isObject())
                throw CommunityPostFormatError("a post is not a JSON object");
            page.posts << CommunityPost::fromJson(element.toObject());
        }
    }
    const QJsonValue more = object.value(QStringLiteral("has_more"));
    if (!more.isUndefined() && !more.isNull() && !more.isBool())
        throw CommunityPostFormatError("\"has_more\" is not a boolean");
    // A missing or null has_more ends the feed, as false does.
    page.hasMore = more.toBool(false);
    return page;
}
} // namespace

QCoro::Task<> CommunityNotifier::loadFeed(bool refresh) {
    if (refresh) {
        _offset = 0;
        set(state().copyWith(std::nullopt, true, true));
    } else {
        if (_loadingMore || !state().hasMore)
            co_return;
        _loadingMore = true;
    }
    // Runs on every way out, early returns and exceptions included. A refresh leaves the flag
    // alone, since it may belong to a load-more still waiting for its answer.
    const auto clearLoadingMore = qScopeGuard([this, refresh] {
        if (!refresh)
            _loadingMore = false;
    });
    QVariantMap query{{QStringLiteral("offset"), QString::number(_offset)},
                      {QStringLiteral("limit"), QString::number(kPageSize)}};
    // The filter "all" is expressed by sending no type at all.
    if (state().filter != QLatin1String("all"))
        query.insert(QStringLiteral("type"), state().filter);
    try {
        if (!_api)
            throw ApiError(QStringLiteral("No server connection is configured"));
        const QString path = QStringLiteral("feed/");
        const ApiResponse response = co_await _api->get(path, query);
        if (response.statusCode != 200) {
            set(state().copyWith(
                std::nullopt, false, std::nullopt,
                QStringLiteral("Failed to load community feed (%1)").arg(response.statusCode)));
            co_return;
        }
        const FeedPage page = parseFeed(response.body);
        QList<CommunityPost> posts = refresh ? page.posts : state().posts + page.posts;
        set(state().copyWith(std::move(posts), false, page.hasMore));
        // Moves by the page size, not by the number of posts received: 0, 20, 40. It comes after
        // parsing, so a load-more that failed asks for the same offset again.
        _offset += kPageSize;
    } catch (const ApiAborted&) {
        // The client is closing: nothing to show or log.
        co_return;
    } catch (const std::exception& e) {
        const QString description = QString::fromUtf8(e.what());
        set(state().copyWith(std::nullopt, false, std::nullopt,
                             QStringLiteral("Error loading community feed: ") + description));
        if (_log)
            spawn(_log->logError(QStringLiteral("Community feed error: ") + description, std::nullopt,
                                 QStringLiteral("CommunityNotifier")),
                  QStringLiteral("CommunityNotifier.loadFeed"));
    }
}

QCoro::Task<> CommunityNotifier::refresh() {
    co_await loadFeed(true);
}

QCoro::Task<> CommunityNotifier::loadMore() {
    // loadFeed does not look at isLoading itself; without this test a following page could be
    // requested while the first is still on its way.
    if (state().isLoading || !state().hasMore)
        co_return;
    co_await loadFeed(false);
}

void CommunityNotifier::setFilter(const QString& filter) {
    if (filter == state().filter)
        return;
    set(state().copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, filter));
    _offset = 0;
    // loadFeed reads the filter from the state when it builds the query, so the new one must be
    // set before this call. The old filter's posts stay in the state until the first page arrives.
    spawn(loadFeed(true), QStringLiteral("CommunityNotifier.setFilter"));
}

const Provider<CommunityNotifier>
    communityProvider(QStringLiteral("communityProvider"), [](Registry& registry) {
        return new CommunityNotifier(registry.read(appManagersProvider)->apiManager(),
                                     registry.read(activityLoggerProvider));
    });
