#include "features/timings/screens/timing_page.h"

#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/router/ui/root_navigator.h"
#include "core/sync/sync_service.h"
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
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/entry_animation.h"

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
const QColor accent = QColor(0x5B, 0x4E, 0xE8);

ThemePalette tabPalette(Registry& registry) {
    ThemePalette fallback = BuiltInPalettes::dovizedi();
    fallback.colors.insert(QStringLiteral("color-primary-100"), QColor::fromRgba(0xFFE8EEFC));
    return safeGetPalette(registry.read(allPalettesProvider)->palettes(),
                          registry.read(currentPaletteIdProvider)->state(), fallback);
}

std::optional<QDate> askForDate(QWidget* parent, const QDate& initial, const DateRange& range,
                                bool allowTyping) {
    QDialog dialog(parent);
    dialog.setWindowTitle(t().timingSelectDate());
    QPalette light = dialog.palette();
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Text, Qt::black);
    light.setColor(QPalette::ButtonText, Qt::black);
    light.setColor(QPalette::Highlight, accent);
    light.setColor(QPalette::HighlightedText, Qt::white);
    dialog.setPalette(light);
    auto* column = new QVBoxLayout(&dialog);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setDateRange(range.first, range.last);
    calendar->setSelectedDate(initial);
    calendar->setGridVisible(false);
    column->addWidget(calendar);
    QDateEdit* typed = nullptr;
    if (allowTyping) {
        typed = new QDateEdit(initial, &dialog);
        typed->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        typed->setDateRange(range.first, range.last);
        QObject::connect(typed, &QDateEdit::dateChanged, calendar, &QCalendarWidget::setSelectedDate);
        QObject::connect(calendar, &QCalendarWidget::selectionChanged, typed,
                         [typed, calendar] { typed->setDate(calendar->selectedDate()); });
        column->addWidget(typed);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    column->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}

} // namespace

