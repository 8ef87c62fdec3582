// A close of the shipped program during a fast large download, timed from outside it. The
// program starts on a fresh home with a saved sign-in against a server child (this program with
// --serve MB) whose pull answers carry that many megabytes of blanks, sent as fast as the
// connection takes them; its first cycle pulls. Once the answer file has grown past a quarter of
// the answer, the program's memory is read (VmRSS, VmHWM) and it is sent SIGTERM, as a desktop
// session ends it: the time to its exit is the close. Its memory as the answer file appeared is
// the baseline of the memory; the baseline of the close, in the same run, is the same program
// closed once its ordinary pull (from a second server child, without blanks) is over.
//
// Usage: bench_close_during_download_bench [answer size in MB]   (default 1024)
//   TOLVANE_BENCH_CLOSE_TRIALS=N trials of each (default 10).
//   TOLVANE_BENCH_LOAD=N runs N busy processes (`yes` into /dev/null) beside the trials.
//   TOLVANE_BENCH_APP=PATH times that build of the program instead of the one beside the bench;
//   TOLVANE_BENCH_COMPARE=PATH times that build too, trial by trial in turn with the first.
// Prints the median and range of each figure and the load average; fails when a close of the
// first program takes longer than 2 s or its memory at the close is more than 64 MB above its
// memory as the download began.
#include "support/fake_server.h"
#include "support/process_memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
constexpr double kCloseBoundMs = 2000;
constexpr qint64 kGrowthBoundMb = 64;

// The server: one user whose pull answers carry `megabytes` of blanks; prints its client
// configuration and a saved sign-in's two tokens, a line each, then a line for each pull asked.
int serve(qint64 megabytes) {
    FakeServer server;
    server.addUser(QStringLiteral("bench"), QStringLiteral("b@x.test"), QStringLiteral("bench-pw"));
    server.padPullAnswers(megabytes * 1024 * 1024);
    const auto [access, refresh] = server.issueTokens(QStringLiteral("bench"));
    std::printf("%s\n%s\n%s\n", QJsonDocument(server.apiConfig()).toJson(QJsonDocument::Compact).constData(),
                qPrintable(access), qPrintable(refresh));
    std::fflush(stdout);
    QObject::connect(&server, &FakeServer::requestReceived, &server, [](const RecordedRequest& r) {
        if (r.path == QLatin1String("sync/pull/")) {
            std::printf("pull\n");
            std::fflush(stdout);
        }
    });
    return QCoreApplication::exec();
}

// A value of a process's /proc/PID/status in MB ("VmRSS:", "VmHWM:"), or -1.
double statusMb(qint64 pid, const char* key) {
    const qint64 bytes = ProcessMemory::status(key, pid);
    return bytes < 0 ? -1 : double(bytes) / (1024 * 1024);
}

double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// A server child, and assets whose configuration points at it.
struct Server {
    QProcess process;
    QString assets;
    QByteArray tokens;

