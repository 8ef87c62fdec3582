/*
 * Shows a workspace's timings by day, month or year, and lets the user move through dates and
 * place, resize, select, add, edit and delete timings. _view and _selectedDate say what is shown.
 * Navigation changes them, calls refresh to show what the notifier already holds, and then starts
 * a load, whose result comes back to refresh through the notifier's changed signal. The day's grid
 * and unslotted area report actions through callbacks, and slot changes all leave through
 * updateSlots. These two widgets are replaced when the day or the language changes; the rest of
 * the page is made once.
 */
#include "features/timings/screens/timing_page.h"

#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/clock.h"
#include "core/utils/color_utils.h"
#include "core/utils/palette_helper.h"
#include "core/utils/spawn.h"
#include "features/timings/providers/timing_provider.h"
#include "features/timings/screens/timing_add_edit_page.h"
#include "features/timings/widgets/timing/period_view.h"
#include "features/timings/widgets/timing/slot_grid.h"
#include "features/timings/widgets/timing/timing_drag.h"
#include "features/timings/widgets/timing/timing_header_controls.h"
#include "features/timings/widgets/timing/unslotted_area.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/calendar_ink.h"
#include "shared/widgets/calendar_names.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/entry_animation.h"
#include "shared/widgets/tab_chain.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <algorithm>

using namespace TimingRules;

namespace {

// The fallback is a copy of the built-in palette, with the light grid colour added so that a
// lookup of that name finds one there too.
ThemePalette tabPalette(Registry& registry) {
    ThemePalette fallback = BuiltInPalettes::dovizedi();
    fallback.colors.insert(QStringLiteral("color-primary-100"), QColor::fromRgba(0xFFE8EEFC));
    return safeGetPalette(registry.read(allPalettesProvider)->palettes(),
                          registry.read(currentPaletteIdProvider)->state(), fallback);
}

// Builds the dialog and returns the task that waits for its answer. The result is read from the
// calendar alone, so the typed field, where there is one, has to be kept in step with it.
QCoro::Task<std::optional<QDate>> askForDate(QWidget* parent, const QDate& initial, const DateRange& range,
                                             bool allowTyping) {
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(t().timingSelectDate());
    // The dialog gets fixed dark text on white whatever the theme is, so that both the ground and
    // the text have to be set here together.
    QPalette light = dialog->palette();
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Text, Qt::black);
    light.setColor(QPalette::ButtonText, Qt::black);
    light.setColor(QPalette::Highlight, kTimingAccent);
    light.setColor(QPalette::HighlightedText, Qt::white);
    dialog->setPalette(light);
    auto* column = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setDateRange(range.first, range.last);
    calendar->setSelectedDate(initial);
    calendar->setGridVisible(false);
    nameCalendarParts(calendar);
    keepCalendarReadable(calendar);
    column->addWidget(calendar);
    if (allowTyping) {
        auto* typed = new QDateEdit(initial, dialog);
        typed->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        typed->setAccessibleName(t().tooltipDate());
        typed->setDateRange(range.first, range.last);
        // The two connections point at each other but do not loop, since each widget signals only
        // a real change. Typing 2024-05-03 moves the calendar, the calendar sets the same date
        // back, and the field, already on it, stays silent.
        QObject::connect(typed, &QDateEdit::dateChanged, calendar, &QCalendarWidget::setSelectedDate);
        QObject::connect(calendar, &QCalendarWidget::selectionChanged, typed,
                         [typed, calendar] { typed->setDate(calendar->selectedDate()); });
        column->addWidget(typed);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // A double click or Enter on a day accepts at once, without the OK button.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    column->addWidget(buttons);
    // The calendar is a child of the dialog, so its date has to be read while the dialog still
    // exists.
    return valueOnceAccepted<QDate>(dialog, [calendar] { return calendar->selectedDate(); });
}

} // namespace

