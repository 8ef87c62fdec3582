#pragma once

#include "features/alarms/models/alarm_model.h"
#include "shared/widgets/editor_page.h"

#include <QList>
#include <QTime>
#include <functional>
#include <optional>
#include <qcorotask.h>

class AlarmsNotifier;
class FileDialogs;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Creates an alarm or edits one: title, time, weekdays, sound, vibrate and snooze, and for an
// existing alarm whether it is on. Leaving with unsaved changes asks first.
class AlarmAddEditPage final : public EditorPage {
    Q_OBJECT

public:
    using TimeDialog = std::function<std::optional<QTime>(QWidget* parent, QTime current)>;

    AlarmAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> alarmId,
                     QWidget* parent = nullptr);

    void setFileDialogs(FileDialogs* dialogs) { m_dialogs = dialogs; }
    void setTimeDialog(TimeDialog dialog) { m_timeDialog = std::move(dialog); }

    // "07:05"
    static QString timeText(QTime time);

    QCoro::Task<> _save();
    QCoro::Task<> pickSound();
    void pickTime();
    void toggleDay(int day);
    void clearSound();
    bool hasUnsavedChanges() const override { return m_changed; }

    bool isChanged() const { return m_changed; }
    const std::optional<AlarmModel>& loadedAlarm() const { return m_loaded; }
    QTime selectedTime() const { return m_time; }
    QList<int> selectedDays() const { return m_days; }
    std::optional<QString> ringtone() const { return m_ringtone; }
    QLineEdit* titleField() const { return m_title; }
    QPushButton* timeButton() const { return m_timeButton; }
    QList<QPushButton*> dayChips() const { return m_chips; }
    QPushButton* soundButton() const { return m_soundButton; }
    QLabel* soundTitle() const { return m_soundTitle; }
    QLabel* soundSubtitle() const { return m_soundSubtitle; }
    QToolButton* clearSoundButton() const { return m_clearSound; }
    QCheckBox* vibrateSwitch() const { return m_vibrate; }
    QCheckBox* snoozeSwitch() const { return m_snooze; }
    QCheckBox* enabledSwitch() const { return m_enabled; }
    QPushButton* saveButton() const { return m_saveButton; }
    QString heading() const;

protected:
    QString pageTitle() const override { return heading(); }
    void showSaveState() override { refreshControls(); }
    void markSaved() override { m_changed = false; }
    void reportSaveFailure(const std::exception& error) override;

private:
    void buildForm();
    void refreshControls();
    void markChanged();

    AlarmsNotifier* m_alarms;
    QString m_workspaceId;
    std::optional<QString> m_alarmId;
    QTime m_time;
    QList<int> m_days;
    bool m_isEnabled = true;
    bool m_vibrateOn = true;
    bool m_snoozeOn = true;
    std::optional<QString> m_ringtone;
    bool m_changed = false;
    std::optional<AlarmModel> m_loaded;
    FileDialogs* m_dialogs = nullptr;
    TimeDialog m_timeDialog;

    QWidget* m_page = nullptr;
    QLabel* m_heading = nullptr;
    QLineEdit* m_title = nullptr;
    QPushButton* m_timeButton = nullptr;
    QList<QPushButton*> m_chips;
    QLabel* m_oneTimeHint = nullptr;
    QPushButton* m_soundButton = nullptr;
    QLabel* m_soundTitle = nullptr;
    QLabel* m_soundSubtitle = nullptr;
    QToolButton* m_clearSound = nullptr;
    QCheckBox* m_vibrate = nullptr;
    QCheckBox* m_snooze = nullptr;
    QCheckBox* m_enabled = nullptr;
    QPushButton* m_saveButton = nullptr;
};
