#include "core/services/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kShownReply = QByteArrayLiteral("shown\n");
// How long a later start waits for the running instance to answer. The running instance
// listens moments after it took the lock, so a start right behind it retries for a while.
constexpr int kAnswerWaitMs = 5000;
constexpr int kRetryPauseMs = 50;
// Connections waiting to be taken, as the local server has by default.
constexpr int kListenBacklog = 50;
} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent)
    , _lockPath(QDir(folder).filePath(QStringLiteral("tolvane.lock")))
    , _lock(_lockPath) {
    // Stale only when its process is gone: age alone never frees a running instance's lock.
    _lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
#ifdef Q_OS_UNIX
    if (_preparedSocket >= 0)
        ::close(_preparedSocket);
    // The lock is still held here, so no later instance's socket is removed.
    if (_server && _listensOnPrepared) {
        _server->close();
        QFile::remove(socketPath());
    }
#endif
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

bool SingleInstance::acquire() {
    if (!takeLock())
        return false;
    prepareToListen();
    listen();
    return true;
}

bool SingleInstance::takeLock() {
    QDir().mkpath(QFileInfo(_lockPath).absolutePath());
    return _lock.tryLock(0);
}

void SingleInstance::prepareToListen() {
#ifdef Q_OS_UNIX
    if (_preparedSocket >= 0)
        return;
    // The lock proves no other instance runs, so a socket left by a crashed one can go.
    QLocalServer::removeServer(serverName());
    // As the local server makes a socket only its user may reach: bound in a private folder,
    // made the user's alone, then moved to its name. The folder's removal, which writes to the
    // disk, is what this spares the thread that listens.
    const QString path = socketPath();
    QTemporaryDir folder(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    if (!folder.isValid())
        return;
    const QByteArray bound = QFile::encodeName(folder.filePath(QStringLiteral("s")));
    const QByteArray target = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(bound.size()) >= sizeof(address.sun_path))
        return;
    std::memcpy(address.sun_path, bound.constData(), std::size_t(bound.size()));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return;
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(descriptor, kListenBacklog) != 0 || ::chmod(bound.constData(), S_IRWXU) != 0 ||
        ::rename(bound.constData(), target.constData()) != 0) {
        ::close(descriptor);
        return;
    }
    _preparedSocket = descriptor;
#endif
}

void SingleInstance::listen() {
    _server = new QLocalServer(this);
    connect(_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = _server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Waits for a whole line; anything but the request is ignored.
                if (!socket->canReadLine() || socket->readLine(64) != kShowRequest)
                    return;
                Q_EMIT showRequested();
                // The later start ends once it reads that this instance has come forward.
                socket->write(kShownReply);
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
#ifdef Q_OS_UNIX
    // The server owns the descriptor from here on, whether it listens or not.
    if (_preparedSocket >= 0) {
        _listensOnPrepared = _server->listen(qintptr(std::exchange(_preparedSocket, -1)));
        if (_listensOnPrepared)
            return;
    }
#endif
    QLocalServer::removeServer(serverName());
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    _server->listen(serverName());
}

bool SingleInstance::askRunningInstanceToShow() {
    const QDeadlineTimer deadline(kAnswerWaitMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(serverName());
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kRetryPauseMs);
    }
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    QByteArray answer;
    while (!answer.contains(kShownReply) && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.readAll();
    }
    answer += socket.readAll();
    socket.disconnectFromServer();
    return answer.contains(kShownReply);
}
