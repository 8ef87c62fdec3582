/*
 * Buffers activity events in memory, writes them to a store in one go and uploads the store's
 * unsent rows in batches. log() fills the buffer and flushes it at a limit; flushNow() flushes and
 * then runs sendToServer(), whose loop reads, filters by owner, posts and marks rows until none
 * are left or it has to stop. An event logged while a user is set carries that user in its
 * metadata, so rows go out only under the session they belong to. The coroutines share the buffer,
 * the current user and the sending flag, which can change during a wait.
 */
#include "core/managers/user_activity_logger.h"

#include "core/managers/api_manager.h"
#include "core/managers/json_body.h"
#include "core/utils/clock.h"
#include "core/utils/delay_scale.h"
#include "core/utils/exception_text.h"
#include "core/utils/id_source.h"
#include "core/utils/json_text.h"
#include "core/utils/spawn.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <qcorotimer.h>

namespace {
// Key of the metadata that records whose event it is; never uploaded.
const QString kOwnerKey = QStringLiteral("_user");

QString platformName() {
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

QJsonObject metadataOf(const ActivityLogEntry& entry) {
    // Missing, empty or malformed metadata gives an empty object, so such a row has no owner.
    if (!entry.metadata || entry.metadata->isEmpty())
        return QJsonObject();
    return QJsonDocument::fromJson(entry.metadata->toUtf8()).object();
}

JsonBody uploadBody(const QList<ActivityLogEntry>& rows) {
    // The rows are written as ordered objects and joined by hand, which keeps the keys in the
    // order below: two rows give {"logs":[{...},{...}]}.
    QByteArray logs("[");
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ActivityLogEntry& e = rows.at(i);
        if (i > 0)
            logs += ',';
        logs += JsonText::write(OrderedJsonObject{
            {QStringLiteral("id"), e.id},
            {QStringLiteral("timestamp"),
             e.timestamp.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))},
            {QStringLiteral("feature"), e.feature},
            {QStringLiteral("action"), e.action},
            {QStringLiteral("screen"), jsonTextOrNull(e.screen)},
            {QStringLiteral("workspace_id"), jsonTextOrNull(e.workspaceId)},
            {QStringLiteral("metadata"), UserActivityLogger::uploadItem(e).value(QStringLiteral("metadata"))},
        });
    }
    logs += ']';
    return JsonBody::fromText("{\"logs\":" + logs + "}");
}

QString logsPath(const ApiManager* api) {
    return api->config().value(QStringLiteral("activity_logs_path")).toString();
}

// Takes at most kBatchSize rows, in the order given. Rows of another user or without an owner are
// passed over and stay unsent in the store.
QList<ActivityLogEntry> batchOf(const QList<ActivityLogEntry>& rows, const QString& owner) {
    QList<ActivityLogEntry> batch;
    for (const ActivityLogEntry& row : rows) {
        if (UserActivityLogger::ownerOf(row) == owner)
            batch << row;
        if (batch.size() == UserActivityLogger::kBatchSize)
            break;
    }
    return batch;
}
} // namespace

UserActivityLogger::UserActivityLogger(QObject* parent)
    : QObject(parent) {
}

UserActivityLogger::~UserActivityLogger() {
    // A logger that goes away (tests make their own) must not stay behind as the error handler.
    if (_initialised)
        SpawnErrors::setHandler(nullptr);
}

void UserActivityLogger::init(std::shared_ptr<ActivityLogStore> store) {
    // Only the first call counts; a store passed later is ignored.
    if (_initialised)
        return;
    _store = std::move(store);
    _initialised = true;
    // Connected before anything that flushes at quit, so that flush stays with the store.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                [this] { _quitting = true; });
    // Failures that escape background work are recorded like crashes, without a screen.
    SpawnErrors::setHandler([this](const QString&, const QString& message) {
        spawn(logError(message, std::nullopt), QStringLiteral("UserActivityLogger.logError"));
    });
}

QJsonObject UserActivityLogger::uploadItem(const ActivityLogEntry& entry) {
    QJsonObject metadata = metadataOf(entry);
    metadata.remove(kOwnerKey);
    return QJsonObject{{QStringLiteral("id"), entry.id},
                       {QStringLiteral("feature"), entry.feature},
                       {QStringLiteral("action"), entry.action},
                       {QStringLiteral("metadata"), metadata}};
}

