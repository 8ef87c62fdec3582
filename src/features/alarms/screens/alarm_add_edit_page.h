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
    // Asks for the alarm's time (a dialog opened, answering once closed); none when cancelled,
    // or when the editor went meanwhile.
    using TimeDialog = std::function<QCoro::Task<std::optional<QTime>>(QWidget* parent, QTime current)>;

    AlarmAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> alarmId,
                     QWidget* parent = nullptr);

    void setFileDialogs(FileDialogs* dialogs) { _dialogs = dialogs; }
    void setTimeDialog(TimeDialog dialog) { _timeDialog = std::move(dialog); }

    // "07:05"
    static QString timeText(QTime time);

    QCoro::Task<> _save();
    QCoro::Task<> pickSound();
    // Opens the time dialog; the call returns while it is open.
    void pickTime();
    void toggleDay(int day);
    void clearSound();

    bool isChanged() const { return hasUnsavedChanges(); }
    // The alarm as the form shows it, by the names of its fields.
    static EditorFields::Values values(const AlarmModel& alarm);
    const std::optional<AlarmModel>& loadedAlarm() const { return _loaded; }
    QTime selectedTime() const { return _time; }
    QList<int> selectedDays() const { return _days; }
    std::optional<QString> ringtone() const { return _ringtone; }
    QLineEdit* titleField() const { return _title; }
    QPushButton* timeButton() const { return _timeButton; }
    QList<QPushButton*> dayChips() const { return _chips; }
    QPushButton* soundButton() const { return _soundButton; }
    QLabel* soundTitle() const { return _soundTitle; }
    QLabel* soundSubtitle() const { return _soundSubtitle; }
    QToolButton* clearSoundButton() const { return _clearSound; }
    QCheckBox* vibrateSwitch() const { return _vibrate; }
    QCheckBox* snoozeSwitch() const { return _snooze; }
    QCheckBox* enabledSwitch() const { return _enabled; }
    QPushButton* saveButton() const { return _saveButton; }
    QString heading() const;

protected:
    DraftPlace draftPlace() const override;
    QString pageTitle() const override { return heading(); }
    void showSaveState() override { refreshControls(); }
    // Says so where the user lands, as the editor leaves.
    void markSaved() override;
    void reportSaveFailure(const std::exception& error) override;

private:
    QCoro::Task<> showTimePicked();
    void buildForm();
    void refreshControls();
    void nameFields();
    QCoro::Task<std::optional<EditorFields::Values>> storedValues() override;

    AlarmsNotifier* _alarms;
    QString _workspaceId;
    std::optional<QString> _alarmId;
    QTime _time;
    QList<int> _days;
    bool _isEnabled = true;
    bool _vibrateOn = true;
    bool _snoozeOn = true;
    std::optional<QString> _ringtone;
    std::optional<AlarmModel> _loaded;
    FileDialogs* _dialogs = nullptr;
    TimeDialog _timeDialog;

    QWidget* _page = nullptr;
    QLabel* _heading = nullptr;
    QLineEdit* _title = nullptr;
    QPushButton* _timeButton = nullptr;
    QList<QPushButton*> _chips;
    QLabel* _oneTimeHint = nullptr;
    QPushButton* _soundButton = nullptr;
    QLabel* _soundTitle = nullptr;
    QLabel* _soundSubtitle = nullptr;
    QToolButton* _clearSound = nullptr;
    QLabel* _soundChevron = nullptr;
    QCheckBox* _vibrate = nullptr;
    QCheckBox* _snooze = nullptr;
    QCheckBox* _enabled = nullptr;
    QPushButton* _saveButton = nullptr;
};
