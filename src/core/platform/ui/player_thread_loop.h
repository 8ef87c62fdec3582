#pragma once

#include "core/platform/audio_loop.h"

#include <QPointer>

class QtAudioLoop;

// The audio loop the window's thread holds: every play and stop goes to a QtAudioLoop on the
// player thread, one thread for all players of the process, where Qt Multimedia starts its back
// end (the output device looked up, the codecs listed, the sound opened). That takes from a tenth
// of a second to more than one on a busy machine, and the window goes on meanwhile. A failure of
// the player there is reported here.
class PlayerThreadLoop final : public AudioLoop {
    Q_OBJECT

public:
    explicit PlayerThreadLoop(QObject* parent = nullptr);
    // The player goes with it, its sound stopped.
    ~PlayerThreadLoop() override;
    void play(const QString& path) override;
    void stop() override;

    // Starts the player thread and has it start the back end, so that the first ring finds it
    // ready; returns at once. Nothing once the thread has ended.
    static void prepare();
    // Stops every player and ends the player thread, waiting for it; the application's end.
    static void end();

private:
    QPointer<QtAudioLoop> _player;
};
