#pragma once

#include "features/timings/models/timing_model.h"
#include "features/timings/models/timing_rules.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class Registry;
class EntryAnimator;
class TimingDragController;
class TimingPeriodView;
class TimingSlotGrid;
class TimingUnslottedArea;
class TimingsNotifier;
class CircularNavButton;
class ViewModeChip;

// The timings tab of the workspace screen: one day (or month, or year) of the selected
// workspace, with date navigation, the slot grid, the unslotted timings and the bar that adds
// and deletes timings.
class TimingPage final : public QWidget {
    Q_OBJECT

public:
    EntryAnimator* entryAnimator() const { return m_entries; }
    // Asks for a date in a range; none when cancelled. allowTyping: whether the user may also type.
    using DatePicker = std::function<std::optional<QDate>(QWidget* parent, const QDate& initial,
                                                          const TimingRules::DateRange& range, bool allowTyping)>;
    // Opens the timing editor for a workspace, an existing timing (or none) and a day key.
    using EditorOpener = std::function<void(const QString& workspaceId, const std::optional<QString>& timingId,
                                            const QString& date)>;

    // Asks before the selected timing is deleted; true to delete. The shared confirmation by default.
    using ConfirmDelete =
        std::function<bool(QWidget* parent, const QString& heading, const QString& message)>;

    TimingPage(Registry& registry, bool embedded, QWidget* parent = nullptr);
    ~TimingPage() override;

    void setDatePicker(DatePicker picker) { m_datePicker = std::move(picker); }
    void setEditorOpener(EditorOpener opener) { m_openEditor = std::move(opener); }
    void setDeleteConfirmation(ConfirmDelete confirm) { m_confirmDelete = std::move(confirm); }

    QDate selectedDate() const { return _selectedDate; }
    TimingRules::ViewMode viewMode() const { return m_view; }
    QString dayKey() const { return TimingRules::dayKey(_selectedDate); }

    void _switchView(TimingRules::ViewMode mode);
    void _goToToday();
    void _goToNext();
    void _goToPrevious();
    void _loadTimingsForDate();
    void openDatePicker();

    void placeTiming(const TimingModel& timing, int slot);
    void updateTiming(const TimingModel& timing, std::optional<int> newStart, std::optional<int> newEnd);
    void unslotTiming(const TimingModel& timing);
    void toggleSelection(const TimingModel& timing);
    void openEdit(const TimingModel& timing);
    void addTiming();
    void deleteSelected();

    // Parts, for tests.
    // The day view's grid (built for the selected day also while a month or year shows).
    TimingSlotGrid* grid() const { return m_grid; }
    TimingPeriodView* periodView() const { return m_period; }
    TimingUnslottedArea* unslottedArea() const { return m_area; }
    QPushButton* todayPill() const { return m_today; }
    QPushButton* datePill() const { return m_datePill; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* addButton() const { return m_add; }
    QLabel* noWorkspaceLabel() const { return m_noWorkspace; }
    QWidget* content() const { return m_content; }
    QList<ViewModeChip*> viewChips() const { return m_chips; }
    CircularNavButton* previousButton() const { return m_prev; }
    CircularNavButton* nextButton() const { return m_next; }

private:
    void refresh();
    void rebuildParts(const QString& identity);
    void retranslate();
    std::optional<QString> workspaceId() const;
    void updateSlots(const TimingModel& timing, std::optional<bool> slotted, std::optional<int> start,
                     std::optional<int> end);

    Registry& m_registry;
    TimingsNotifier* m_timings;
    TimingDragController* m_drags;
    EntryAnimator* m_entries;
    QDate _selectedDate;
    TimingRules::ViewMode m_view = TimingRules::ViewMode::Day;
    std::optional<QString> m_lastWorkspaceId;
    std::optional<QString> m_lastDayKey;
    QString m_identity;
    DatePicker m_datePicker;
    ConfirmDelete m_confirmDelete;
    EditorOpener m_openEditor;

    QStackedLayout* m_stack;
    QLabel* m_noWorkspace;
    QWidget* m_content;
    QWidget* m_header;
    CircularNavButton* m_prev;
    CircularNavButton* m_next;
    QPushButton* m_datePill;
    QPushButton* m_today;
    QWidget* m_todayBalance = nullptr;
    QList<ViewModeChip*> m_chips;
    QVBoxLayout* m_partsHost;
    TimingSlotGrid* m_grid = nullptr;
    TimingUnslottedArea* m_area = nullptr;
    QWidget* m_parts = nullptr;
    TimingPeriodView* m_period = nullptr;
    QPushButton* m_delete;
    QPushButton* m_add;
};