    bool start(const QString& program, qint64 megabytes, const QString& folder) {
        process.start(program, {QStringLiteral("--serve"), QString::number(megabytes)});
        if (!process.waitForStarted())
            return false;
        while (process.peek(1 << 20).count('\n') < 3) {
            if (!process.waitForReadyRead(60'000))
                return false;
        }
        const QByteArray config = process.readLine().trimmed();
        const QString access = QString::fromUtf8(process.readLine().trimmed());
        const QString refresh = QString::fromUtf8(process.readLine().trimmed());
        tokens = QJsonDocument(QJsonObject{{"access", access},
                                           {"refresh", refresh},
                                           {"remember", true},
                                           {"username", "bench"},
                                           {"email", "b@x.test"}})
                     .toJson();
        // The shipped assets, but for the configuration.
        assets = folder;
        const QString shipped =
            qEnvironmentVariableIsEmpty("TOLVANE_ASSETS")
                ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets"))
                : qEnvironmentVariable("TOLVANE_ASSETS");
        QDir(assets).mkpath(QStringLiteral("config"));
        for (const QFileInfo& entry : QDir(shipped).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry.fileName() != QLatin1String("config"))
                QFile::link(entry.absoluteFilePath(), QDir(assets).filePath(entry.fileName()));
        }
        const QDir shippedConfig(QDir(shipped).filePath(QStringLiteral("config")));
        for (const QFileInfo& entry : shippedConfig.entryInfoList(QDir::Files)) {
            if (entry.fileName() != QLatin1String("api_config.json"))
                QFile::link(entry.absoluteFilePath(),
                            QDir(assets).filePath(QStringLiteral("config/") + entry.fileName()));
        }
        QFile out(QDir(assets).filePath(QStringLiteral("config/api_config.json")));
        return out.open(QIODevice::WriteOnly) && out.write(config) == config.size();
    }
    // Whether a pull was asked since the last look.
    bool pulled() {
        process.waitForReadyRead(0);
        bool seen = false;
        while (process.canReadLine())
            seen = process.readLine().startsWith("pull") || seen;
        return seen;
    }
    ~Server() {
        process.kill();
        process.waitForFinished();
    }
};

// One close, and the memory around it.
struct Trial {
    bool ok = false;
    double closeMs = -1;
    double before = -1; // VmRSS as the answer file appeared (the download began)
    double atClose = -1;
    double peak = -1; // VmHWM at the close: the most the process held since it started
};

// The program on a fresh home signed in to the server, its output in that home.
std::unique_ptr<QProcess> startProgram(const QString& program, const QString& home, const Server& server) {
    QDir(home).mkpath(QStringLiteral("Documents/.tolvane"));
    QFile tokens(QDir(home).filePath(QStringLiteral("Documents/.tolvane/tokens.json")));
    if (!tokens.open(QIODevice::WriteOnly) || tokens.write(server.tokens) != server.tokens.size())
        return nullptr;
    tokens.close();
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TOLVANE_ASSETS"), server.assets);
    // The saved sign-in is restored from the file alone.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    child->setProcessEnvironment(env);
    child->setStandardOutputFile(QDir(home).filePath(QStringLiteral("app.log")));
    child->setStandardErrorFile(QDir(home).filePath(QStringLiteral("app.log")), QIODevice::Append);
    child->start(program, QStringList());
    return child->waitForStarted() ? std::move(child) : nullptr;
}

// The size of the pull's answer file in the home, or -1 when there is none.
qint64 answerSize(const QString& home) {
    const QDir cache(home + QStringLiteral("/.cache/Tolvane"));
    const QFileInfoList answers = cache.entryInfoList({QStringLiteral("pull-*.json")}, QDir::Files);
    return answers.isEmpty() ? -1 : answers.first().size();
}

// Sends SIGTERM and times the end.
void closeAndTime(QProcess& child, Trial& trial) {
    const qint64 pid = child.processId();
    trial.atClose = statusMb(pid, "VmRSS:");
    trial.peak = statusMb(pid, "VmHWM:");
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(pid), SIGTERM);
    if (!child.waitForFinished(60'000)) {
        std::fprintf(stderr, "the program did not end within 60 s of SIGTERM\n");
        child.kill();
        child.waitForFinished();
        return;
    }
    trial.closeMs = double(clock.nsecsElapsed()) / 1e6;
    trial.ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!trial.ok)
        std::fprintf(stderr, "the program ended with status %d\n", child.exitCode());
}

// Closed once the answer file has grown past `closeAt` bytes.
Trial duringDownload(const QString& program, const Server& server, qint64 closeAt) {
    Trial trial;
    QTemporaryDir home;
    std::unique_ptr<QProcess> child = startProgram(program, home.path(), server);
    if (!child)
        return trial;
    QElapsedTimer waiting;
    waiting.start();
    qint64 size = -1;
    while (size < closeAt && waiting.elapsed() < 120'000 && child->state() == QProcess::Running) {
        size = answerSize(home.path());
        if (size >= 0 && trial.before < 0)
            trial.before = statusMb(child->processId(), "VmRSS:");
        QThread::usleep(1000);
    }
    if (size < closeAt) {
        std::fprintf(stderr, "no download of %lld bytes came (see %s)\n", static_cast<long long>(closeAt),
                     qPrintable(home.filePath(QStringLiteral("app.log"))));
        home.setAutoRemove(false);
        child->kill();
        child->waitForFinished();
        return trial;
    }
    closeAndTime(*child, trial);
    return trial;
}

// Closed a moment after its ordinary pull is over.
Trial afterPull(const QString& program, Server& server) {
    Trial trial;
    QTemporaryDir home;
    server.pulled();
    std::unique_ptr<QProcess> child = startProgram(program, home.path(), server);
    if (!child)
        return trial;
    QElapsedTimer waiting;
    waiting.start();
    bool pulled = false;
    while (!(pulled && answerSize(home.path()) < 0) && waiting.elapsed() < 60'000) {
        pulled = server.pulled() || pulled;
        QThread::usleep(1000);
    }
    QThread::msleep(500);
    if (!pulled) {
        std::fprintf(stderr, "no pull was asked\n");
        child->kill();
        child->waitForFinished();
        return trial;
    }
    closeAndTime(*child, trial);
    return trial;
}

struct Spread {
    double median = -1;
    double low = -1;
    double high = -1;
};

Spread spreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty())
        return {};
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

QString text(const Spread& s, int decimals, const char* unit) {
    return QStringLiteral("%1 %4 median (%2-%3)")
        .arg(s.median, 0, 'f', decimals)
        .arg(s.low, 0, 'f', decimals)
        .arg(s.high, 0, 'f', decimals)
        .arg(QLatin1String(unit));
}

struct Results {
    QString program;
    std::vector<Trial> download;
    std::vector<Trial> idle;
};

