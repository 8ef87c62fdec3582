#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <qcorotask.h>

class AssetLoader;

// Plays one sound file over and over until stopped. A file that cannot be played is reported
// through failed(), possibly after play() has returned.
class AudioLoop : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void play(const QString& path) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void failed();
};

namespace SystemAudio {
// Chooses the FFmpeg back end of Qt Multimedia unless the environment names another one. Takes
// effect only before the first media object is made.
void selectFfmpegBackend();
// The audio loop that plays through the system's audio output, its player on a thread of its
// own. Qt Multimedia and the sound libraries under it are loaded with the first one made (or by
// prepareInBackground), not with every start of the program. Where they cannot be loaded, the
// loop made reports failed() at each play().
AudioLoop* createLoop(QObject* parent);
// Loads the player module on a thread of the pool and has the player thread start the sound back
// end, so that the first ring finds both ready and the window's thread waits for neither. Once
// per process; returns at once. Call it from the UI thread.
void prepareInBackground();
// As prepareInBackground(), completing (on the UI thread) once the module is loaded and the back
// end's start is under way: a loop made after that keeps the window's thread waiting for nothing.
QCoro::Task<> prepare();
} // namespace SystemAudio

namespace RingtoneRules {
// Audio file types the ringing page plays.
bool isAudioFile(const QString& path);
// The ringtone to try: only an absolute local path to an existing regular audio file. Paths from
// another device that do not exist here, URLs and network (UNC) paths give none, so the built-in
// sound plays instead.
std::optional<QString> usableRingtone(const std::optional<QString>& ringtone);
// The built-in alarm sound shipped with the application.
QString builtInSound(const AssetLoader& assets);
} // namespace RingtoneRules
