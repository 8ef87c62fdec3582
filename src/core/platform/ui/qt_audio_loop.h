#pragma once

#include "core/platform/audio_loop.h"

class QSoundEffect;

// The audio loop over Qt Multimedia's sound effect player: uncompressed WAV files, played
// through the system's audio output. Other formats fail and so fall back to the built-in sound.
class QtAudioLoop final : public AudioLoop {
    Q_OBJECT

public:
    explicit QtAudioLoop(QObject* parent = nullptr);
    ~QtAudioLoop() override;
    void play(const QString& path) override;
    void stop() override;

private:
    QSoundEffect* m_effect = nullptr;
};
