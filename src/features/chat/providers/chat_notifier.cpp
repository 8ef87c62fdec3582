/*
 * Sends and fetches a workspace's chat messages, with the database as the meeting point:
 * ChatNotifier writes rows and ChatMessagesHolder watches them and publishes the list. A sent text
 * is first stored as a local placeholder, then posted, and after acceptance a fetch brings the
 * server's rows and the placeholder is deleted. _inFlight holds the ids being sent; it blocks a
 * second retry or a discard in the meantime. Since a change to it alone touches no row, the
 * notifier emits changed() where the list must be worked out again.
 */
#include "features/chat/providers/chat_notifier.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/api_manager.h"
#include "core/managers/app_managers.h"
#include "core/managers/user_activity_logger.h"
#include "core/session/auth_provider.h"
#include "core/utils/clock.h"
#include "core/utils/delay_scale.h"
#include "core/utils/id_source.h"
#include "core/utils/json_text.h"
#include "core/utils/spawn.h"
#include "features/chat/services/chat_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QTimeZone>
#include <stdexcept>

namespace {
const QString screen = QStringLiteral("ChatNotifier");

// At least 1, so that a strongly reduced delay scale cannot turn a limit into 0.
int limitMs(double seconds) {
    return std::max(1, int(DelayScale::seconds(seconds).count()));
}

// Throws on an element that is not an object or has no valid time. The caller converts the whole
// answer before it stores anything, so one such element means that nothing from that answer is
// written.
ChatMessagesCompanion messageOf(const QJsonValue& element, const QString& workspaceId) {
    if (!element.isObject())
        throw std::runtime_error("a message is not an object");
    const QJsonObject o = element.toObject();
    const QJsonValue sentAt = o.value(QStringLiteral("sent_at"));
    const QDateTime moment =
        sentAt.isString() ? QDateTime::fromString(sentAt.toString(), Qt::ISODateWithMs) : QDateTime();
    if (!moment.isValid())
        throw std::runtime_error("a message has no valid sent_at");
    ChatMessagesCompanion c;
    c.id = jsonValueText(o.value(QStringLiteral("id")));
    c.senderId = jsonValueText(o.value(QStringLiteral("sender_id")));
    c.senderName = jsonValueText(o.value(QStringLiteral("sender_name")));
    c.content = jsonValueText(o.value(QStringLiteral("content")));
    c.workspaceId = workspaceId;
    c.sentAt = DbDateTime(moment);
    c.isLocal = false;
    return c;
}
} // namespace

ChatNotifier::ChatNotifier(AppDatabase& db, ApiManager& api, std::function<std::optional<QString>()> username,
                           UserActivityLogger* log, QObject* parent)
    : HolderBase(parent)
    , _db(db)
    , _api(api)
    , _username(std::move(username))
    , _log(log) {
    // Reads _polledWorkspace at each timeout, so a restarted poll fetches for the new workspace.
    connect(&_timer, &QTimer::timeout, this, [this] { spawn(fetchNewMessages(_polledWorkspace), screen); });
}

ChatNotifier::~ChatNotifier() {
    _timer.stop();
}

// The first fetch comes after one full interval, not at once. The ticket returned is what
// stopPolling() needs: if one view gets 1 and the next gets 2, stopPolling(1) changes nothing and
// stopPolling(2) ends the poll.
int ChatNotifier::startPolling(const QString& workspaceId) {
    _timer.stop();
    _polledWorkspace = workspaceId;
    _timer.start(DelayScale::seconds(pollSeconds));
    return ++_ticket;
}

void ChatNotifier::stopPolling(int ticket) {
    // A view that started an earlier poll must not end the poll of the view that replaced it.
    if (ticket != _ticket)
        return;
    _timer.stop();
    _polledWorkspace.clear();
}

std::optional<QString> ChatNotifier::polledWorkspace() const {
    return _timer.isActive() ? std::optional<QString>(_polledWorkspace) : std::nullopt;
}

// An empty server id counts as none, so callers need only test whether there is a value.
QCoro::Task<std::optional<QString>> ChatNotifier::_getWorkspaceServerId(QString workspaceId) {
    const std::optional<Workspace> workspace = co_await _db.getById<Workspace>(workspaceId);
    if (!workspace || !workspace->serverId || workspace->serverId->isEmpty())
        co_return std::nullopt;
    co_return workspace->serverId;
}

QCoro::Task<bool> ChatNotifier::canSend(QString workspaceId) {
    if (!_username())
        co_return false;
    const std::optional<QString> serverId = co_await _getWorkspaceServerId(workspaceId);
    co_return serverId.has_value();
}

