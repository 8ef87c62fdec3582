#pragma once

#include "core/services/single_instance.h"

#include <QString>
#include <cstddef>
#include <future>
#include <thread>

class AssetLoader;

// What a start runs beside its steps (app/startup_sequence.h), all of it started and joined here.
// An activity stays only while the start-up bench (bench/app_startup_bench.cpp: the shipped
// program to its first tile on screen) shows it gaining more than the machine's noise. "Gain" is
// the time to the tile of a start without the activity over that of one with it, both timed in
// the bench's own interleaved pairs (9 pairs, 1.25 MB store, warm / cold); the same bench timing
// the program against itself gave 0.67x to 1.05x (load 33-36), which is the noise those figures
// stand in. Where the bench here cannot separate an activity from that noise, the figure
// measured on an idle machine when it was added is given beside it.
//
// 1. The instance lock: taking it writes its file through to the disk.
//    Thread: one of its own, from main()'s first steps, while the toolkit starts.
//    Waited for by: main(), before the start-up steps (this start runs, or hands over to the
//    running one).
//    Gain: 0.97x / 1.14x at load 34; when added, 1 to 17 ms of the UI thread, more on a busy
//    disk (a write through took up to 190 ms at load 33).
// 2. The secret store's key, looked up when a sign-in is saved.
//    Thread: the keychain's own (the lookup loads the secret store's libraries and opens a bus
//    connection of its own).
//    Waited for by: the saved sign-in's restore (AuthNotifier), and so the workspace list.
//    Gain: 0.91x / 0.95x at load 35; idle, the lookup is the longest path of a signed-in start
//    (47 to 57 ms from the application object), which this starts some 30 ms sooner.
// 3. The session bus's connection.
//    Thread: the thread pool.
//    Waited for by: the first desktop notice, and the clicks on notices.
//    Gain: 1.62x / 0.75x at load 35; when added, about 5 ms of the UI thread before the window.
// 4. The font configuration, the cipher library and the system time zone, read once.
//    Thread: one of its own, once the toolkit is up (sooner slowed the toolkit's own start).
//    Waited for by: nothing directly; the first text laid out, the restore's decryption and the
//    first local time find them read. Joined when this object goes.
//    Gain: 1.09x / 1.14x at load 34; when added, about 10 ms of the UI thread, and up to 6 ms
//    more for the time zone's own pool thread.
// 5. The heap the start grows into (3 MB of the UI thread's arena), made present for the
//    process at once rather than one page fault at a time as the start first writes to it.
//    Thread: one of its own, from main()'s first steps; it then frees the block, which stays in
//    the arena (core/utils/malloc_policy.h) for the start's allocations.
//    Waited for by: nothing; joined when this object goes.
//    Gain: processor time to the tile 1.23x / 1.11x at load 33 (wall 1.04x / 1.15x); on this
//    virtual machine a page first written costs 30 to 55 us of processor time: 4 MB written
//    page by page took 30 to 55 ms; made present in one call, 2 ms, and read once, 17 to 49
//    ms, off the UI thread. The program's processor time to the tile (start-up bench, means of
//    12 cells, load 27-39): 343 ms with this and the window's backing store pre-fault, 434 ms
//    without either, 366 ms with this alone; the bare window's 231, 236 and 221 ms.
// 6. The window icon, drawn at its sizes (setApplicationIdentity).
//    Thread: the thread pool.
//    Waited for by: nothing; the icon is set when it is drawn.
//    Gain: when added, about 20 ms of the first window's showing.
//
// A start that answers the command line (--help, --version, a mistyped option) makes none of
// them: main() answers it before this object exists.
class StartupActivities final {
public:
    // Starts 1 for the store at `storePath` (the lock is in its folder), and 5.
    explicit StartupActivities(const QString& storePath);
    // Waits for whatever is still running.
    ~StartupActivities();

    StartupActivities(const StartupActivities&) = delete;
    StartupActivities& operator=(const StartupActivities&) = delete;

    // Waits for 1: true when this process is now the running instance, which then listens for
    // later starts.
    bool becomeTheRunningInstance();
    // Makes the pages of [begin, begin + length) present and written once by the kernel, then
    // reads a byte of each (what has a virtual machine build its own entry for it). False where
    // the kernel cannot (the start then faults them in as it goes). For 5.
    static bool makePagesPresent(void* begin, std::size_t length);

    // The instance a later start asks to come forward.
    SingleInstance& instance() { return _instance; }

    // Starts 2, 3, 4 and 6, once the application object exists; `assets` holds the icon.
    void startBesideTheWindow(const AssetLoader& assets);

private:
    SingleInstance _instance;
    std::future<bool> _locked;
    std::jthread _startHeap;
    std::jthread _systemFiles;
};
