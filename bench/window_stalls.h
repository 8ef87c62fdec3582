#pragma once

// The window thread's stalls as a user meets them: every gap between two turns of its event loop
// longer than a frame's worth of nothing (4 ms) is a stall, and what counts against a target is
// the thread's own processor time within that gap (its thread CPU clock), so that a machine busy
// with other work, which only makes the thread wait for a core, does not count as the program's
// work. The turns are seen by a zero-interval timer, which runs once per turn of the loop.
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

class WindowStalls {
public:
    struct Stall {
        double wallMs = 0;
        double cpuMs = 0; // the window thread's own work within the gap
    };

    static double threadCpuMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    WindowStalls() {
        _turn.setInterval(0);
        QObject::connect(&_turn, &QTimer::timeout, [this] { turn(); });
    }

    void start() {
        _stalls.clear();
        _clock.start();
        _lastWall = 0;
        _lastCpu = threadCpuMs();
        _turn.start();
    }
    // Stops watching; the gap since the last turn counts as one more.
    void stop() {
        turn();
        _turn.stop();
    }

    const std::vector<Stall>& stalls() const { return _stalls; }
    // The stall with the most work of the window thread's own.
    Stall mostWork() const { return most(&Stall::cpuMs); }
    // The longest gap, whatever filled it.
    Stall longest() const { return most(&Stall::wallMs); }
    // The work in stalls at the given fraction (0.5: the median stall) of all stalls.
    double cpuAt(double fraction) const {
        if (_stalls.empty())
            return 0;
        std::vector<double> cpu;
        for (const Stall& s : _stalls)
            cpu.push_back(s.cpuMs);
        std::sort(cpu.begin(), cpu.end());
        return cpu[std::min(cpu.size() - 1, size_t(fraction * double(cpu.size())))];
    }
    int countOver(double cpuMs) const {
        return int(std::count_if(_stalls.begin(), _stalls.end(),
                                 [cpuMs](const Stall& s) { return s.cpuMs > cpuMs; }));
    }

    // One line: the stall with the most work against the target, then the spread of work per
    // stall.
    void print(const char* what, double targetMs) const {
        const Stall most = mostWork();
        std::printf("  %-40s most work in one stall %7.1f ms (its gap %7.1f ms; longest gap %7.1f ms), "
                    "target <= %.0f ms: %s\n",
                    what, most.cpuMs, most.wallMs, longest().wallMs, targetMs,
                    most.cpuMs <= targetMs ? "met" : "MISSED");
        std::printf("  %-40s %d stalls over 4 ms; work per stall p50 %.1f p90 %.1f p99 %.1f ms; "
                    "over 16 ms: %d, over 50 ms: %d\n",
                    "", int(_stalls.size()), cpuAt(0.5), cpuAt(0.9), cpuAt(0.99), countOver(16),
                    countOver(50));
    }

private:
    Stall most(double Stall::*by) const {
        Stall found;
        for (const Stall& s : _stalls) {
            if (s.*by > found.*by)
                found = s;
        }
        return found;
    }
    void turn() {
        const double wall = double(_clock.nsecsElapsed()) / 1e6;
        const double cpu = threadCpuMs();
        if (wall - _lastWall > kGapMs) {
            _stalls.push_back({wall - _lastWall, cpu - _lastCpu});
            // Printed among the events TracingApplication traces, so that the events of one stall
            // can be told from the next one's.
            if (_trace)
                std::fprintf(stderr, "-- stall %.2f ms, cpu %.2f ms\n", wall - _lastWall, cpu - _lastCpu);
        }
        _lastWall = wall;
        _lastCpu = cpu;
    }

    static constexpr double kGapMs = 4;
    bool _trace = qEnvironmentVariableIsSet("TOLVANE_BENCH_TRACE");
    QTimer _turn;
    QElapsedTimer _clock;
    double _lastWall = 0;
    double _lastCpu = 0;
    std::vector<Stall> _stalls;
};
