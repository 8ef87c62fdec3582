#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"
#include "features/chat/models/chat_message_model.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <qcorotask.h>

class AppDatabase;
class ApiManager;
class UserActivityLogger;
class QueryWatch;

// Moves chat messages between the store and the server: sends with a placeholder shown at once,
// fetches the newest messages into the store, and polls every 5 seconds while a chat view is open.
// A send that fails keeps its placeholder, marked failed, so the text is never lost and can be
// sent again; the mark lives in memory (a placeholder that no send is carrying is a failed one).
class ChatNotifier final : public HolderBase {
    Q_OBJECT

public:
    static constexpr double sendLimitSeconds = 8;
    static constexpr double fetchLimitSeconds = 4;
    static constexpr double pollSeconds = 5;

    ChatNotifier(AppDatabase& db, ApiManager& api, std::function<std::optional<QString>()> username,
                 UserActivityLogger* log = nullptr, QObject* parent = nullptr);
    ~ChatNotifier() override;

    // The signed-in user's name, which marks the user's own messages.
    std::optional<QString> username() const { return _username(); }
    // Whether a send could go out at all: a name is known and the workspace has a server id.
    QCoro::Task<bool> canSend(QString workspaceId);
    // True when the server accepted the message.
    QCoro::Task<bool> sendMessage(QString workspaceId, QString text);
    // Sends a failed placeholder again; true when the server accepted it.
    QCoro::Task<bool> retryMessage(QString workspaceId, QString messageId);
    // Removes a failed placeholder the user no longer wants sent; true when it went. Messages
    // from the server, and placeholders a send is carrying, stay.
    QCoro::Task<bool> discardFailedMessage(QString messageId);
    // Never throws; inserts only messages the store does not hold yet.
    QCoro::Task<> fetchNewMessages(QString workspaceId);

    // One poll timer for the whole application: a new start replaces the running poll. The
    // ticket lets a view stop only the poll it started.
    int startPolling(const QString& workspaceId);
    void stopPolling(int ticket);
    bool isPolling() const { return _timer.isActive(); }
    std::optional<QString> polledWorkspace() const;

    // Placeholders that a send is carrying right now.
    bool isSending(const QString& messageId) const { return _inFlight.contains(messageId); }

    QCoro::Task<std::optional<QString>> _getWorkspaceServerId(QString workspaceId);

private:
    QCoro::Task<bool> post(QString workspaceId, QString serverId, QString messageId, QString text);
    void logError(const QString& message);

    AppDatabase& _db;
    ApiManager& _api;
    std::function<std::optional<QString>()> _username;
    UserActivityLogger* _log;
    QTimer _timer;
    QString _polledWorkspace;
    int _ticket = 0;
    QSet<QString> _inFlight;
};

// What a chat view shows: nothing yet, an error, or the newest 100 messages, oldest first.
struct ChatMessagesState {
    bool loading = true;
    QString error;
    QList<ChatMessageModel> messages;
    bool operator==(const ChatMessagesState&) const = default;
};

// The watched list of one workspace's chat; re-published after every write to the chat table and
// whenever a send starts or fails.
class ChatMessagesHolder final : public StateHolder<ChatMessagesState> {
    Q_OBJECT

public:
    static constexpr int listLimit = 100;

    ChatMessagesHolder(AppDatabase& db, ChatNotifier& notifier, const QString& workspaceId,
                       QObject* parent = nullptr);
    ~ChatMessagesHolder() override;

private:
    void publish();

    QPointer<ChatNotifier> _notifier;
    std::unique_ptr<QueryWatch> _watch;
    QList<ChatMessageModel> _rows;
    bool _loaded = false;
    QString _error;
};

extern const Provider<ChatNotifier> chatNotifierProvider;
extern const ProviderFamily<ChatMessagesHolder, QString> chatMessagesStreamProvider;
