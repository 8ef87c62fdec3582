/*
 * Keeps the notification list and changes it through requests to the server and through notes
 * added on the device. Loading appends one page at a time, and isLoading keeps a second load from
 * starting meanwhile. Changes to a server notification wait for the server's success status before
 * the list is touched. A session counter ties each load to the sign-in it began under.
 */
#include "features/notifications/providers/notification_provider.h"

#include "core/managers/api_manager.h"
#include "core/managers/app_managers.h"
#include "core/session/auth_provider.h"
#include "core/utils/api_path.h"
#include "core/utils/spawn.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

namespace {
QString notificationPath(const QString& id, const QString& action) {
    return ApiPath(QStringLiteral("notifications")).segment(id).segment(action).toString();
}

// Picks out what must survive a refresh or a change of session, in its existing order.
QList<NotificationModel> localNotes(const QList<NotificationModel>& items) {
    QList<NotificationModel> kept;
    for (const NotificationModel& item : items) {
        if (item.isLocalOnly)
            kept << item;
    }
    return kept;
}
} // namespace

NotificationsNotifier::NotificationsNotifier(ApiManager* api, QObject* parent)
    : StateHolder(NotificationState{}, parent)
    , _api(api) {
}

void NotificationsNotifier::follow(const StateHolder<AuthState>* auth) {
    _auth = auth;
    if (!auth)
        return;
    connect(auth, &HolderBase::changed, this, [this] {
        const bool was = _auth->previous().status == AuthStatus::authenticated;
        const bool is = _auth->state().status == AuthStatus::authenticated;
        // Changes that do not cross the authenticated status leave the list alone.
        if (was == is)
            return;
        // Raised before the state is replaced, so a load still waiting finds a different number
        // and drops its answer. The fresh state also has isLoading off, which lets the refresh
        // below start while that old request is running.
        ++_session;
        // The notes this device made (reminders) are not the session's; they stay.
        NotificationState fresh;
        fresh.items = localNotes(state().items);
        fresh.totalCount = int(fresh.items.size());
        set(fresh);
        if (is)
            spawn(refresh(), QStringLiteral("NotificationsNotifier.signedIn"));
    });
}

bool NotificationsNotifier::signedOut() const {
    // With no auth holder followed, nobody counts as signed out and loading is allowed.
    return _auth && _auth->state().status != AuthStatus::authenticated;
}

QString NotificationsNotifier::loadFailure(int statusCode) {
    qWarning("Notifications could not be loaded: status %d", statusCode);
    if (statusCode == 401 || statusCode == 403)
        return t().sessionExpired();
    // Status 0 is shown as a network error.
    if (statusCode == 0)
        return t().errorNetwork();
    return t().errorGeneric();
}

// markRead() and del() use this to choose between asking the server and changing only the list.
bool NotificationsNotifier::_isValidUuid(const QString& id) {
    // Anchored at both ends: "$" alone would also accept a trailing line break.
    static const QRegularExpression uuid(QRegularExpression::anchoredPattern(QStringLiteral(
                                             "[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")),
                                         QRegularExpression::CaseInsensitiveOption);
    return uuid.match(id).hasMatch();
}

