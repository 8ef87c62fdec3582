#pragma once

#include "core/services/single_instance.h"

#include <QString>
#include <cstddef>
#include <thread>

class AssetLoader;
class QWidget;
class Registry;

// What a start runs beside its steps (app/startup_sequence.h), all of it started here and joined
// here or by the window it serves. An activity stays only while the shipped program, timed by
// the start-up bench (bench/app_startup_bench.cpp: exec to the first workspace tile on screen),
// starts measurably faster with it than without it. "Gain" is the time to the tile of a start
// without the activity over that of one with it, wall clock and processor time, measured on an
// idle machine (load 1.5-2.0) in interleaved pairs (9 pairs a cell, 1.25 MB store, warm and
// cold, four rounds); the program timed against itself gave 0.94-1.04 (wall) and 0.96-1.07
// (processor), the noise these figures stand in. Tiles took 115-170 ms then.
//
// 1. The heap the start grows into (3 MB of the UI thread's arena), made present for the
//    process at once rather than one page fault at a time as the start first writes to it.
//    Thread: one of its own, from main()'s first steps; it then frees the block, which stays in
//    the arena (core/utils/malloc_policy.h) for the start's allocations.
//    Waited for by: nothing; joined when this object goes.
//    Gain: not in the idle round; at load 33, processor 1.11-1.23x and wall 1.04-1.15x. On this
//    virtual machine a page first written costs 30 to 55 us of processor time; made present in
//    one call, 4 MB take 2 ms.
// 2. The font configuration, the cipher library and the system time zone, read once.
//    Thread: one of its own, once the toolkit is up (sooner slowed the toolkit's own start).
//    Waited for by: nothing directly; the first text laid out, the restore's decryption and the
//    first local time find them read. Joined when this object goes.
//    Gain: wall 1.01-1.12x, mean 1.05x (about 6 ms); processor 0.97-1.07x.
// 3. The window icon, drawn at its sizes (setApplicationIdentity).
//    Thread: the thread pool.
//    Waited for by: nothing; the icon is set when it is drawn.
//    Gain: drawn on the UI thread at start, the icon took 6.4-13.0 ms of its processor time
//    (12-46 ms wall at load 14-18); drawn on the pool, the UI thread spends 0.4-2.0 ms on it
//    (six fresh processes each way).
// 4. The memory of the window's first frame: the frame paints into the window's backing store,
//    and each of its pages, first written, stops the UI thread for the page to be made present.
//    Made at the window's size while the window is still hidden, the store's pages are made
//    present as in 1, and their content is left alone.
//    Thread: one of its own, from the window's set-up (prepareFirstFrame).
//    Waited for by: the window's show, before anything is painted; and the window's end, should
//    it go unshown.
//    Gain: wall 1.04-1.13x, mean 1.09x (about 12-15 ms of 140); processor 1.01-1.16x. In
//    this form, at load 19-20 (8 cells, ratios to the bare window): processor 1.36-1.68x with
//    it, 1.61-2.12x without (means 1.53x, 1.79x); the wall clock within that load's noise.
//    A window restored maximised gets its store at the size the window system gives it, after
//    the show: that one is not prepared.
// 5. The first opening of a workspace: what the process does once when a workspace first opens
//    (the tab chips' colour emoji decoded and drawn at the resting and the chosen chip's fonts,
//    the header's and the members button's emoji, the menu's icons, the member filter's first
//    use; WorkspaceScreen::firstOpenSteps) is done ahead, from 300 ms after the workspace list
//    first delivers, when its tiles are on screen.
//    Thread: the window thread (the pictures and the widgets are the window thread's), one step
//    of 0.5-4 ms per turn of its event loop, so that a click or a key is taken between two steps.
//    Waited for by: nothing; an opening before the steps are done draws what is still missing.
//    Gain: the first opening's window-thread work in its one stall, fresh processes of the
//    workspace-open bench (bench/workspace_open_startup_bench.cpp, load 6.7): 20.6 ms (14.1-24.8)
//    with it, 55.4 ms (45.2-61.0) without; from outside the shipped program (a ping probe,
//    bench/window_ping_probe, 17 fresh starts each, load 4-19): 19.4 ms (13.7-44.1) with it,
//    48.9 ms (30.4-73.4) without. The start to the first tile is not in its way (the first
//    step comes 300 ms after the list delivers): the start-up bench at load 27 (4 pairs) gave
//    wall 2.28x/1.69x (warm/cold) with it and 1.84x/1.88x without, the load's noise.
//
// Measured and reverted, as they gained nothing above the noise: the instance lock taken on a
// thread of its own (wall 0.97-1.21x, median 0.995x; it is taken where main() asks for it), the
// secret store's key looked up ahead of the saved sign-in's restore (wall 0.98-1.08x, processor
// 0.94-1.02x; the restore looks it up), and the session bus's connection made ahead (wall
// 0.96-1.01x, processor 0.91-1.00x, a cost; the first desktop notice makes it).
//
// A start that answers the command line (--help, --version, a mistyped option) makes none of
// them: main() answers it before this object exists.
//
// The alarm's player is not one of them: it is loaded on the pool only once an alarm is set, by
// the alarm checker's first pass that finds one on (SystemAudio::prepare), so a start without
// alarms shares the machine with none of it, and no ring waits for it on the window's thread.
class StartupActivities final {
public:
    // Starts 1. The instance lock is in the folder of the store at `storePath`.
    explicit StartupActivities(const QString& storePath);
    // Waits for whatever is still running.
    ~StartupActivities();

    StartupActivities(const StartupActivities&) = delete;
    StartupActivities& operator=(const StartupActivities&) = delete;

    // Running when this process is now the running instance, which then listens for later starts;
    // else why not (SingleInstance::start).
    SingleInstance::Start becomeTheRunningInstance();
    // Makes the pages of [begin, begin + length) present and written once by the kernel, then
    // reads a byte of each (what has a virtual machine build its own entry for it). False where
    // the kernel cannot (the start then faults them in as it goes). For 1 and 4.
    static bool makePagesPresent(const void* begin, std::size_t length);

    // The instance a later start asks to come forward.
    SingleInstance& instance() { return _instance; }

    // Starts 2 and 3, once the application object exists; `assets` holds the icon.
    void startBesideTheWindow(const AssetLoader& assets);
    // Starts 4 for `window`, which must be hidden and at the size it will show at. False where
    // the platform does not say where the store's memory is (nothing is started).
    bool prepareFirstFrame(QWidget* window);
    // Starts 5 for `rootView`, shown, whose screens read `registry`.
    static void prepareFirstOpen(Registry& registry, QWidget* rootView);

private:
    SingleInstance _instance;
    std::jthread _startHeap;
    std::jthread _systemFiles;
};
