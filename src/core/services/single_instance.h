#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

// Keeps a second copy of the application off the same store: a lock file in the store's folder
// marks the running instance, which also listens for a later start asking it to come forward.
// A lock left by a process that no longer runs is taken over.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // `folder` is the store's folder; the lock is "tolvane.lock" there.
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);

    // True when this process is now the running instance (it then listens for later starts).
    bool acquire();
    // From a later start: asks the running instance to bring its window forward. True once it
    // answered that it did; false when it did not answer within a few seconds.
    bool askRunningInstanceToShow();

    QString lockPath() const { return _lockPath; }
    // The socket's path, as the server and a later start's connection resolve it.
    QString socketPath() const;

Q_SIGNALS:
    // A later start asked this instance to bring its window forward.
    void showRequested();

private:
    QString serverName() const;
    bool takeLock();
    void listen();

    QString _lockPath;
    QLockFile _lock;
    QLocalServer* _server = nullptr;
};
