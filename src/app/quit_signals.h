#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a desktop session ending, Ctrl+C in a terminal, the
// terminal closing) into a call on the UI thread. The handler itself only writes a byte into a
// pipe; the notifier reading it runs `onSignal` from the event loop, where closing the window
// and the store is safe. One watcher per process.
class QuitSignals final : public QObject {
    Q_OBJECT

public:
    // `onSignal` gets the number of signals received so far (1 for the first).
    explicit QuitSignals(std::function<void(int count)> onSignal, QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    static void handle(int signal);
    void readPipe();

    std::function<void(int)> _onSignal;
    QSocketNotifier* _notifier = nullptr;
    int _count = 0;
};