// Makes the lasting parts of the page and connects them to the providers. The grid and the area
// are not made here but by the first refresh that finds a workspace. The date picker, the delete
// question and the editor are reached through function members, with the usual ones set here.
TimingPage::TimingPage(Registry& registry, bool embedded, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _timings(registry.read(timingsProvider))
    , _drags(new TimingDragController(this))
    , _entries(new EntryAnimator(this))
    , _selectedDate(Clock::current().now().date())
    , _datePicker(askForDate)
    , _confirmDelete(confirmDeletion)
    , _stack(new QStackedLayout(this))
    , _noWorkspace(new QLabel(this))
    , _content(new QWidget(this))
    , _header(new QWidget(_content))
    , _prev(new CircularNavButton(false, _header))
    , _next(new CircularNavButton(true, _header))
    , _datePill(new QPushButton(_header))
    , _today(new QPushButton(_header)) {
    // The workspace screen always passes true; nothing depends on it.
    Q_UNUSED(embedded)
    setObjectName(QStringLiteral("TimingPage"));
    _openEditor = [this](const QString& workspaceId, const std::optional<QString>& timingId,
                         const QString& date) {
        // The editor is made without a parent. The navigator found from this widget is tried
        // first, then the application's current one; with neither, nothing would own the page, so
        // it is deleted again.
        auto* editor = new TimingAddEditPage(_registry, workspaceId, timingId, date);
        if (RootNavigator* navigator = RootNavigator::of(this))
            navigator->pushPage(editor);
        else if (RootNavigator* current = navigatorKey().currentNavigator())
            current->pushPage(editor);
        else
            delete editor;
    };

    _noWorkspace->setAlignment(Qt::AlignCenter);
    _stack->addWidget(_noWorkspace);
    _stack->addWidget(_content);

    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: date navigation and the view choice.
    _header->setAutoFillBackground(true);
    auto* headerColumn = new QVBoxLayout(_header);
    _headerColumn = headerColumn;
    headerColumn->setContentsMargins(12, 10, 12, 10);
    headerColumn->setSpacing(8);
    auto* navRow = new QHBoxLayout;
    navRow->setSpacing(8);
    navRow->addStretch(1);
    navRow->addWidget(_prev);
    navRow->addWidget(_datePill);
    navRow->addWidget(_next);
    navRow->addWidget(_today);
    navRow->addStretch(1);
    // The arrows keep their places: the "Today" pill keeps its room while hidden, and a room of the
    // same width on the other side keeps the date centred.
    QSizePolicy keepRoom = _today->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    _today->setSizePolicy(keepRoom);
    _todayBalance = new QWidget(_header);
    // Index 0 is the leading stretch, so at 1 the blank room stands just before the left arrow and
    // mirrors the "Today" pill after the right one. Its width is set in refresh, as it depends on
    // the translated text.
    navRow->insertWidget(1, _todayBalance);
    headerColumn->addLayout(navRow);
    _datePill->setCursor(Qt::PointingHandCursor);
    _datePill->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(255,255,255,0.85); color: #212121; border: none; border-radius: 16px;"
        " padding: 6px 14px; font-weight: 600; } QPushButton:focus { border: 2px solid #5B4EE8; }"));
    _today->setCursor(Qt::PointingHandCursor);
    _today->setStyleSheet(
        QStringLiteral("QPushButton { background: #5B4EE8; color: white; border: none; border-radius: 16px; "
                       "padding: 6px 14px;"
                       " font-weight: 600; } QPushButton:focus { border: 2px solid white; }"));
    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    chipRow->addStretch(1);
    // The order here is relied on by index: retranslate names chips 0, 1 and 2 as day, month and
    // year, and refresh compares the index with the number of the current view.
    for (ViewMode mode : {ViewMode::Day, ViewMode::Month, ViewMode::Year}) {
        auto* chip = new ViewModeChip(_header);
        connect(chip, &QAbstractButton::clicked, this, [this, mode] { _switchView(mode); });
        chipRow->addWidget(chip);
        _chips << chip;
    }
    chipRow->addStretch(1);
    // Delete and add sit at the end of the chips rather than in a row of their own under the
    // grid: in a small window every line of height goes to the grid.
    _delete = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-trashcan-circle.svg"),
                             QStringLiteral("timing_delete"), QString(), 26, _header);
    _add = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-plus.svg"),
                          QStringLiteral("timing_add"), QString(), 26, _header);
    // The button is hidden while nothing is selected. Keeping its room stops the add button from
    // jumping when a selection comes or goes.
    QSizePolicy keepDeleteRoom = _delete->sizePolicy();
    keepDeleteRoom.setRetainSizeWhenHidden(true);
    _delete->setSizePolicy(keepDeleteRoom);
    chipRow->addWidget(_delete);
    chipRow->addWidget(_add);
    headerColumn->addLayout(chipRow);
    column->addWidget(_header);

    connect(_prev, &QAbstractButton::clicked, this, &TimingPage::_goToPrevious);
    connect(_next, &QAbstractButton::clicked, this, &TimingPage::_goToNext);
    connect(_today, &QPushButton::clicked, this, &TimingPage::_goToToday);
    connect(_datePill, &QPushButton::clicked, this, &TimingPage::openDatePicker);

    // The grid and the unslotted area are made anew for every day and view.
    auto* partsWidget = new QWidget(_content);
    _partsHost = new QVBoxLayout(partsWidget);
    _partsHost->setContentsMargins(0, 0, 0, 0);
    _partsHost->setSpacing(0);
    column->addWidget(partsWidget, 1);
    // The day is set before the switch, because _switchView refreshes and loads for whatever
    // _selectedDate holds. Both this view and the day's parts have stretch 1, but one of them is
    // hidden at a time, so the other gets all the height.
    _period = new TimingPeriodView(
        [this](const QDate& day) {
            _selectedDate = day;
            _switchView(ViewMode::Day);
        },
        _content);
    column->addWidget(_period, 1);
    _parts = partsWidget;

    connect(_delete, &QPushButton::clicked, this, &TimingPage::deleteSelected);
    connect(_add, &QPushButton::clicked, this, &TimingPage::addTiming);

    // Each of these holders leads to the same full refresh, which reads all state anew, so it does
    // not matter which one changed or in what order.
    const auto watch = [this](HolderBase* holder) {
        connect(holder, &HolderBase::changed, this, &TimingPage::refresh);
    };
    watch(registry.read(selectedWorkspaceIdProvider));
    watch(_timings);
    watch(registry.read(selectedTimingIdProvider));
    watch(registry.read(currentPaletteIdProvider));
    watch(registry.read(allPalettesProvider));
    // A refresh shows only what the notifier already holds. A change in the stored table therefore
    // needs a load, which then brings the refresh with it.
    StoreChanges::follow(registry.read(databaseProvider), tableBit(TableId::Timings), this,
                         [this] { _loadTimingsForDate(); });
    // Stands last because retranslate and the refresh it ends with use the chips, the buttons, the
    // parts and the period view, which all have to exist by then.
    bindRetranslate(this, [this] { retranslate(); });
}

