// The first ring of an alarm as the window's thread meets it: how long that thread stops while
// the sound starts, from the ring (SystemAudio::createLoop, then play of the built-in sound) to
// two seconds of sound later. The sound back end starts once per process, so each trial is a
// process of its own, of one of three kinds:
//   idle        no ring: the machine's own noise;
//   unprepared  the ring comes first thing;
//   prepared    SystemAudio::prepareInBackground() runs first, as the alarm checker has it run
//               once an alarm is set, and the ring comes three seconds later.
// The stall is the longest time between two ticks of a 1 ms timer on the UI thread, the ring's
// own call included. The kinds run interleaved (`bench_alarm_ring_bench [rounds]`, 8 rounds by
// default); each kind's figures are printed. The program fails when the median prepared stall is
// more than the target above the idle one: what a ring may add to the machine's own noise.
#include "core/platform/audio_loop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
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

// One trial in this process: prints the stall and the ring's own call, in milliseconds.
int trial(const QString& kind) {
    const QString sound =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/sounds/alarm.mp3"));
    if (!QFile::exists(sound)) {
        std::fprintf(stderr, "no sound at %s\n", qPrintable(sound));
        return 2;
    }
    SystemAudio::selectFfmpegBackend();
    if (kind == QLatin1String("prepared"))
        SystemAudio::prepareInBackground();
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    double callMs = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    AudioLoop* loop = nullptr;
    QTimer::singleShot(kind == QLatin1String("prepared") ? preparedAheadMs : 100, [&] {
        clock.start();
        last = 0;
        tick.start();
        if (kind != QLatin1String("idle")) {
            loop = SystemAudio::createLoop(qApp);
            loop->play(sound);
        }
        callMs = double(clock.nsecsElapsed()) / 1e6;
        QTimer::singleShot(soundMs, [&] {
            tick.stop();
            if (loop)
                loop->stop();
            QCoreApplication::quit();
        });
    });
    QCoreApplication::exec();
    std::printf("%.2f %.2f\n", double(longest) / 1e6, callMs);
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
    const QStringList kinds{QStringLiteral("idle"), QStringLiteral("unprepared"), QStringLiteral("prepared")};
    std::map<QString, std::vector<double>> stalls;
    std::map<QString, std::vector<double>> calls;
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
    const double added = median(stalls[QStringLiteral("prepared")]) - median(stalls[QStringLiteral("idle")]);
    std::printf("a prepared ring adds %.1f ms to the idle median stall, target %.0f ms: %s\n", added,
                targetMs, added <= targetMs ? "met" : "MISSED");
    return added <= targetMs ? 0 : 1;
}