std::optional<QString> UserActivityLogger::ownerOf(const ActivityLogEntry& entry) {
    const QJsonValue owner = metadataOf(entry).value(kOwnerKey);
    return owner.isString() ? std::optional<QString>(owner.toString()) : std::nullopt;
}

QCoro::Task<> UserActivityLogger::log(QString action, QString feature, QJsonObject metadata,
                                      std::optional<QString> screen, std::optional<QString> workspaceId) {
    // Events logged before init() are dropped, not buffered.
    if (!_initialised)
        co_return;
    // The user is recorded now and not at upload, so an event still waiting at a sign-out keeps
    // the owner it had when it happened.
    if (_currentUser)
        metadata.insert(kOwnerKey, *_currentUser);
    ActivityLogEntry entry;
    entry.id = IdSource::instance().next();
    entry.timestamp = Clock::current().now();
    entry.feature = feature;
    entry.action = action;
    entry.screen = screen;
    entry.workspaceId = workspaceId;
    entry.metadata = QString::fromUtf8(QJsonDocument(metadata).toJson(QJsonDocument::Compact));
    _buffer.append(entry);
    // Below the limit the event exists in memory only, until a later flush writes it.
    if (_buffer.size() >= kBufferLimit)
        co_await _flush();
}

QCoro::Task<> UserActivityLogger::logError(QString message, std::optional<QString> stack,
                                           std::optional<QString> screen) {
    QJsonObject metadata;
    metadata.insert(QStringLiteral("error"), message);
    metadata.insert(QStringLiteral("stack"), stack.value_or(QStringLiteral("No stack trace")));
    metadata.insert(QStringLiteral("platform"), platformName());
    co_await log(QStringLiteral("error"), QStringLiteral("crash"), metadata, screen);
    co_await flushNow();
}

QCoro::Task<> UserActivityLogger::flushNow() {
    // The order matters: sendToServer() reads the store, so events still in the buffer would miss
    // this upload.
    co_await _flush();
    co_await sendToServer();
}

QCoro::Task<> UserActivityLogger::_flush() {
    if (_buffer.isEmpty() || !_store)
        co_return;
    // Emptied before the first write, so that overlapping flushes never write an event twice.
    QList<ActivityLogEntry> pending;
    pending.swap(_buffer);
    bool written = true;
    try {
        // One write for the whole buffer: a flush started at quit gets one store job, which the
        // store still runs after the event loop has ended.
        co_await _store->upsertAll(pending);
    } catch (...) {
        qWarning("Activity log: %lld events could not be written, kept for the next flush: %s",
                 static_cast<long long>(pending.size()), qUtf8Printable(currentExceptionText()));
        written = false;
    }
    // If writing A and B failed while C was being logged, the buffer becomes A, B, C.
    if (!written) {
        // Not lost: the events wait for the next flush, ahead of newer ones.
        _buffer = pending + _buffer;
        co_return;
    }
    // Reached only after a successful write, so a store that has just failed is not asked to prune
    // as well.
    const QDateTime cutOff = Clock::current().now().addDays(-kUnownedKeepDays);
    try {
        co_await _store->pruneUnowned(cutOff, kUnownedKeepCount);
    } catch (...) {
        // Tried again at the next flush.
        qWarning("Activity log: old events could not be pruned: %s", qUtf8Printable(currentExceptionText()));
    }
}

// True means both posted and marked as sent. If marking fails the answer is false, and a further
// attempt posts the same rows under the same ids.
QCoro::Task<bool> UserActivityLogger::_postBatch(QList<ActivityLogEntry> rows, bool* unauthorized) {
    *unauthorized = false;
    std::optional<ApiResponse> response;
    try {
        const JsonBody body = uploadBody(rows);
        const QString path = logsPath(_api);
        response = co_await _api->post(path, body);
    } catch (...) {
        // An exception from building the body or from the request counts as no answer, which the
        // caller may try again.
        response.reset();
    }
    if (!response)
        co_return false;
    // Reported apart from other failures, because it ends the upload run instead of leading to
    // another attempt.
    if (response->statusCode == 401) {
        *unauthorized = true;
        co_return false;
    }
    if (response->statusCode != 200 && response->statusCode != 201)
        co_return false;
    bool marked = true;
    try {
        for (const ActivityLogEntry& row : rows) {
            const QString id = row.id;
            co_await _store->markSent(id);
        }
    } catch (...) {
        qWarning("Activity log: sent events could not be marked: %s", qUtf8Printable(currentExceptionText()));
        marked = false;
    }
    co_return marked;
}