TimingPage::~TimingPage() = default;

void TimingPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // At 459 px the header is compact, at 460 px it is not.
    setCompact(height() < 460);
}

// Resizing brings many events, but the layout is touched only when the limit is crossed. Compact
// saves 18 px: the top and bottom margins go from 10 to 4 each, and the gap between the two rows
// from 8 to 2.
void TimingPage::setCompact(bool compact) {
    if (compact == _compact)
        return;
    _compact = compact;
    _headerColumn->setContentsMargins(12, compact ? 4 : 10, 12, compact ? 4 : 10);
    _headerColumn->setSpacing(compact ? 2 : 8);
}

std::optional<QString> TimingPage::workspaceId() const {
    return _registry.read(selectedWorkspaceIdProvider)->state();
}

void TimingPage::retranslate() {
    _noWorkspace->setText(t().noWorkspaceSelected());
    _today->setText(t().today());
    _chips.at(0)->setText(t().timingViewDay());
    _chips.at(1)->setText(t().timingViewMonth());
    _chips.at(2)->setText(t().timingViewYear());
    _delete->setAccessibleName(t().delete_());
    _delete->setToolTip(t().delete_());
    _add->setAccessibleName(t().newTiming());
    _add->setToolTip(t().newTiming());
    _prev->setAccessibleName(t().tooltipPrevious());
    _prev->setToolTip(t().tooltipPrevious());
    _next->setAccessibleName(t().tooltipNext());
    _next->setToolTip(t().tooltipNext());
    // The grid's month labels and its direction follow the language: build it again.
    _identity.clear();
    refresh();
}