TimingPage::TimingPage(Registry& registry, bool embedded, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_timings(registry.read(timingsProvider))
    , m_drags(new TimingDragController(this))
    , m_entries(new EntryAnimator(this))
    , _selectedDate(Clock::current().now().date())
    , m_datePicker(askForDate)
    , m_confirmDelete([](QWidget* parent, const QString& heading, const QString& message) {
        return confirmAction(parent, heading, message, t().cancel(), t().delete_());
    })
    , m_stack(new QStackedLayout(this))
    , m_noWorkspace(new QLabel(this))
    , m_content(new QWidget(this))
    , m_header(new QWidget(m_content))
    , m_prev(new CircularNavButton(false, m_header))
    , m_next(new CircularNavButton(true, m_header))
    , m_datePill(new QPushButton(m_header))
    , m_today(new QPushButton(m_header)) {
    // The workspace screen always passes true; nothing depends on it.
    Q_UNUSED(embedded)
    setObjectName(QStringLiteral("TimingPage"));
    m_openEditor = [this](const QString& workspaceId, const std::optional<QString>& timingId,
                          const QString& date) {
        auto* editor = new TimingAddEditPage(m_registry, workspaceId, timingId, date);
        if (RootNavigator* navigator = RootNavigator::of(this))
            navigator->pushPage(editor);
        else if (RootNavigator* current = navigatorKey().currentNavigator())
            current->pushPage(editor);
        else
            delete editor;
    };

    m_noWorkspace->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_noWorkspace);
    m_stack->addWidget(m_content);

    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: date navigation and the view choice.
    m_header->setAutoFillBackground(true);
    auto* headerColumn = new QVBoxLayout(m_header);
    headerColumn->setContentsMargins(12, 10, 12, 10);
    headerColumn->setSpacing(8);
    auto* navRow = new QHBoxLayout;
    navRow->setSpacing(8);
    navRow->addStretch(1);
    navRow->addWidget(m_prev);
    navRow->addWidget(m_datePill);
    navRow->addWidget(m_next);
    navRow->addWidget(m_today);
    navRow->addStretch(1);
    // The arrows keep their places: the "Today" pill keeps its room while hidden, and a room of the
    // same width on the other side keeps the date centred.
    QSizePolicy keepRoom = m_today->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_today->setSizePolicy(keepRoom);
    m_todayBalance = new QWidget(m_header);
    navRow->insertWidget(1, m_todayBalance);
    headerColumn->addLayout(navRow);
    m_datePill->setCursor(Qt::PointingHandCursor);
    m_datePill->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(255,255,255,0.85); color: #212121; border: none; border-radius: 16px;"
        " padding: 6px 14px; font-weight: 600; } QPushButton:focus { border: 2px solid #5B4EE8; }"));
    m_today->setCursor(Qt::PointingHandCursor);
    m_today->setStyleSheet(
        QStringLiteral("QPushButton { background: #5B4EE8; color: white; border: none; border-radius: 16px; "
                       "padding: 6px 14px;"
                       " font-weight: 600; } QPushButton:focus { border: 2px solid white; }"));
    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    chipRow->addStretch(1);
    for (ViewMode mode : {ViewMode::Day, ViewMode::Month, ViewMode::Year}) {
        auto* chip = new ViewModeChip(m_header);
        connect(chip, &QAbstractButton::clicked, this, [this, mode] { _switchView(mode); });
        chipRow->addWidget(chip);
        m_chips << chip;
    }
    chipRow->addStretch(1);
    headerColumn->addLayout(chipRow);
    column->addWidget(m_header);

    connect(m_prev, &QAbstractButton::clicked, this, &TimingPage::_goToPrevious);
    connect(m_next, &QAbstractButton::clicked, this, &TimingPage::_goToNext);
    connect(m_today, &QPushButton::clicked, this, &TimingPage::_goToToday);
    connect(m_datePill, &QPushButton::clicked, this, &TimingPage::openDatePicker);

    // The grid and the unslotted area are made anew for every day and view.
    auto* partsWidget = new QWidget(m_content);
    m_partsHost = new QVBoxLayout(partsWidget);
    m_partsHost->setContentsMargins(0, 0, 0, 0);
    m_partsHost->setSpacing(0);
    column->addWidget(partsWidget, 1);
    m_period = new TimingPeriodView(
        [this](const QDate& day) {
            _selectedDate = day;
            _switchView(ViewMode::Day);
        },
        m_content);
    column->addWidget(m_period, 1);
    m_parts = partsWidget;

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 6, 0, 6);
    bar->addStretch(1);
    m_delete = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-trashcan-circle.svg"),
                              QStringLiteral("timing_delete"), QString(), 48, m_content);
    m_add = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-plus.svg"),
                           QStringLiteral("timing_add"), QString(), 48, m_content);
    bar->addWidget(m_delete);
    bar->addWidget(m_add);
    bar->addStretch(1);
    column->addLayout(bar);
    connect(m_delete, &QPushButton::clicked, this, &TimingPage::deleteSelected);
    connect(m_add, &QPushButton::clicked, this, &TimingPage::addTiming);

    const auto watch = [this](HolderBase* holder) {
        connect(holder, &HolderBase::changed, this, &TimingPage::refresh);
    };
    watch(registry.read(selectedWorkspaceIdProvider));
    watch(m_timings);
    watch(registry.read(selectedTimingIdProvider));
    watch(registry.read(currentPaletteIdProvider));
    watch(registry.read(allPalettesProvider));
    connect(registry.read(syncVersionProvider), &HolderBase::changed, this, &TimingPage::_loadTimingsForDate);
    bindRetranslate(this, [this] { retranslate(); });
}

TimingPage::~TimingPage() = default;

std::optional<QString> TimingPage::workspaceId() const {
    return m_registry.read(selectedWorkspaceIdProvider)->state();
}

void TimingPage::retranslate() {
    m_noWorkspace->setText(t().noWorkspaceSelected());
    m_today->setText(t().today());
    m_chips.at(0)->setText(t().timingViewDay());
    m_chips.at(1)->setText(t().timingViewMonth());
    m_chips.at(2)->setText(t().timingViewYear());
    m_delete->setAccessibleName(t().delete_());
    m_delete->setToolTip(t().delete_());
    m_add->setAccessibleName(t().create());
    m_add->setToolTip(t().create());
    m_prev->setAccessibleName(t().tooltipPrevious());
    m_prev->setToolTip(t().tooltipPrevious());
    m_next->setAccessibleName(t().tooltipNext());
    m_next->setToolTip(t().tooltipNext());
    // The grid's month labels and its direction follow the language: build it again.
    m_identity.clear();
    refresh();
}

