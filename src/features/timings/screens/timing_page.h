#pragma once

#include "features/timings/models/timing_model.h"
#include "features/timings/models/timing_rules.h"
#include "shared/widgets/confirm_action.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcorotask.h>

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
    EntryAnimator* entryAnimator() const { return _entries; }
    // Asks for a date in a range (a dialog opened, answering once closed); none when cancelled,
    // or when the page went meanwhile. allowTyping: whether the user may also type.
    using DatePicker = std::function<QCoro::Task<std::optional<QDate>>(
        QWidget* parent, const QDate& initial, const TimingRules::DateRange& range, bool allowTyping)>;
    // Opens the timing editor for a workspace, an existing timing (or none) and a day key.
    using EditorOpener = std::function<void(const QString& workspaceId,
                                            const std::optional<QString>& timingId, const QString& date)>;

    // Asks before the selected timing is deleted; true to delete. The shared confirmation by default.
    using ConfirmDelete = DeletionQuestion;

    TimingPage(Registry& registry, bool embedded, QWidget* parent = nullptr);
    ~TimingPage() override;

    void setDatePicker(DatePicker picker) { _datePicker = std::move(picker); }
    void setEditorOpener(EditorOpener opener) { _openEditor = std::move(opener); }
    void setDeleteConfirmation(ConfirmDelete confirm) { _confirmDelete = std::move(confirm); }

    QDate selectedDate() const { return _selectedDate; }
    TimingRules::ViewMode viewMode() const { return _view; }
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
    TimingSlotGrid* grid() const { return _grid; }
    TimingPeriodView* periodView() const { return _period; }
    TimingUnslottedArea* unslottedArea() const { return _area; }
    QPushButton* todayPill() const { return _today; }
    QPushButton* datePill() const { return _datePill; }
    QPushButton* deleteButton() const { return _delete; }
    QPushButton* addButton() const { return _add; }
    QLabel* noWorkspaceLabel() const { return _noWorkspace; }
    QWidget* content() const { return _content; }
    QList<ViewModeChip*> viewChips() const { return _chips; }
    CircularNavButton* previousButton() const { return _prev; }
    CircularNavButton* nextButton() const { return _next; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> showDayPicked();
    QCoro::Task<> deleteOnceAsked(QString workspace, QString day, QString id, QString title);
    // In a short tab the header packs closer, so that the grid keeps most of the height.
    void setCompact(bool compact);
    void refresh();
    void rebuildParts(const QString& identity);
    void retranslate();
    std::optional<QString> workspaceId() const;
    void updateSlots(const TimingModel& timing, std::optional<bool> slotted, std::optional<int> start,
                     std::optional<int> end);

    Registry& _registry;
    TimingsNotifier* _timings;
    TimingDragController* _drags;
    EntryAnimator* _entries;
    QDate _selectedDate;
    TimingRules::ViewMode _view = TimingRules::ViewMode::Day;
    std::optional<QString> _lastWorkspaceId;
    std::optional<QString> _lastDayKey;
    QString _identity;
    DatePicker _datePicker;
    ConfirmDelete _confirmDelete;
    EditorOpener _openEditor;

    QStackedLayout* _stack;
    QLabel* _noWorkspace;
    QWidget* _content;
    QWidget* _header;
    CircularNavButton* _prev;
    CircularNavButton* _next;
    QPushButton* _datePill;
    QPushButton* _today;
    QWidget* _todayBalance = nullptr;
    QList<ViewModeChip*> _chips;
    QVBoxLayout* _partsHost;
    TimingSlotGrid* _grid = nullptr;
    TimingUnslottedArea* _area = nullptr;
    QWidget* _parts = nullptr;
    TimingPeriodView* _period = nullptr;
    QPushButton* _delete;
    QPushButton* _add;
    QVBoxLayout* _headerColumn = nullptr;
    bool _compact = false;
};
