#pragma once

#include "core/platform/audio_loop.h"

class QAudioOutput;
class QMediaPlayer;

// The audio loop over Qt Multimedia's media player with the FFmpeg back end: every format the
// sound picker offers (MP3, WAV, OGG, M4A, AAC, FLAC, Opus, WMA), played through the system's
// audio output. A file that cannot be decoded is reported through failed() and logged.
// It lives in a module of its own (libtolvane_audio), loaded by SystemAudio, on the player thread
// (PlayerThreadLoop).
class QtAudioLoop final : public AudioLoop {
    Q_OBJECT

public:
    explicit QtAudioLoop(QObject* parent = nullptr);
    ~QtAudioLoop() override;
    void play(const QString& path) override;
    void stop() override;
    // The length of the loaded sound in milliseconds; 0 until it is known.
    qint64 duration() const;

private:
    QMediaPlayer* _player = nullptr;
    QAudioOutput* _output = nullptr;
};
