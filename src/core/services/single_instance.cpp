#include "core/services/single_instance.h"

#include "core/utils/disk_full.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryFile>

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kShownReply = QByteArrayLiteral("shown\n");
const QByteArray kClosingReply = QByteArrayLiteral("closing\n");
// How long a later start waits for the running instance to answer. The running instance
// listens moments after it took the lock, so a start right behind it retries for a while.
constexpr int kAnswerWaitMs = 5000;
constexpr int kRetryPauseMs = 50;
// About the size of a lock file.
constexpr int kProbeBytes = 256;

// QLockFile keeps no cause of a failure to make its file: a file of about its size, written
// beside it, meets the same one.
WholeFile::Result probeFolder(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("tolvane.lock.XXXXXX")));
    if (!probe.open())
        return WholeFile::Result{false, probe.errorString(), DiskFull::refused(probe)};
    const QByteArray content(kProbeBytes, '\n');
    if (!DiskFull::writeAll(probe, content.constData(), content.size()) || !DiskFull::flush(probe))
        return WholeFile::Result{false, probe.errorString(), DiskFull::refused(probe)};
    return WholeFile::Result{false, QStringLiteral("The lock file %1 could not be made").arg(folder), false};
}

void replyAndClose(QLocalSocket* socket, const QByteArray& reply) {
    socket->write(reply);
    socket->disconnectFromServer();
}
} // namespace

// The listening end of the running instance, on a thread of its own.
class InstanceListener final : public QObject {
public:
    InstanceListener(SingleInstance* owner, std::shared_ptr<std::atomic<bool>> closing)
        : _owner(owner)
        , _closing(std::move(closing)) {}

    bool listen(const QString& name) {
        _server = new QLocalServer(this);
        connect(_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = _server->nextPendingConnection()) {
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] { take(socket); });
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // The lock proves no other instance runs, so a socket left by a crashed one can go. Only
        // this user may reach the new one; it goes when the server closes.
        QLocalServer::removeServer(name);
        _server->setSocketOptions(QLocalServer::UserAccessOption);
        return _server->listen(name);
    }

private:
    void take(QLocalSocket* socket) {
        // Waits for a whole line; anything but the request is ignored.
        if (!socket->canReadLine() || socket->readLine(64) != kShowRequest)
            return;
        if (_closing->load()) {
            replyAndClose(socket, kClosingReply);
            return;
        }
        // The window is the UI thread's: the answer comes once it came forward there, and none
        // while that thread does not get to it.
        QPointer<QLocalSocket> waiting(socket);
        QMetaObject::invokeMethod(
            _owner,
            [owner = _owner, listener = this, waiting] {
                const QByteArray reply = owner->answerRequest();
                QMetaObject::invokeMethod(
                    listener,
                    [waiting, reply] {
                        if (waiting)
                            replyAndClose(waiting, reply);
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }

    SingleInstance* _owner;
    std::shared_ptr<std::atomic<bool>> _closing;
    QLocalServer* _server = nullptr;
};

SingleInstance::SingleInstance(const QString& folder, QObject* parent, int closingWaitMs)
    : QObject(parent)
    , _lockPath(QDir(folder).filePath(QStringLiteral("tolvane.lock")))
    , _lock(_lockPath)
    , _closingWaitMs(closingWaitMs) {
    // Stale only when its process is gone: age alone never frees a running instance's lock.
    _lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    stopListening();
}

void SingleInstance::stopListening() {
    if (!_listener)
        return;
    // The socket goes before the lock, so a later start never finds the lock free and the
    // socket still there. Only while the application object exists: without it the listener's
    // thread runs no call (its server and socket would stay).
    QMetaObject::invokeMethod(
        _listener, [listener = _listener] { delete listener; }, Qt::BlockingQueuedConnection);
    _listener = nullptr;
    _listening.quit();
    _listening.wait();
}

QString SingleInstance::serverName() const {
    // One name per store folder, short enough for a socket path.
    return QStringLiteral("tolvane-") +
           QString::fromLatin1(
               QCryptographicHash::hash(QDir(_lockPath).absolutePath().toUtf8(), QCryptographicHash::Sha1)
                   .toHex()
                   .left(16));
}

QString SingleInstance::socketPath() const {
    return QDir::cleanPath(QDir::tempPath() + QLatin1Char('/') + serverName());
}

SingleInstance::Start SingleInstance::start() {
    QDeadlineTimer deadline(kAnswerWaitMs);
    bool closing = false;
    for (;;) {
        switch (claim()) {
        case Claim::Running:
            listen();
            return Start::Running;
        case Claim::Unwritable:
            return Start::Unwritable;
        case Claim::Taken:
            break;
        }
        if (!closing) {
            const Answer answer = ask(deadline);
            if (answer == Answer::Shown)
                return Start::Shown;
            if (answer == Answer::Closing) {
                closing = true;
                deadline.setRemainingTime(_closingWaitMs);
            }
        }
        if (deadline.hasExpired())
            return closing ? Start::StillClosing : Start::NoAnswer;
        QThread::msleep(kRetryPauseMs);
    }
}

SingleInstance::Claim SingleInstance::claim() {
    const QString folder = QFileInfo(_lockPath).absolutePath();
    QDir().mkpath(folder);
    if (_lock.tryLock(0))
        return Claim::Running;
    if (_lock.error() == QLockFile::LockFailedError)
        return Claim::Taken;
    _writeFailure = probeFolder(folder);
    return Claim::Unwritable;
}

SingleInstance::Answer SingleInstance::ask(const QDeadlineTimer& deadline) {
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return Answer::None;
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return Answer::None;
    QByteArray answer;
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.readAll();
    }
    answer += socket.readAll();
    socket.disconnectFromServer();
    if (answer.contains(kShownReply))
        return Answer::Shown;
    return answer.contains(kClosingReply) ? Answer::Closing : Answer::None;
}

void SingleInstance::listen() {
    _listener = new InstanceListener(this, _closing);
    _listener->moveToThread(&_listening);
    _listening.setObjectName(QStringLiteral("instance listener"));
    _listening.start();
    bool listening = false;
    QMetaObject::invokeMethod(
        _listener, [this, &listening] { listening = _listener->listen(serverName()); },
        Qt::BlockingQueuedConnection);
    if (!listening)
        qWarning("A later start cannot reach this instance: its socket %s could not be made",
                 qUtf8Printable(socketPath()));
}

QByteArray SingleInstance::answerRequest() {
    Q_EMIT showRequested();
    return _closing->load() ? kClosingReply : kShownReply;
}
