#pragma once

#include "core/utils/whole_file.h"

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>

class InstanceListener;

// Keeps a second copy of the application off the same store: a lock file in the store's folder
// marks the running instance, which also listens for a later start asking it to come forward.
// A lock left by a process that no longer runs is taken over.
//
// The listening runs on a thread of its own, so that the running instance answers a later start
// for as long as it holds the lock: "shown" once its window came forward, and "closing" once its
// window is gone and it only finishes its work (its event loop may have ended already). A later
// start then waits for its end and takes its place, rather than being told that it did not
// respond.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // How a start went.
    enum class Start {
        // This process is now the running instance (it listens for later starts).
        Running,
        // Another instance runs on the store and brought its window forward: this start ends.
        Shown,
        // Another instance runs on the store and did not answer within a few seconds.
        NoAnswer,
        // Another instance is closing and had not ended after the wait (closingWaitMs).
        StillClosing,
        // The lock file could not be made (writeFailure() tells why): nothing can be written in
        // the store's folder.
        Unwritable,
    };
    Q_ENUM(Start)

    // How long a start waits for a closing instance to end.
    static constexpr int kClosingWaitMs = 20'000;

    // `folder` is the store's folder; the lock is "tolvane.lock" there.
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr,
                            int closingWaitMs = kClosingWaitMs);
    ~SingleInstance() override;

    // Becomes the running instance; else asks the running one to bring its window forward, and
    // waits for one that is closing to end, to take its place.
    Start start();
    // Why the lock file could not be made, after start() said Unwritable.
    const WholeFile::Result& writeFailure() const { return _writeFailure; }
    // This instance is closing: its window is gone. Later starts are told so (from any thread).
    void markClosing() { _closing->store(true); }
    // Stops listening: the listener and its socket file go, while the lock stays until this
    // object does. Called before the application object goes (the destructor does it too, but
    // without the application object the listener's thread runs nothing, and both would stay).
    void stopListening();

    QString lockPath() const { return _lockPath; }
    // The socket's path, as the server and a later start's connection resolve it.
    QString socketPath() const;

Q_SIGNALS:
    // A later start asked this instance to bring its window forward.
    void showRequested();

private:
    enum class Claim { Running, Taken, Unwritable };
    enum class Answer { Shown, Closing, None };

    QString serverName() const;
    Claim claim();
    // One request to the running instance, waiting for its answer until `deadline`.
    Answer ask(const QDeadlineTimer& deadline);
    void listen();
    // On the UI thread, for a request the listener took: what it answers.
    QByteArray answerRequest();

    QString _lockPath;
    QLockFile _lock;
    int _closingWaitMs;
    WholeFile::Result _writeFailure;
    std::shared_ptr<std::atomic<bool>> _closing = std::make_shared<std::atomic<bool>>(false);
    QThread _listening;
    InstanceListener* _listener = nullptr;

    friend class InstanceListener;
};
