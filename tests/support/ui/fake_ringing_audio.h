#pragma once

#include "features/notifications/screens/ringing_screen.h"
#include "support/fake_audio_loop.h"

// While it lives, every ringing page plays through a FakeAudioLoop, whose records start empty.
class FakeRingingAudio {
public:
    FakeRingingAudio() {
        FakeAudioLoop::reset();
        RingingScreen::setAudioFactory([](QObject* parent) { return new FakeAudioLoop(parent); });
    }
    ~FakeRingingAudio() { RingingScreen::setAudioFactory({}); }
    FakeRingingAudio(const FakeRingingAudio&) = delete;
    FakeRingingAudio& operator=(const FakeRingingAudio&) = delete;
};