// Prints the figures of one program; false when one is beyond its bound.
bool report(const Results& r, bool bounded) {
    std::vector<double> close, before, atClose, growth, peak, idleClose;
    int failed = 0;
    for (const Trial& t : r.download) {
        if (!t.ok) {
            ++failed;
            continue;
        }
        close.push_back(t.closeMs);
        before.push_back(t.before);
        atClose.push_back(t.atClose);
        growth.push_back(t.atClose - t.before);
        peak.push_back(t.peak);
    }
    for (const Trial& t : r.idle) {
        if (t.ok)
            idleClose.push_back(t.closeMs);
        else
            ++failed;
    }
    const Spread c = spreadOf(close);
    const Spread i = spreadOf(idleClose);
    const Spread g = spreadOf(growth);
    std::printf("%s\n", qPrintable(r.program));
    std::printf("  close during the download: %s; after an ordinary pull: %s; ratio of the medians %.2f\n",
                qPrintable(text(c, 0, "ms")), qPrintable(text(i, 0, "ms")),
                i.median > 0 ? c.median / i.median : -1);
    std::printf("  memory at the close (VmRSS): %s; as the download began: %s; grown by %s\n",
                qPrintable(text(spreadOf(atClose), 0, "MB")), qPrintable(text(spreadOf(before), 0, "MB")),
                qPrintable(text(g, 0, "MB")));
    std::printf("  peak since the start (VmHWM) at the close: %s\n",
                qPrintable(text(spreadOf(peak), 0, "MB")));
    if (failed > 0)
        std::printf("  %d trials FAILED (see above)\n", failed);
    if (!bounded)
        return true;
    const bool ok = failed == 0 && c.high <= kCloseBoundMs && g.high <= double(kGrowthBoundMb);
    std::printf("  bounds: every close within %.0f ms, every growth within %lld MB: %s\n", kCloseBoundMs,
                static_cast<long long>(kGrowthBoundMb), ok ? "met" : "NOT MET");
    return ok;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--serve"))
        return serve(args.at(2).toLongLong());
    const qint64 megabytes = args.size() > 1 ? args.at(1).toLongLong() : 1024;
    const int trials = qEnvironmentVariableIsEmpty("TOLVANE_BENCH_CLOSE_TRIALS")
                           ? 10
                           : qEnvironmentVariableIntValue("TOLVANE_BENCH_CLOSE_TRIALS");
    const QString binDir = QCoreApplication::applicationDirPath();
    std::vector<Results> programs{{qEnvironmentVariableIsEmpty("TOLVANE_BENCH_APP")
                                       ? QDir(binDir).filePath(QStringLiteral("tolvane"))
                                       : qEnvironmentVariable("TOLVANE_BENCH_APP"),
                                   {},
                                   {}}};
    if (!qEnvironmentVariableIsEmpty("TOLVANE_BENCH_COMPARE"))
        programs.push_back({qEnvironmentVariable("TOLVANE_BENCH_COMPARE"), {}, {}});
    for (const Results& p : programs) {
        if (!QFileInfo(p.program).isExecutable()) {
            std::fprintf(stderr, "%s is not a program\n", qPrintable(p.program));
            return 1;
        }
    }

    QTemporaryDir work;
    Server padded;
    Server plain;
    if (!padded.start(args.first(), megabytes, work.filePath(QStringLiteral("padded"))) ||
        !plain.start(args.first(), 0, work.filePath(QStringLiteral("plain")))) {
        std::fprintf(stderr, "the servers did not start\n");
        return 1;
    }
    std::vector<std::unique_ptr<QProcess>> load;
    for (int i = 0; i < qEnvironmentVariableIntValue("TOLVANE_BENCH_LOAD"); ++i) {
        auto busy = std::make_unique<QProcess>();
        busy->setStandardOutputFile(QProcess::nullDevice());
        busy->start(QStringLiteral("yes"), QStringList());
        load.push_back(std::move(busy));
    }
    const double loadBefore = loadAverage();
    for (int t = 0; t < trials; ++t) {
        // In turn, each program first in every other trial.
        for (size_t k = 0; k < programs.size(); ++k) {
            Results& p = programs[(k + size_t(t)) % programs.size()];
            p.download.push_back(duringDownload(p.program, padded, megabytes * 1024 * 1024 / 4));
            p.idle.push_back(afterPull(p.program, plain));
        }
    }
    const double loadAfter = loadAverage();
    for (const std::unique_ptr<QProcess>& busy : load) {
        busy->kill();
        busy->waitForFinished();
    }

    std::printf(
        "A close (SIGTERM) of the program during a %lld MB download, past its first quarter: %d trials "
        "each, load average %.1f before and %.1f after (%zu busy processes of this bench)\n",
        static_cast<long long>(megabytes), trials, loadBefore, loadAfter, load.size());
    bool ok = true;
    for (size_t k = 0; k < programs.size(); ++k)
        ok = report(programs[k], k == 0) && ok;
    return ok ? 0 : 1;
}