// Brings the whole page in line with the providers, _view and _selectedDate. It can be called at
// any time after construction and as often as needed; without a workspace it only shows the notice
// and leaves the rest as it was.
void TimingPage::refresh() {
    const std::optional<QString> workspace = workspaceId();
    if (!workspace) {
        _stack->setCurrentWidget(_noWorkspace);
        return;
    }
    _stack->setCurrentWidget(_content);
    const QString key = dayKey();
    // Catches a new workspace or day however it came about, the first showing included. Both are
    // remembered before the load is queued, so the refresh that follows the load does not queue
    // another. The load waits for the event loop and so starts after this refresh has ended.
    if (workspace != _lastWorkspaceId || key != _lastDayKey) {
        _lastWorkspaceId = workspace;
        _lastDayKey = key;
        QTimer::singleShot(0, this, &TimingPage::_loadTimingsForDate);
    }

    const ThemePalette palette = tabPalette(_registry);
    const ColorScheme& scheme = _registry.read(themeDataProvider)->state().colorScheme;
    const QColor headerColor = palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer);
    const QColor light = palette.color(QStringLiteral("color-primary-100"), QColor::fromRgba(0xFFE8EEFC));
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::black);
    QPalette headerPalette = _header->palette();
    headerPalette.setColor(QPalette::Window, headerColor);
    _header->setPalette(headerPalette);
    _prev->setColors(withOpacity(Qt::white, 0.35), text);
    _next->setColors(withOpacity(Qt::white, 0.35), text);

    _datePill->setText(formatDateDisplay(_view, _selectedDate) + QStringLiteral("  \u25BE"));
    // Read as the date alone: the arrow after it would be read out as a triangle.
    _datePill->setAccessibleName(formatDateDisplay(_view, _selectedDate));
    _today->setVisible(_selectedDate != Clock::current().now().date());
    _todayBalance->setFixedWidth(_today->sizeHint().width());
    // Wide enough for the longest date of the view, so that stepping never moves the arrows.
    const QFontMetrics pillFont(_datePill->font());
    int widest = 0;
    // Day 28 exists in every month, so all twelve samples are valid dates.
    for (int month = 1; month <= 12; ++month) {
        const QString sample = formatDateDisplay(_view, QDate(_selectedDate.year(), month, 28));
        widest = std::max(widest, pillFont.horizontalAdvance(sample + QStringLiteral("  \u25BE")));
    }
    // The style sheet pads the pill by 14 px on each side. The 40 covers those 28 and leaves 12 to
    // spare.
    _datePill->setMinimumWidth(widest + 40);
    for (int i = 0; i < _chips.size(); ++i) {
        _chips.at(i)->setChecked(int(_view) == i);
        _chips.at(i)->setGround(headerColor);
    }

    const bool dayView = _view == ViewMode::Day;
    _parts->setVisible(dayView);
    _period->setVisible(!dayView);
    // Month and year get one summary per day, taken from the list stored under the period's key.
    // The code after this block runs in every view: the day's parts are kept current while hidden,
    // and the delete button follows the selection in month and year as well.
    if (!dayView) {
        _period->setColors(light, text);
        _period->setPeriod(_view, _selectedDate,
                           summarizeByDay(_timings->timingsFor(*workspace, periodKey(_view, _selectedDate))));
    }
    const QString identity = QStringLiteral("grid-day-") + key;
    // Differs when the day has changed or retranslate has cleared _identity. Otherwise the widgets
    // are kept and only get new data, so that a refresh does not take the focus from them.
    if (identity != _identity)
        rebuildParts(identity);
    _grid->setColors(light, text);
    _area->setColors(headerColor, text);

    const QList<TimingModel> all = _timings->timingsFor(*workspace, key);
    QList<TimingModel> slotted;
    QList<TimingModel> others;
    // Each timing goes to exactly one of the two lists, in the order the notifier gave them.
    for (const TimingModel& timing : all)
        (timing.slotted ? slotted : others) << timing;
    const std::optional<QString> selected = _registry.read(selectedTimingIdProvider)->state();
    _grid->setTimings(slotted, selected);
    _area->setTimings(others, selected);
    // Any selection shows the button, even one that lies on another day; deleteSelected allows for
    // that.
    _delete->setVisible(selected.has_value());
    // Tab goes from the view's chips through the day's grid and the unslotted timings, made for
    // each day after the rest of the page.
    chainTabOrder(_chips.constLast(), {_grid, _area});
}

