#pragma once

// The application object of the benches of screens. With TOLVANE_BENCH_TRACE set, every event
// the UI thread takes longer than 5 ms over (or the number of ms it is set to) is printed with
// its receiver and the thread's own processor time in it, so that a stall can be traced to its
// cause.
#include "window_stalls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

// The offscreen platform says on every window that it cannot pass size hints on: not said.
inline void quietSizeHintWarnings() {
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.contains(QLatin1String("propagateSizeHints")))
            previous(type, context, message);
    });
}

class TracingApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (!_trace)
            return QApplication::notify(receiver, event);
        const int type = int(event->type());
        // Read before the event: it may delete its receiver (a deferred delete).
        const char* className = receiver->metaObject()->className();
        const QString name = receiver->objectName();
        QElapsedTimer t;
        t.start();
        const double cpu0 = WindowStalls::threadCpuMs();
        ++_depth;
        const bool done = QApplication::notify(receiver, event);
        --_depth;
        const double ms = double(t.nsecsElapsed()) / 1e6;
        const double cpu = WindowStalls::threadCpuMs() - cpu0;
        if ((ms > _over && _depth < 4) || (ms > 1 && type == QEvent::Paint))
            std::fprintf(stderr, "%*s%6.2f ms (cpu %6.2f)  event %d to %s \"%s\"\n", _depth * 2, "", ms, cpu,
                         type, className, qPrintable(name));
        return done;
    }

private:
    bool _trace = qEnvironmentVariableIsSet("TOLVANE_BENCH_TRACE");
    // TOLVANE_BENCH_TRACE=2 prints what took over 2 ms.
    double _over = qEnvironmentVariableIntValue("TOLVANE_BENCH_TRACE") > 0
                       ? double(qEnvironmentVariableIntValue("TOLVANE_BENCH_TRACE"))
                       : 5.0;
    int _depth = 0;
};
