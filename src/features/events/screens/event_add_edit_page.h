#pragma once

#include "core/sync/sync_state.h"
#include "features/events/models/event_model.h"
#include "shared/widgets/editor_page.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcorotask.h>

class EventsNotifier;
class QCheckBox;
class QLabel;
class QPushButton;
class Registry;
class ThemedDropdown;
class ThemedTextField;

// Creates an event or edits one: title, description, day, recurrence (with an interval in days
// for "custom"), reminder and, for an existing event, whether it is done. Leaving with unsaved
// changes asks first. An id that is not in the loaded list is read from the store; one that
// exists nowhere shows that the event was not found.
class EventAddEditPage final : public EditorPage {
    Q_OBJECT

public:
    // Picks a day between first and last, starting at initial (a dialog opened, answering once
    // closed); none when cancelled, or when the editor went meanwhile.
    using DatePicker = std::function<QCoro::Task<std::optional<QDate>>(
        QWidget* parent, const QDate& initial, const QDate& first, const QDate& last)>;
    struct ReminderOption {
        QString label;
        int minutes;
    };

    EventAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> eventId,
                     QWidget* parent = nullptr);
    ~EventAddEditPage() override;

    void setDatePicker(DatePicker picker) { _datePicker = std::move(picker); }

    static const QStringList& recurrenceOptions();
    static const QList<ReminderOption>& reminderOptions();
    // "2026-03-07  09:05".
    static QString dateText(const QDateTime& date);

    QCoro::Task<> _save();
    // Opens the date dialog; the call returns while it is open.
    void pickDate();
    void setRecurrence(const QString& recurrence);
    void setReminderMinutes(int minutes);
    void setCompleted(bool completed);
    bool hasUnsavedChanges() const override { return _changed; }

    const std::optional<EventModel>& loadedEvent() const { return _event; }
    QDateTime selectedDate() const { return _date; }
    QString recurrence() const { return _recurrence; }
    std::optional<int> customInterval() const { return _customInterval; }
    std::optional<int> reminderMinutes() const { return _reminder; }
    bool isCompleted() const { return _completed; }
    ThemedTextField* titleField() const { return _title; }
    ThemedTextField* descriptionField() const { return _description; }
    ThemedTextField* intervalField() const { return _interval; }
    ThemedDropdown* recurrenceDropdown() const { return _recurrenceBox; }
    ThemedDropdown* reminderDropdown() const { return _reminderBox; }
    QCheckBox* completedSwitch() const { return _completedSwitch; }
    QPushButton* dateButton() const { return _dateButton; }
    QPushButton* saveButton() const { return _saveButton; }

protected:
    DraftPlace draftPlace() const override;
    EditorFields::Values draftValues() const override;
    void showDraft(const EditorFields::Values& draft) override;
    QString pageTitle() const override;
    void showSaveState() override;
    void markSaved() override;
    void reportSaveFailure(const std::exception& error) override;

private:
    QCoro::Task<> showDayPicked();
    QCoro::Task<> load();
    void buildForm();
    void markChanged();
    // Records whether the form holds changes not saved yet, and tells the sync engine.
    void setChanged(bool changed);
    QCoro::Task<> reloadIfChangedElsewhere();

    EventsNotifier* _events;
    QString _workspaceId;
    std::optional<QString> _eventId;
    QDateTime _date;
    QString _recurrence = QStringLiteral("none");
    std::optional<int> _customInterval;
    std::optional<int> _reminder;
    bool _completed = false;
    bool _changed = false;
    // The form is being filled with the version another device made: no change of the user's.
    bool _refilling = false;
    std::optional<EventModel> _event;
    DatePicker _datePicker;

    QWidget* _page = nullptr;
    QLabel* _heading = nullptr;
    ThemedTextField* _title = nullptr;
    ThemedTextField* _description = nullptr;
    QPushButton* _dateButton = nullptr;
    ThemedDropdown* _recurrenceBox = nullptr;
    ThemedTextField* _interval = nullptr;
    ThemedDropdown* _reminderBox = nullptr;
    QCheckBox* _completedSwitch = nullptr;
    QPushButton* _saveButton = nullptr;
};