QCoro::Task<> NotificationsNotifier::loadNextPage(bool refresh) {
    if (state().isLoading || signedOut())
        co_return;
    if (!state().hasMore && !refresh)
        co_return;
    // Remembered before the wait, to be compared once the answer is in.
    const int session = _session;
    // A refresh starts again from the first page; the notes made on this device are not on the
    // server, so they stay.
    const int localKept = refresh ? int(localNotes(state().items).size()) : 0;
    if (refresh)
        set(state().copyWith(localNotes(state().items), std::nullopt, 1, true));
    else
        set(state().copyWith(std::nullopt, std::nullopt, std::nullopt, true));
    // Read after the state is set, because a refresh has just put it back to 1. It moves on only
    // when a page is taken in, so a failed load asks for the same page next time.
    const int page = state().currentPage;
    try {
        if (!_api)
            throw ApiError(QStringLiteral("No server client"));
        QVariantMap query;
        query.insert(QStringLiteral("page"), QString::number(page));
        query.insert(QStringLiteral("page_size"), QString::number(pageSize));
        const ApiResponse response = co_await _api->get(QStringLiteral("notifications/"), query);
        // The state now belongs to another session; even switching isLoading off here could
        // disturb that session's own load.
        if (session != _session)
            co_return;
        if (response.statusCode != 200) {
            set(state().copyWith(std::nullopt, std::nullopt, std::nullopt, false, std::nullopt,
                                 loadFailure(response.statusCode)));
            co_return;
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
        if (!document.isObject())
            throw std::invalid_argument("The notifications answer is not a JSON object");
        const QJsonObject answer = document.object();
        const QJsonValue resultsValue = answer.value(QStringLiteral("results"));
        // A missing or null list counts as empty; any other type ends in the generic error.
        if (!resultsValue.isUndefined() && !resultsValue.isNull() && !resultsValue.isArray())
            throw std::invalid_argument("The notifications answer holds no list of results");
        // Records are gathered apart from the state, so one malformed record rejects the page and
        // no part of it is shown.
        QList<NotificationModel> records;
        for (const QJsonValue& element : resultsValue.toArray()) {
            if (!element.isObject())
                throw std::invalid_argument("A notification is not a JSON object");
            records << NotificationModel::fromJson(element.toObject());
        }
        // Taken after the wait, so notes added during the request are kept.
        QList<NotificationModel> items = state().items;
        items << records;
        const QJsonValue count = answer.value(QStringLiteral("count"));
        const int totalCount = count.isDouble() ? count.toInt() + localKept : int(items.size());
        const QJsonValue totalPages = answer.value(QStringLiteral("total_pages"));
        // With three total pages, page 2 leaves more to load and page 3 does not. Without that
        // number, a full page of 20 suggests another one.
        const bool hasMore = totalPages.isDouble() ? page < totalPages.toInt() : records.size() == pageSize;
        set(state().copyWith(items, totalCount, page + 1, false, hasMore));
    } catch (const ApiAborted&) {
        // The client is closing: nothing to show or log.
        co_return;
    } catch (const std::exception& e) {
        if (session != _session)
            co_return;
        qWarning("Notifications could not be read: %s", e.what());
        set(state().copyWith(std::nullopt, std::nullopt, std::nullopt, false, std::nullopt,
                             t().errorGeneric()));
    }
}

QCoro::Task<> NotificationsNotifier::refresh() {
    return loadNextPage(true);
}

// The id is taken by value because the coroutine still needs it after waiting for the server.
QCoro::Task<bool> NotificationsNotifier::markRead(QString id) {
    if (_isValidUuid(id)) {
        if (!_api)
            co_return false;
        try {
            const ApiResponse response = co_await _api->post(notificationPath(id, QStringLiteral("read")));
            if (response.statusCode != 200)
                co_return false;
        } catch (const std::exception&) {
            co_return false;
        }
        // The list is read anew after the wait, as it may have changed meanwhile.
        QList<NotificationModel> items = state().items;
        for (NotificationModel& item : items) {
            if (item.id == id) {
                item = item.copyWith();
                break;
            }
        }
        set(state().copyWith(items));
        co_return true;
    }
    QList<NotificationModel> items = state().items;
    for (NotificationModel& item : items) {
        if (item.id == id) {
            // A note already read reports false, as nothing changed.
            if (item.isRead)
                co_return false;
            item = item.copyWith();
            set(state().copyWith(items));
            co_return true;
        }
    }
    co_return false;
}

// A server notification leaves the list only after status 204; any other answer or an exception
// returns false with the list as it was. Other ids skip the request.
QCoro::Task<bool> NotificationsNotifier::del(QString id) {
    if (_isValidUuid(id)) {
        if (!_api)
            co_return false;
        try {
            const ApiResponse response = co_await _api->del(notificationPath(id, QStringLiteral("delete")));
            if (response.statusCode != 204)
                co_return false;
        } catch (const std::exception&) {
            co_return false;
        }
    }
    QList<NotificationModel> items = state().items;
    items.removeIf([&id](const NotificationModel& item) { return item.id == id; });
    set(state().copyWith(items, state().totalCount - 1));
    co_return true;
}

QCoro::Task<bool> NotificationsNotifier::markAllRead() {
    if (!_api)
        co_return false;
    try {
        const ApiResponse response = co_await _api->post(QStringLiteral("notifications/read-all/"));
        if (response.statusCode != 200)
            co_return false;
    } catch (const std::exception&) {
        co_return false;
    }
    // Notes made on this device are marked as well, but only once the server has agreed.
    QList<NotificationModel> items = state().items;
    for (NotificationModel& item : items)
        item = item.copyWith();
    set(state().copyWith(items));
    co_return true;
}

// Goes in front, so the newest note comes first; no request is sent.
void NotificationsNotifier::addNotification(NotificationModel model) {
    QList<NotificationModel> items = state().items;
    items.prepend(std::move(model));
    set(state().copyWith(items, state().totalCount + 1));
}

const Provider<NotificationsNotifier>
    notificationsProvider(QStringLiteral("notificationsProvider"), [](Registry& registry) {
        auto* notifier = new NotificationsNotifier(registry.read(appManagersProvider)->apiManager());
        notifier->follow(registry.read(authProvider));
        // Waits for the event loop, so the provider returns the notifier before loading begins. If
        // the user is signed out by then, loadNextPage() returns at once and the later sign-in
        // loads the list. The timer is bound to the notifier and does not fire once that is
        // destroyed.
        QTimer::singleShot(0, notifier, [notifier] {
            spawn(notifier->loadNextPage(), QStringLiteral("NotificationsNotifier.loadNextPage"));
        });
        return notifier;
    });
