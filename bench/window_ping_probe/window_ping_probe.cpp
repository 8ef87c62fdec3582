// An outside heartbeat of a program's window thread. The window manager's liveness ping
// (_NET_WM_PING) is sent to the program's top-level window every millisecond; the toolkit answers
// each one from its window thread's event loop, so a gap between two answers is a turn of that
// loop that took that long. For every gap over 4 ms (a stall) the thread's own processor time in
// it is read from the kernel (/proc/PID/task/PID/schedstat), so that a machine busy with other
// work, which only makes the thread wait for a core, does not count as the program's work.
//
// The toolkit sends its answer to the root window for the window manager, and the X server hands
// such an answer to the client that manages the root's children alone: the probe takes the window
// manager's place while it runs (start it once the window manager has ended), granting every
// window's own wishes to be mapped and placed, as a window manager that decides nothing would.
//
// Usage: tolvane_window_ping_probe WINDOW PID [QUIET_MS] [WATCH_MS]
//   Pings WINDOW (an X window id, decimal or 0x...) of process PID; once QUIET_MS (default 500)
//   have passed, prints "ready" and watches WATCH_MS more (default 1500), then prints each stall
//   of the watch ("stall AT_MS WALL_MS CPU_MS", AT_MS from "ready") and last
//   "most-work WALL_MS CPU_MS longest WALL_MS", the stall with the most processor time and the
//   longest gap. What the user does is done after "ready" (e.g. xdotool clicking).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <vector>

namespace {
double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The window thread's processor time so far (the process's first thread).
double threadCpuMs(FILE* schedstat) {
    unsigned long long ns = 0;
    rewind(schedstat);
    fflush(schedstat);
    if (fscanf(schedstat, "%llu", &ns) != 1)
        return -1;
    return double(ns) / 1e6;
}

struct Stall {
    double atMs;
    double wallMs;
    double cpuMs;
};
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s WINDOW PID [QUIET_MS] [WATCH_MS]\n", argv[0]);
        return 2;
    }
    const Window window = Window(std::strtoul(argv[1], nullptr, 0));
    const long pid = std::strtol(argv[2], nullptr, 10);
    const double quietMs = argc > 3 ? std::atof(argv[3]) : 500;
    const double watchMs = argc > 4 ? std::atof(argv[4]) : 1500;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/schedstat", pid, pid);
    FILE* schedstat = std::fopen(path, "r");
    if (!schedstat) {
        std::perror(path);
        return 2;
    }
    setvbuf(schedstat, nullptr, _IONBF, 0);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    // The answers go to the root window, to whoever manages its children.
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);

    XEvent out{};
    out.xclient.type = ClientMessage;
    out.xclient.window = window;
    out.xclient.message_type = protocols;
    out.xclient.format = 32;
    out.xclient.data.l[0] = long(ping);
    out.xclient.data.l[2] = long(window);

    const double start = nowMs();
    double ready = -1;
    double lastAnswer = start;
    double lastCpu = threadCpuMs(schedstat);
    double nextPing = start;
    long sent = 0;
    long answered = 0;
    std::vector<Stall> stalls;
    const int fd = ConnectionNumber(display);
    for (;;) {
        const double now = nowMs();
        if (ready < 0 && now - start >= quietMs) {
            ready = now;
            std::printf("ready\n");
            std::fflush(stdout);
        }
        if (ready >= 0 && now - ready >= watchMs)
            break;
        if (now >= nextPing) {
            out.xclient.data.l[1] = ++sent; // echoed back: the answer's sequence
            XSendEvent(display, window, False, NoEventMask, &out);
            XFlush(display);
            nextPing = now + 1.0;
        }
        while (XPending(display) > 0) {
            XEvent in;
            XNextEvent(display, &in);
            if (in.type == MapRequest) {
                XMapWindow(display, in.xmaprequest.window);
                continue;
            }
            if (in.type == ConfigureRequest) {
                const XConfigureRequestEvent& c = in.xconfigurerequest;
                XWindowChanges changes{c.x, c.y, c.width, c.height, c.border_width, c.above, c.detail};
                XConfigureWindow(display, c.window, (unsigned int)c.value_mask, &changes);
                continue;
            }
            if (in.type != ClientMessage || in.xclient.message_type != protocols ||
                Atom(in.xclient.data.l[0]) != ping)
                continue;
            ++answered;
            const double at = nowMs();
            const double cpu = threadCpuMs(schedstat);
            if (at - lastAnswer > 4 && ready >= 0 && lastAnswer >= ready)
                stalls.push_back({lastAnswer - ready, at - lastAnswer, cpu - lastCpu});
            lastAnswer = at;
            lastCpu = cpu;
        }
        pollfd p{fd, POLLIN, 0};
        const double wait = nextPing - nowMs();
        poll(&p, 1, wait > 0 ? int(wait + 0.999) : 0);
        if (threadCpuMs(schedstat) < 0) // the program has ended
            break;
    }
    Stall most{0, 0, 0};
    Stall longest{0, 0, 0};
    for (const Stall& s : stalls) {
        std::printf("stall %.1f %.2f %.2f\n", s.atMs, s.wallMs, s.cpuMs);
        if (s.cpuMs > most.cpuMs)
            most = s;
        if (s.wallMs > longest.wallMs)
            longest = s;
    }
    std::fprintf(stderr, "%ld of %ld pings answered\n", answered, sent);
    std::printf("most-work %.2f %.2f longest %.2f\n", most.wallMs, most.cpuMs, longest.wallMs);
    XCloseDisplay(display);
    return 0;
}