// Returns false with nothing stored when there is no user name, no text after trimming or no
// server id for the workspace. Past that point the text is kept as a row, and a refused send
// leaves it there for retryMessage().
QCoro::Task<bool> ChatNotifier::sendMessage(QString workspaceId, QString text) {
    const QString trimmed = text.trimmed();
    const std::optional<QString> username = _username();
    const std::optional<QString> serverId = co_await _getWorkspaceServerId(workspaceId);
    if (!username || trimmed.isEmpty() || !serverId)
        co_return false;

    // Ids come from the one monotonic source, so two sends in one millisecond never collide.
    const QString id = IdSource::instance().next(QStringLiteral("local_"));
    ChatMessagesCompanion placeholder;
    placeholder.id = id;
    placeholder.workspaceId = workspaceId;
    placeholder.senderId = *username;
    placeholder.senderName = *username;
    placeholder.content = trimmed;
    placeholder.sentAt = DbDateTime(Clock::current().now());
    placeholder.isLocal = true;
    // Entered before the row is written, because the watched list may run as soon as the row
    // exists and would show it as failed if it were not yet being sent.
    _inFlight.insert(id);
    try {
        co_await _db.insertRow(placeholder, InsertMode::Plain);
    } catch (...) {
        // Without a row there is nothing to send, so the id must not stay marked.
        _inFlight.remove(id);
        throw;
    }
    co_return co_await post(workspaceId, *serverId, id, trimmed);
}

// Sends the stored text again under the same row id. _inFlight is tested twice because another
// retry of this message may start while the two lookups wait; the second test and the insert have
// no wait between them.
QCoro::Task<bool> ChatNotifier::retryMessage(QString workspaceId, QString messageId) {
    if (_inFlight.contains(messageId))
        co_return false;
    const std::optional<ChatMessage> row = co_await _db.getById<ChatMessage>(messageId);
    const std::optional<QString> serverId = co_await _getWorkspaceServerId(workspaceId);
    if (!row || !row->isLocal || !serverId || _inFlight.contains(messageId))
        co_return false;
    _inFlight.insert(messageId);
    // The row itself does not change, so this signal is what takes the failed mark off the list.
    Q_EMIT changed();
    co_return co_await post(workspaceId, *serverId, messageId, row->content);
}

// Deletes a local row that is not being sent; a row confirmed by the server is refused. The second
// look at _inFlight catches a retry begun during the lookup.
QCoro::Task<bool> ChatNotifier::discardFailedMessage(QString messageId) {
    if (_inFlight.contains(messageId))
        co_return false;
    const std::optional<ChatMessage> row = co_await _db.getById<ChatMessage>(messageId);
    if (!row || !row->isLocal || _inFlight.contains(messageId))
        co_return false;
    co_await _db.deleteById<ChatMessage>(messageId);
    Q_EMIT changed();
    co_return true;
}

void ChatNotifier::logError(const QString& message) {
    if (_log)
        spawn(_log->logError(message, std::nullopt, screen), screen);
}

// Shared last step of sendMessage() and retryMessage(), which have both put the id in _inFlight.
// Only status 200 or 201 counts as accepted; another status or an ordinary exception leaves the
// row to be shown as failed.
QCoro::Task<bool> ChatNotifier::post(QString workspaceId, QString serverId, QString messageId, QString text) {
    const QPointer<ChatNotifier> self(this);
    bool accepted = false;
    try {
        ChatApi chat(_api);
        const ApiResponse response = co_await chat.send(serverId, text, limitMs(sendLimitSeconds));
        accepted = response.statusCode == 200 || response.statusCode == 201;
    } catch (const ApiAborted&) {
        // The client is closing: the placeholder is left as it is, and nothing is logged.
        co_return false;
    } catch (const std::exception& e) {
        if (self)
            logError(QStringLiteral("Chat send failed: ") + QString::fromUtf8(e.what()));
    }
    // The holder may have gone during the request, so no member is used before this test.
    if (!self)
        co_return false;
    if (!accepted) {
        // The placeholder stays, now marked failed, with the text the user typed.
        _inFlight.remove(messageId);
        Q_EMIT changed();
        co_return false;
    }
    // The server's copy normally arrives before the placeholder goes, so the list never blinks.
    co_await fetchNewMessages(workspaceId);
    // The row goes before its _inFlight entry; the other way round it could appear as failed for a
    // moment. A fetch that failed on an ordinary exception has been logged, not thrown, so the
    // placeholder is removed then too.
    co_await _db.deleteById<ChatMessage>(messageId);
    _inFlight.remove(messageId);
    co_return true;
}