// Replaces the day's two widgets. Whether one of them had the focus is asked before they are
// deleted, as the focused child goes with them.
void TimingPage::rebuildParts(const QString& identity) {
    _identity = identity;
    // A fresh grid and area for a new day or view: nothing pending is carried over.
    const bool hadFocus =
        (_grid && _grid->isAncestorOf(focusWidget())) || (_area && _area->isAncestorOf(focusWidget()));
    // Deleted at once rather than later, so the layout never holds an old grid beside the new one.
    if (_grid)
        delete _grid;
    if (_area)
        delete _area;
    const SlotConfig config = slotConfig(ViewMode::Day, _selectedDate);
    TimingSlotGrid::Operations grid;
    grid.onPlace = [this](const TimingModel& t, int slot) { placeTiming(t, slot); };
    grid.onToggle = [this](const TimingModel& t) { toggleSelection(t); };
    grid.onOpen = [this](const TimingModel& t) { openEdit(t); };
    // An edge without a value was not moved; it is passed on as it is and leaves the stored slot
    // alone.
    grid.onResize = [this](const TimingModel& t, std::optional<int> s, std::optional<int> e) {
        updateTiming(t, s, e);
    };
    grid.onUnslot = [this](const TimingModel& t) { unslotTiming(t); };
    // The colours here only fill the arguments: refresh sets the palette's own right after this
    // method returns.
    _grid = new TimingSlotGrid(config.slotCount, config.labels, QColor::fromRgba(0xFFE8EEFC), Qt::black, grid,
                               _drags, this);
    _grid->setObjectName(identity);
    TimingUnslottedArea::Operations area;
    // The area shares the grid's handlers, so a timing is selected, opened and unslotted in the
    // same way in both places.
    area.onToggle = grid.onToggle;
    area.onOpen = grid.onOpen;
    area.onUnslot = grid.onUnslot;
    area.onPlaceFirstFree = [this](const TimingModel& t) {
        // The first slot no card covers, else the first slot.
        const QSet<QString> used = _grid->occupiedCells();
        // Only column 0 of each slot is looked at. With slots 0 and 1 taken the loop stops at 2.
        // When all are taken, slot reaches slotCount, which is past the last one, and the timing
        // goes to slot 0. The grid is read when the action happens, so this is the one now on the
        // page.
        int slot = 0;
        while (slot < _grid->slotCount() && used.contains(cellKey(slot, 0)))
            ++slot;
        placeTiming(t, slot < _grid->slotCount() ? slot : 0);
    };
    _area = new TimingUnslottedArea(Qt::gray, Qt::black, area, _drags, this);
    // Cuts off the five characters "grid-", so "grid-day-" and a key becomes "unslotted-day-" and
    // the same key.
    _area->setObjectName(QStringLiteral("unslotted-") + identity.mid(5));
    _grid->setEntryAnimator(_entries);
    _area->setEntryAnimator(_entries);
    _partsHost->addWidget(_grid, 1);
    _partsHost->addWidget(_area);
    // The focus goes to the new grid even if it was in the area, so that keyboard users stay
    // within the day's parts after stepping to another day.
    if (hadFocus)
        _grid->setFocus();
}

// Loads the list for the whole period on show, such as the month in the month view. It does not
// wait: the result reaches the page through the notifier's signal. View and date are read when
// this runs, so a queued call loads what is shown by then.
void TimingPage::_loadTimingsForDate() {
    const std::optional<QString> workspace = workspaceId();
    if (!workspace)
        return;
    spawn(_timings->loadTimingsByDate(*workspace, periodKey(_view, _selectedDate)),
          QStringLiteral("TimingPage._loadTimingsForDate"));
}

// Refreshing before loading shows the new view at once with what is already held; the load then
// fills in the rest. The date steps below keep the same order.
void TimingPage::_switchView(ViewMode mode) {
    _view = mode;
    refresh();
    _loadTimingsForDate();
}

void TimingPage::_goToToday() {
    _selectedDate = Clock::current().now().date();
    refresh();
    _loadTimingsForDate();
}

// The step follows the view, so the same arrow moves by a different amount in the day, month and
// year views.
void TimingPage::_goToNext() {
    _selectedDate = stepDate(_view, _selectedDate, 1);
    refresh();
    _loadTimingsForDate();
}

void TimingPage::_goToPrevious() {
    _selectedDate = stepDate(_view, _selectedDate, -1);
    refresh();
    _loadTimingsForDate();
}

void TimingPage::openDatePicker() {
    spawn(showDayPicked(), QStringLiteral("TimingPage.pickDate"));
}

QCoro::Task<> TimingPage::showDayPicked() {
    const DateRange range = datePickerRange(Clock::current().now().date(), _selectedDate);
    QPointer<TimingPage> self(this);
    // The range is worked out from today and the current date together. Typing a date is offered
    // in the day and month views but not in the year view.
    const std::optional<QDate> chosen =
        co_await _datePicker(this, _selectedDate, range, _view != ViewMode::Year);
    // The page may be closed while the dialog is open, so self is tested before any member is
    // used. Cancelling or an invalid date leaves the page as it was.
    if (!self || !chosen || !chosen->isValid())
        co_return;
    _selectedDate = *chosen;
    refresh();
    _loadTimingsForDate();
}