void TimingPage::refresh() {
    const std::optional<QString> workspace = workspaceId();
    if (!workspace) {
        m_stack->setCurrentWidget(m_noWorkspace);
        return;
    }
    m_stack->setCurrentWidget(m_content);
    const QString key = dayKey();
    if (workspace != m_lastWorkspaceId || key != m_lastDayKey) {
        m_lastWorkspaceId = workspace;
        m_lastDayKey = key;
        QTimer::singleShot(0, this, &TimingPage::_loadTimingsForDate);
    }

    const ThemePalette palette = tabPalette(m_registry);
    const ColorScheme& scheme = m_registry.read(themeDataProvider)->state().colorScheme;
    const QColor headerColor = palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer);
    const QColor light = palette.color(QStringLiteral("color-primary-100"), QColor::fromRgba(0xFFE8EEFC));
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::black);
    QPalette headerPalette = m_header->palette();
    headerPalette.setColor(QPalette::Window, headerColor);
    m_header->setPalette(headerPalette);
    m_prev->setColors(withOpacity(Qt::white, 0.35), text);
    m_next->setColors(withOpacity(Qt::white, 0.35), text);

    m_datePill->setText(formatDateDisplay(m_view, _selectedDate) + QStringLiteral("  \u25BE"));
    m_today->setVisible(_selectedDate != Clock::current().now().date());
    m_todayBalance->setFixedWidth(m_today->sizeHint().width());
    // Wide enough for the longest date of the view, so that stepping never moves the arrows.
    const QFontMetrics pillFont(m_datePill->font());
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        const QString sample = formatDateDisplay(m_view, QDate(_selectedDate.year(), month, 28));
        widest = std::max(widest, pillFont.horizontalAdvance(sample + QStringLiteral("  \u25BE")));
    }
    m_datePill->setMinimumWidth(widest + 40);
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setChecked(int(m_view) == i);

    const bool dayView = m_view == ViewMode::Day;
    m_parts->setVisible(dayView);
    m_period->setVisible(!dayView);
    if (!dayView) {
        m_period->setColors(light, text);
        m_period->setPeriod(
            m_view, _selectedDate,
            summarizeByDay(m_timings->timingsFor(*workspace, periodKey(m_view, _selectedDate))));
    }
    const QString identity = QStringLiteral("grid-day-") + key;
    if (identity != m_identity)
        rebuildParts(identity);
    m_grid->setColors(light, text);
    m_area->setColors(headerColor, text);

    const QList<TimingModel> all = m_timings->timingsFor(*workspace, key);
    QList<TimingModel> slotted;
    QList<TimingModel> others;
    for (const TimingModel& timing : all)
        (timing.slotted ? slotted : others) << timing;
    const std::optional<QString> selected = m_registry.read(selectedTimingIdProvider)->state();
    m_grid->setTimings(slotted, selected);
    m_area->setTimings(others, selected);
    m_delete->setVisible(selected.has_value());
}

void TimingPage::rebuildParts(const QString& identity) {
    m_identity = identity;
    // A fresh grid and area for a new day or view: nothing pending is carried over.
    const bool hadFocus =
        (m_grid && m_grid->isAncestorOf(focusWidget())) || (m_area && m_area->isAncestorOf(focusWidget()));
    if (m_grid)
        delete m_grid;
    if (m_area)
        delete m_area;
    const SlotConfig config = slotConfig(ViewMode::Day, _selectedDate);
    TimingSlotGrid::Operations grid;
    grid.onPlace = [this](const TimingModel& t, int slot) { placeTiming(t, slot); };
    grid.onToggle = [this](const TimingModel& t) { toggleSelection(t); };
    grid.onOpen = [this](const TimingModel& t) { openEdit(t); };
    grid.onResize = [this](const TimingModel& t, std::optional<int> s, std::optional<int> e) {
        updateTiming(t, s, e);
    };
    grid.onUnslot = [this](const TimingModel& t) { unslotTiming(t); };
    m_grid = new TimingSlotGrid(config.slotCount, config.labels, QColor::fromRgba(0xFFE8EEFC), Qt::black,
                                grid, m_drags, this);
    m_grid->setObjectName(identity);
    TimingUnslottedArea::Operations area;
    area.onToggle = grid.onToggle;
    area.onOpen = grid.onOpen;
    area.onUnslot = grid.onUnslot;
    area.onPlaceFirstFree = [this](const TimingModel& t) {
        // The first slot no card covers, else the first slot.
        const QSet<QString> used = m_grid->occupiedCells();
        int slot = 0;
        while (slot < m_grid->slotCount() && used.contains(cellKey(slot, 0)))
            ++slot;
        placeTiming(t, slot < m_grid->slotCount() ? slot : 0);
    };
    m_area = new TimingUnslottedArea(Qt::gray, Qt::black, area, m_drags, this);
    m_area->setObjectName(QStringLiteral("unslotted-") + identity.mid(5));
    m_grid->setEntryAnimator(m_entries);
    m_area->setEntryAnimator(m_entries);
    m_partsHost->addWidget(m_grid, 1);
    m_partsHost->addWidget(m_area);
    if (hadFocus)
        m_grid->setFocus();
}

