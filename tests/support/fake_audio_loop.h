#pragma once

#include "core/platform/audio_loop.h"

#include <QStringList>

// Records what it was asked to play; a path in `broken` fails as a missing file would. Its
// records are shared by every loop made: a test clears them with reset() first.
class FakeAudioLoop final : public AudioLoop {
public:
    using AudioLoop::AudioLoop;
    static inline QStringList played;
    static inline QStringList broken;
    static inline int stops = 0;
    static inline bool playing = false;

    static void reset() {
        played.clear();
        broken.clear();
        stops = 0;
        playing = false;
    }
    void play(const QString& path) override {
        played << path;
        playing = true;
        if (broken.contains(path))
            QMetaObject::invokeMethod(
                this, [this] { Q_EMIT failed(); }, Qt::QueuedConnection);
    }
    void stop() override {
        ++stops;
        playing = false;
    }
};