// Sends one change of the slot fields to the notifier. A field without a value is one the caller
// does not mean to change, which is different from 0 or false. The page does not alter its own
// widgets here; they follow when the notifier reports the change.
void TimingPage::updateSlots(const TimingModel& timing, std::optional<bool> slotted, std::optional<int> start,
                             std::optional<int> end) {
    const std::optional<QString> workspace = workspaceId();
    if (!workspace)
        return;
    TimingChanges changes;
    changes.slotted = slotted;
    changes.startSlot = start;
    changes.endSlot = end;
    spawn(_timings->updateTiming(dayKey(), timing.id, *workspace, changes),
          QStringLiteral("TimingPage.updateTiming"));
}

// The flag and the span go in one change, so the timing is never in the grid with the slots it had
// before.
void TimingPage::placeTiming(const TimingModel& timing, int slot) {
    const SlotSpan span = placedAt(timing, slot);
    updateSlots(timing, true, span.start, span.end);
}

// No value for slotted: resizing moves the edges and leaves the flag as it is.
void TimingPage::updateTiming(const TimingModel& timing, std::optional<int> newStart,
                              std::optional<int> newEnd) {
    updateSlots(timing, std::nullopt, newStart, newEnd);
}

// The zeros are values to store. Passing nothing instead would keep the old span on a timing that
// is no longer in the grid.
void TimingPage::unslotTiming(const TimingModel& timing) {
    updateSlots(timing, false, 0, 0);
}

// At most one timing is selected, as the holder keeps a single id. Setting it is enough, since the
// page watches the holder and refreshes.
void TimingPage::toggleSelection(const TimingModel& timing) {
    SelectedTimingIdHolder* selected = _registry.read(selectedTimingIdProvider);
    if (selected->state() == timing.id)
        selected->set(std::nullopt);
    else
        selected->set(timing.id);
}

// Passes the timing's own date, while addTiming passes the day on show and no id, which makes the
// editor start a new timing.
void TimingPage::openEdit(const TimingModel& timing) {
    const std::optional<QString> workspace = workspaceId();
    if (workspace && _openEditor)
        _openEditor(*workspace, timing.id, timing.date);
}

void TimingPage::addTiming() {
    const std::optional<QString> workspace = workspaceId();
    if (workspace && _openEditor)
        _openEditor(*workspace, std::nullopt, dayKey());
}

void TimingPage::deleteSelected() {
    const std::optional<QString> workspace = workspaceId();
    SelectedTimingIdHolder* selected = _registry.read(selectedTimingIdProvider);
    if (!workspace || !selected->state())
        return;
    // The id is copied now, because the selection may change while the question is open.
    const QString id = *selected->state();
    // The selection may lie on another day: any loaded list that holds it names it.
    QString title;
    // If no loaded list holds the id, the title stays empty and the question is asked without one.
    for (const QList<TimingModel>& day : _timings->state()) {
        for (const TimingModel& timing : day) {
            if (timing.id == id)
                title = timing.title;
        }
    }
    spawn(deleteOnceAsked(*workspace, dayKey(), id, title), QStringLiteral("TimingPage.deleteTiming"));
}

// The strings are taken by value on purpose: this coroutine is suspended after deleteSelected has
// returned, and references to its locals would dangle.
QCoro::Task<> TimingPage::deleteOnceAsked(QString workspace, QString day, QString id, QString title) {
    if (_confirmDelete) {
        QPointer<TimingPage> self(this);
        const bool confirmed =
            co_await _confirmDelete(this, t().timingDelete(), t().confirmDeleteRecord(title));
        // The guard is tested first, since the page may have been closed while the question was
        // open. Without a question function the deletion goes ahead directly.
        if (!self || !confirmed)
            co_return;
    }
    SelectedTimingIdHolder* selected = _registry.read(selectedTimingIdProvider);
    // Clears the selection only if it is still this timing; another one chosen meanwhile stays
    // selected. It is done before the deletion, so the selection does not point at a deleted
    // timing.
    if (selected->state() == id)
        selected->set(std::nullopt);
    co_await _timings->deleteTiming(workspace, day, id);
}