QCoro::Task<UserActivityLogger::BatchOutcome>
UserActivityLogger::_sendBatchWithRetry(QList<ActivityLogEntry> rows, QString owner) {
    // The upload may outlive the logger when the client is not the registry's; nothing is tried
    // again for a logger that is gone, nor once the client is closing (the events stay unsent
    // for the next start).
    const QPointer<UserActivityLogger> self(this);
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // Never under another user's session, nor without one.
        if (!self || _currentUser != owner || !_api->hasAccessToken())
            co_return BatchOutcome::Unauthorized;
        bool unauthorized = false;
        const bool sent = co_await _postBatch(rows, &unauthorized);
        if (sent)
            co_return BatchOutcome::Sent;
        // A closing client gives the same outcome as a refused session, so sendToServer() stops
        // instead of counting a failure.
        if (unauthorized || _api->isClosing())
            co_return BatchOutcome::Unauthorized;
        // The wait doubles from one attempt to the next: 1 << 0 gives 1 second, 1 << 1 gives 2 and
        // 1 << 2 gives 4, before DelayScale is applied. The last attempt is followed by no wait.
        if (attempt < kAttempts)
            co_await QCoro::sleepFor(DelayScale::seconds(double(1 << (attempt - 1))));
    }
    co_return BatchOutcome::Failed;
}

QCoro::Task<> UserActivityLogger::sendToServer() {
    // _sending admits one loop at a time. A second call returns at once, and the running loop can
    // still find newly stored rows because it reads the store again for each batch.
    if (!_initialised || !_api || _sending || !_store || _quitting)
        co_return;
    _sending = true;
    const QPointer<UserActivityLogger> self(this);
    int failures = 0;
    // Tested again on each round, because the waits below leave time for a sign-out, for quitting
    // or for the logger to be destroyed; self comes first since the other tests read members.
    while (self && _api->hasAccessToken() && _currentUser && !_quitting) {
        // A copy, as _currentUser may change while the store is being read; _sendBatchWithRetry()
        // compares the two before it posts.
        const QString owner = *_currentUser;
        QList<ActivityLogEntry> batch;
        bool readFailed = false;
        try {
            const QList<ActivityLogEntry> rows = co_await _store->unsent();
            batch = batchOf(rows, owner);
        } catch (...) {
            qWarning("Activity log: unsent events could not be read: %s",
                     qUtf8Printable(currentExceptionText()));
            readFailed = true;
        }
        if (readFailed || batch.isEmpty())
            break;
        const BatchOutcome outcome = co_await _sendBatchWithRetry(batch, owner);
        // The logger went away during the upload, so its members, _sending included, must not be
        // touched.
        if (!self)
            co_return;
        if (outcome == BatchOutcome::Unauthorized)
            break;
        // Rows of a failed batch that are still unsent come back with the next read. Only failures
        // in a row count: at kFailuresBeforePause the loop rests for kPauseSeconds, starts
        // counting afresh and goes on.
        if (outcome == BatchOutcome::Sent) {
            failures = 0;
        } else if (++failures >= kFailuresBeforePause) {
            co_await QCoro::sleepFor(DelayScale::seconds(kPauseSeconds));
            failures = 0;
        }
        co_await QCoro::sleepFor(DelayScale::millis(kBetweenBatchesMs));
    }
    // Each break and each false loop condition leads here while the logger lives; without this
    // reset no later call could upload.
    if (self)
        _sending = false;
}

// The new logger is idle: log() and sendToServer() return at once until init() has given it a
// store.
const Provider<UserActivityLogger> activityLoggerProvider(QStringLiteral("activityLoggerProvider"),
                                                          [](Registry&) { return new UserActivityLogger; });
