#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"
#include "features/community/models/community_post.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcorotask.h>

class ApiManager;
class UserActivityLogger;

struct CommunityState {
    QList<CommunityPost> posts;
    // A first page (a refresh) is being loaded.
    bool isLoading = false;
    bool hasMore = true;
    std::optional<QString> error;
    // "all", "page" or "note".
    QString filter = QStringLiteral("all");

    // Fields not given keep their value, except the error, which a copy without one drops.
    CommunityState copyWith(std::optional<QList<CommunityPost>> posts = std::nullopt,
                            std::optional<bool> isLoading = std::nullopt,
                            std::optional<bool> hasMore = std::nullopt,
                            std::optional<QString> error = std::nullopt,
                            std::optional<QString> filter = std::nullopt) const;

    bool operator==(const CommunityState&) const = default;
};

// The community feed: the server's public notes and pages, read in pages of 20, filtered by
// kind. Nothing is stored locally and no operation throws; failures land in the state's error.
class CommunityNotifier final : public StateHolder<CommunityState> {
    Q_OBJECT

public:
    static constexpr int kPageSize = 20;

    explicit CommunityNotifier(ApiManager* api, UserActivityLogger* log = nullptr, QObject* parent = nullptr);

    // A refresh starts over at offset 0; otherwise the next page is appended, unless a "load
    // more" runs already or the feed has ended.
    QCoro::Task<> loadFeed(bool refresh = false);
    QCoro::Task<> refresh();
    QCoro::Task<> loadMore();
    // A new filter reloads from the start (not awaited); the current one does nothing.
    void setFilter(const QString& filter);

    int offset() const { return _offset; }

private:
    ApiManager* _api;
    UserActivityLogger* _log;
    int _offset = 0;
    bool _loadingMore = false;
};

extern const Provider<CommunityNotifier> communityProvider;
