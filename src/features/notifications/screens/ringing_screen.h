#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcorotask.h>

class AudioLoop;
class QLabel;
class QPushButton;
class QStackedLayout;
class Registry;

// The full-window page of a ringing alarm: its title and time, Dismiss and Snooze (when the
// alarm allows it; Snooze rings again in 10 minutes), and the alarm's sound in a loop until the
// page closes. Dismiss and Snooze also take the alarm's desktop notification away. A ringtone
// that cannot be played gives the built-in sound; a built-in sound that cannot be played leaves
// the page silent.
class RingingScreen final : public QWidget {
    Q_OBJECT

public:
    using AudioFactory = std::function<AudioLoop*(QObject* parent)>;

    RingingScreen(Registry& registry, QString payload, std::optional<QString> ringtone,
                  QWidget* parent = nullptr);
    ~RingingScreen() override;

    // Tests hand in a fake player; nullptr restores the Qt Multimedia one.
    static void setAudioFactory(AudioFactory factory);

    QString alarmId() const;
    bool isLoading() const { return _loading; }
    QLabel* titleLabel() const { return _title; }
    QLabel* timeLabel() const { return _time; }
    QPushButton* dismissButton() const { return _dismiss; }
    QPushButton* snoozeButton() const { return _snooze; }
    AudioLoop* player() const { return _player; }
    // Stops the sound, withdraws the desktop notification and closes the page.
    void close_();
    // Asks the alarm checker to ring this alarm again in 10 minutes, and closes the page.
    void snooze();

Q_SIGNALS:
    void loaded();

private:
    void _playSound();
    QCoro::Task<> loadAlarm();

    Registry& _registry;
    QString _payload;
    std::optional<QString> _ringtone;
    AudioLoop* _player;
    bool _playingBuiltIn = false;
    bool _loading = true;
    QStackedLayout* _stack;
    QLabel* _title = nullptr;
    QLabel* _time = nullptr;
    QPushButton* _dismiss = nullptr;
    QPushButton* _snooze = nullptr;
};
