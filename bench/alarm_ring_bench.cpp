// The first ring of an alarm as the window's thread meets it: how long that thread stops while
// the sound starts, from the ring (SystemAudio::createLoop, then play of the built-in sound) to
// two seconds of sound later. The sound back end starts once per process, so each trial is a
// process of its own, of one of five kinds:
//   idle        no ring: the machine's own noise;
//   unprepared  the ring comes first thing;
//   prepared    SystemAudio::prepareInBackground() runs first, as the alarm checker has it run
//               once an alarm is set, and the ring comes three seconds later;
//   first-pass  through the alarm checker as the program runs it (AlarmManager over the
//               reminder service, with the program's preparer and a ringing callback that makes
//               the loop and plays): an alarm due at the checker's first pass;
//   next-pass   the same, the alarm on but due only at the checker's second pass (the checker's
//               10 s run as 1 s), as an alarm that rings within seconds of the start.
// The stall is the longest time between two ticks of a 1 ms timer on the UI thread, the ring's
// own call included; for the checker's kinds also the window thread's own processor time in its
// longest stall (WindowStalls: turns of the event loop, the thread's CPU clock). The kinds run
// interleaved (`bench_alarm_ring_bench [rounds]`, 8 rounds by default); each kind's figures are
// printed. The program fails when the median prepared stall is more than the target above the
// idle one (what a ring may add to the machine's own noise), or when the checker's first ring
// costs the window thread more than the target in one stall.
//
// Built against last round's code (whose preparer returned nothing), define
// TOLVANE_BENCH_LAST_ROUND at the top.
#include "core/managers/alarm_manager.h"
#include "core/managers/notification_manager.h"
#include "core/platform/audio_loop.h"
#include "core/utils/delay_scale.h"
#include "window_stalls.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {
// What a prepared ring may add to the idle stall: three frames.
constexpr double targetMs = 50;
constexpr int soundMs = 2000;
constexpr int preparedAheadMs = 3000;

// A 1 ms precise tick on the UI thread: the longest time between two ticks since start().
struct Ticks {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;

    Ticks() {
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
    }
    void start() {
        clock.start();
        last = 0;
        tick.start();
    }
    double longestMs() const { return double(longest) / 1e6; }
};

// Through the checker: prints the longest stall from the checker's start to two seconds of sound,
// the window thread's own work in the stall with the most of it, and the ring's own call.
int checkerTrial(const QString& sound, bool dueAtFirstPass) {
    // The checker's 10 s between passes as 1 s.
    DelayScale::setMsPerSecond(100);
    NotificationManager notifications;
#ifdef TOLVANE_BENCH_LAST_ROUND
    notifications.setRingingPreparer(SystemAudio::prepareInBackground);
#else
    notifications.setRingingPreparer(SystemAudio::prepare);
#endif
    Ticks ticks;
    WindowStalls stalls;
    AudioLoop* loop = nullptr;
    double callMs = 0;
    notifications.setRingingHandler([&](const QString&, const std::optional<QString>&) {
        if (loop)
            return true;
        QElapsedTimer call;
        call.start();
        loop = SystemAudio::createLoop(qApp);
        loop->play(sound);
        callMs = double(call.nsecsElapsed()) / 1e6;
        QTimer::singleShot(soundMs, qApp, [&] {
            ticks.tick.stop();
            stalls.stop();
            loop->stop();
            QCoreApplication::quit();
        });
        return true;
    });
    int passes = 0;
    AlarmManager checker(notifications, [&]() -> QCoro::Task<QList<AlarmCheckEntry>> {
        // On from the start; due at the first or only at the second pass. No weekdays: once.
        const QTime now = QTime::currentTime();
        const QTime at = passes++ == 0 && !dueAtFirstPass ? now.addSecs(3600) : now;
        co_return QList<AlarmCheckEntry>{{QStringLiteral("a1"), QStringLiteral("Wake"),
                                          at.toString(QStringLiteral("HH:mm")), std::nullopt, true,
                                          std::nullopt}};
    });
    QTimer::singleShot(100, qApp, [&] {
        ticks.start();
        stalls.start();
        checker.start();
    });
    QCoreApplication::exec();
    const WindowStalls::Stall most = stalls.mostWork();
    std::printf("%.2f %.2f %.2f\n", ticks.longestMs(), callMs, most.cpuMs);
    return 0;
}