// Runs for each poll and after each accepted send. A workspace without a server id or a status
// other than 200 ends it quietly, while a malformed answer is thrown to the handler below and
// logged; the timer keeps running, so the next poll tries again.
QCoro::Task<> ChatNotifier::fetchNewMessages(QString workspaceId) {
    // A poll may outlive its holder when the client is not the registry's (which ends its
    // requests before any holder goes).
    const QPointer<ChatNotifier> self(this);
    try {
        const std::optional<QString> serverId = co_await _getWorkspaceServerId(workspaceId);
        if (!serverId)
            co_return;
        ChatApi chat(_api);
        const ApiResponse response = co_await chat.messages(*serverId, limitMs(fetchLimitSeconds));
        if (!self || response.statusCode != 200)
            co_return;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(response.body, &error);
        if (error.error != QJsonParseError::NoError)
            throw std::runtime_error(error.errorString().toStdString());
        if (!doc.isArray())
            throw std::runtime_error("the answer is not a list");
        const QJsonArray elements = doc.array();
        if (elements.isEmpty())
            co_return;
        QList<ChatMessagesCompanion> messages;
        QList<QString> ids;
        for (const QJsonValue& element : elements) {
            messages.append(messageOf(element, workspaceId));
            ids.append(messages.last().id.value());
        }
        // Only messages the store does not hold are written: a poll that brings nothing new
        // writes nothing, so the watched lists do not run again every few seconds.
        Query<ChatMessage> stored;
        stored.whereIn(ChatMessagesTable::id, ids);
        const QList<ChatMessage> existing = co_await _db.select(stored);
        QSet<QString> known;
        for (const ChatMessage& m : existing)
            known.insert(m.id);
        QList<ChatMessagesCompanion> fresh;
        for (const ChatMessagesCompanion& m : messages)
            if (!known.contains(m.id.value()))
                fresh.append(m);
        if (fresh.isEmpty())
            co_return;
        // A poll and the fetch after a send can overlap and both find the same message missing;
        // InsertOrIgnore lets the second insert pass without an error.
        const std::function<void(Batch&)> fill = [fresh](Batch& batch) {
            for (const ChatMessagesCompanion& m : fresh)
                batch.insert(m, InsertMode::InsertOrIgnore);
        };
        co_await _db.batch(fill);
    } catch (const ApiAborted&) {
        // The client is closing: nothing to show or log.
        co_return;
    } catch (const std::exception& e) {
        if (self)
            logError(QStringLiteral("Chat fetch failed: ") + QString::fromUtf8(e.what()));
    }
}

ChatMessagesHolder::ChatMessagesHolder(AppDatabase& db, ChatNotifier& notifier, const QString& workspaceId,
                                       QObject* parent)
    : StateHolder<ChatMessagesState>(ChatMessagesState(), parent)
    , _notifier(&notifier) {
    // Sorting newest first makes the limit keep the latest messages. The callback then reads the
    // rows backwards: 10:03, 10:02, 10:01 are listed as 10:01, 10:02, 10:03.
    Query<ChatMessage> newest;
    newest.where(ChatMessagesTable::workspaceId, workspaceId)
        .orderBy(ChatMessagesTable::sentAt, SortOrder::Descending)
        .limit(listLimit);
    _watch = db.watch(
        newest,
        [this](const QList<ChatMessage>& rows) {
            _rows.clear();
            _rows.reserve(rows.size());
            for (auto it = rows.crbegin(); it != rows.crend(); ++it)
                _rows.append(
                    ChatMessageModel{it->senderId, it->senderName, it->content, it->isLocal, it->id, false});
            _loaded = true;
            _error.clear();
            publish();
        },
        [this](const QString& error) {
            // The rows already read stay in place, so the error is published along with the last
            // list, and the next successful result clears it.
            _error = error;
            publish();
        });
    // Covers changes in sending, which the database watch does not see.
    connect(&notifier, &HolderBase::changed, this, &ChatMessagesHolder::publish);
}

ChatMessagesHolder::~ChatMessagesHolder() = default;

// Works out the failed mark anew each time instead of storing it: a local row that the notifier is
// not sending has failed. Loading ends with the first rows, even an empty list, or with the first
// error.
void ChatMessagesHolder::publish() {
    ChatMessagesState next;
    next.loading = !_loaded && _error.isEmpty();
    next.error = _error;
    next.messages = _rows;
    for (ChatMessageModel& m : next.messages)
        m.failed = m.isLocal && !(_notifier && _notifier->isSending(m.id));
    set(std::move(next));
}

const Provider<ChatNotifier>
    chatNotifierProvider(QStringLiteral("chatNotifierProvider"), [](Registry& registry) {
        AuthNotifier* auth = registry.read(authProvider);
        // The user name is passed as a function so that each send sees the account signed in at
        // that moment.
        return new ChatNotifier(
            *registry.read(databaseProvider), *registry.read(appManagersProvider)->apiManager(),
            [auth] { return auth->state().username; }, registry.read(activityLoggerProvider));
    });

const ProviderFamily<ChatMessagesHolder, QString> chatMessagesStreamProvider(
    QStringLiteral("chatMessagesStreamProvider"), [](Registry& registry, const QString& workspaceId) {
        // Uses the notifier from chatNotifierProvider, as the failed marks depend on the one that
        // does the sending.
        return new ChatMessagesHolder(*registry.read(databaseProvider), *registry.read(chatNotifierProvider),
                                      workspaceId);
    });
