#pragma once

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
    // Picks a day between first and last, starting at initial; none when cancelled.
    using DatePicker = std::function<std::optional<QDate>(QWidget* parent, const QDate& initial, const QDate& first,
                                                          const QDate& last)>;
    struct ReminderOption {
        QString label;
        int minutes;
    };

    EventAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> eventId,
                     QWidget* parent = nullptr);
    ~EventAddEditPage() override;

    void setDatePicker(DatePicker picker) { m_datePicker = std::move(picker); }

    static const QStringList& recurrenceOptions();
    static const QList<ReminderOption>& reminderOptions();
    // "2026-03-07  09:05".
    static QString dateText(const QDateTime& date);

    QCoro::Task<> _save();
    void pickDate();
    void setRecurrence(const QString& recurrence);
    void setReminderMinutes(int minutes);
    void setCompleted(bool completed);
    bool hasUnsavedChanges() const override { return m_changed; }

    const std::optional<EventModel>& loadedEvent() const { return m_event; }
    QDateTime selectedDate() const { return m_date; }
    QString recurrence() const { return m_recurrence; }
    std::optional<int> customInterval() const { return m_customInterval; }
    std::optional<int> reminderMinutes() const { return m_reminder; }
    bool isCompleted() const { return m_completed; }
    ThemedTextField* titleField() const { return m_title; }
    ThemedTextField* descriptionField() const { return m_description; }
    ThemedTextField* intervalField() const { return m_interval; }
    ThemedDropdown* recurrenceDropdown() const { return m_recurrenceBox; }
    ThemedDropdown* reminderDropdown() const { return m_reminderBox; }
    QCheckBox* completedSwitch() const { return m_completedSwitch; }
    QPushButton* dateButton() const { return m_dateButton; }
    QPushButton* saveButton() const { return m_saveButton; }

protected:
    QString pageTitle() const override;
    void showSaveState() override;
    void markSaved() override;
    void reportSaveFailure(const std::exception& error) override;

private:
    QCoro::Task<> load();
    void buildForm();
    void markChanged();

    EventsNotifier* m_events;
    QString m_workspaceId;
    std::optional<QString> m_eventId;
    QDateTime m_date;
    QString m_recurrence = QStringLiteral("none");
    std::optional<int> m_customInterval;
    std::optional<int> m_reminder;
    bool m_completed = false;
    bool m_changed = false;
    std::optional<EventModel> m_event;
    DatePicker m_datePicker;

    QWidget* m_page = nullptr;
    QLabel* m_heading = nullptr;
    ThemedTextField* m_title = nullptr;
    ThemedTextField* m_description = nullptr;
    QPushButton* m_dateButton = nullptr;
    ThemedDropdown* m_recurrenceBox = nullptr;
    ThemedTextField* m_interval = nullptr;
    ThemedDropdown* m_reminderBox = nullptr;
    QCheckBox* m_completedSwitch = nullptr;
    QPushButton* m_saveButton = nullptr;
};