// One trial in this process: prints the stall and the ring's own call, in milliseconds.
int trial(const QString& kind) {
    const QString sound =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/sounds/alarm.mp3"));
    if (!QFile::exists(sound)) {
        std::fprintf(stderr, "no sound at %s\n", qPrintable(sound));
        return 2;
    }
    SystemAudio::selectFfmpegBackend();
    if (kind == QLatin1String("first-pass") || kind == QLatin1String("next-pass"))
        return checkerTrial(sound, kind == QLatin1String("first-pass"));
    if (kind == QLatin1String("prepared"))
        SystemAudio::prepareInBackground();
    Ticks ticks;
    double callMs = 0;
    AudioLoop* loop = nullptr;
    QTimer::singleShot(kind == QLatin1String("prepared") ? preparedAheadMs : 100, [&] {
        ticks.start();
        if (kind != QLatin1String("idle")) {
            loop = SystemAudio::createLoop(qApp);
            loop->play(sound);
        }
        callMs = double(ticks.clock.nsecsElapsed()) / 1e6;
        QTimer::singleShot(soundMs, [&] {
            ticks.tick.stop();
            if (loop)
                loop->stop();
            QCoreApplication::quit();
        });
    });
    QCoreApplication::exec();
    std::printf("%.2f %.2f 0\n", ticks.longestMs(), callMs);
    return 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--trial"))
        return trial(args.at(2));
    const int rounds = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 8;
    const QStringList kinds{QStringLiteral("idle"), QStringLiteral("unprepared"), QStringLiteral("prepared"),
                            QStringLiteral("first-pass"), QStringLiteral("next-pass")};
    std::map<QString, std::vector<double>> stalls;
    std::map<QString, std::vector<double>> calls;
    std::map<QString, std::vector<double>> work;
    for (int round = 0; round < rounds; ++round) {
        for (const QString& kind : kinds) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--trial"), kind});
            if (!child.waitForFinished(60'000) || child.exitCode() != 0) {
                std::fprintf(stderr, "the %s trial failed\n", qPrintable(kind));
                return 2;
            }
            const QStringList figures =
                QString::fromUtf8(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
            stalls[kind].push_back(figures.value(0).toDouble());
            calls[kind].push_back(figures.value(1).toDouble());
            work[kind].push_back(figures.value(2).toDouble());
        }
    }
    for (const QString& kind : kinds) {
        const std::vector<double>& s = stalls[kind];
        std::printf("%-10s stall ms: min %7.1f  median %7.1f  max %7.1f | the ring's call ms: median %7.1f "
                    "max %7.1f\n",
                    qPrintable(kind), *std::min_element(s.begin(), s.end()), median(s),
                    *std::max_element(s.begin(), s.end()), median(calls[kind]),
                    *std::max_element(calls[kind].begin(), calls[kind].end()));
    }
    bool checkerMet = true;
    for (const QString& kind : {QStringLiteral("first-pass"), QStringLiteral("next-pass")}) {
        const std::vector<double>& w = work[kind];
        const double most = *std::max_element(w.begin(), w.end());
        checkerMet = checkerMet && most <= targetMs;
        std::printf("%-10s through the checker, the window thread's own work in one stall: median %.1f max "
                    "%.1f ms, target <= %.0f ms: %s\n",
                    qPrintable(kind), median(w), most, targetMs, most <= targetMs ? "met" : "MISSED");
    }
    const double added = median(stalls[QStringLiteral("prepared")]) - median(stalls[QStringLiteral("idle")]);
    std::printf("a prepared ring adds %.1f ms to the idle median stall, target %.0f ms: %s\n", added,
                targetMs, added <= targetMs ? "met" : "MISSED");
    return added <= targetMs && checkerMet ? 0 : 1;
}