void TimingPage::_loadTimingsForDate() {
    const std::optional<QString> workspace = workspaceId();
    if (!workspace)
        return;
    spawn(m_timings->loadTimingsByDate(*workspace, periodKey(m_view, _selectedDate)),
          QStringLiteral("TimingPage._loadTimingsForDate"));
}

void TimingPage::_switchView(ViewMode mode) {
    m_view = mode;
    refresh();
    _loadTimingsForDate();
}

void TimingPage::_goToToday() {
    _selectedDate = Clock::current().now().date();
    refresh();
    _loadTimingsForDate();
}

void TimingPage::_goToNext() {
    _selectedDate = stepDate(m_view, _selectedDate, 1);
    refresh();
    _loadTimingsForDate();
}

void TimingPage::_goToPrevious() {
    _selectedDate = stepDate(m_view, _selectedDate, -1);
    refresh();
    _loadTimingsForDate();
}

void TimingPage::openDatePicker() {
    const DateRange range = datePickerRange(Clock::current().now().date(), _selectedDate);
    QPointer<TimingPage> self(this);
    const std::optional<QDate> chosen = m_datePicker(this, _selectedDate, range, m_view != ViewMode::Year);
    if (!self || !chosen || !chosen->isValid())
        return;
    _selectedDate = *chosen;
    refresh();
    _loadTimingsForDate();
}

void TimingPage::updateSlots(const TimingModel& timing, std::optional<bool> slotted, std::optional<int> start,
                             std::optional<int> end) {
    const std::optional<QString> workspace = workspaceId();
    if (!workspace)
        return;
    TimingChanges changes;
    changes.slotted = slotted;
    changes.startSlot = start;
    changes.endSlot = end;
    spawn(m_timings->updateTiming(dayKey(), timing.id, *workspace, changes),
          QStringLiteral("TimingPage.updateTiming"));
}

void TimingPage::placeTiming(const TimingModel& timing, int slot) {
    const SlotSpan span = placedAt(timing, slot);
    updateSlots(timing, true, span.start, span.end);
}

void TimingPage::updateTiming(const TimingModel& timing, std::optional<int> newStart,
                              std::optional<int> newEnd) {
    updateSlots(timing, std::nullopt, newStart, newEnd);
}

void TimingPage::unslotTiming(const TimingModel& timing) {
    updateSlots(timing, false, 0, 0);
}

void TimingPage::toggleSelection(const TimingModel& timing) {
    SelectedTimingIdHolder* selected = m_registry.read(selectedTimingIdProvider);
    if (selected->state() == timing.id)
        selected->set(std::nullopt);
    else
        selected->set(timing.id);
}

void TimingPage::openEdit(const TimingModel& timing) {
    const std::optional<QString> workspace = workspaceId();
    if (workspace && m_openEditor)
        m_openEditor(*workspace, timing.id, timing.date);
}

void TimingPage::addTiming() {
    const std::optional<QString> workspace = workspaceId();
    if (workspace && m_openEditor)
        m_openEditor(*workspace, std::nullopt, dayKey());
}

void TimingPage::deleteSelected() {
    const std::optional<QString> workspace = workspaceId();
    SelectedTimingIdHolder* selected = m_registry.read(selectedTimingIdProvider);
    if (!workspace || !selected->state())
        return;
    const QString id = *selected->state();
    // The selection may lie on another day: any loaded list that holds it names it.
    QString title;
    for (const QList<TimingModel>& day : m_timings->state()) {
        for (const TimingModel& timing : day) {
            if (timing.id == id)
                title = timing.title;
        }
    }
    QPointer<TimingPage> self(this);
    if (m_confirmDelete && !m_confirmDelete(this, t().timingDelete(), t().confirmDeleteRecord(title)))
        return;
    if (!self)
        return;
    spawn(m_timings->deleteTiming(*workspace, dayKey(), id), QStringLiteral("TimingPage.deleteTiming"));
    selected->set(std::nullopt);
}
