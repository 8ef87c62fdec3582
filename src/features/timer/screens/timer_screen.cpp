/*
 * Shows the timer of one workspace and turns button presses into calls on the shared
 * TimerNotifier. The calls change nothing on screen themselves: the notifier publishes, the holder
 * in _data picks out this workspace, and its changed signal runs refresh, which sets the widgets
 * from that state. A QTimer asks the notifier to update the seconds while the screen is visible,
 * and a change to the stored runs has the history read again. Stopping a run and deleting runs go
 * through a confirmation first.
 */
#include "features/timer/screens/timer_screen.h"

#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/ui/navigator_steps.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/clock.h"
#include "core/utils/color_utils.h"
#include "core/utils/delay_scale.h"
#include "core/utils/spawn.h"
#include "features/timer/providers/timer_provider.h"
#include "features/timer/screens/active_timeline_detail_page.h"
#include "features/timer/screens/timer_time_detail_page.h"
#include "features/timer/screens/timer_timeline_picker_page.h"
#include "features/timer/widgets/history_list.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/plain_text_label.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

TimerScreen::TimerScreen(Registry& registry, QString workspaceId, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _workspaceId(std::move(workspaceId))
    , _timer(registry.read(timerProvider))
    , _data(registry.read(timerDataForWorkspaceProvider(_workspaceId)))
    , _tick(new QTimer(this))
    , _title(new PlainTextLabel(t().timer(), this))
    , _historyButton(makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-history.svg"),
                                    QStringLiteral("timer_history_start"), t().historyTab(), 28, this))
    , _display(new TimerDisplay(this))
    , _active(new ActiveTimelinesSection(this))
    , _buttons(new TimerButtons(
          registry, [this](TimerButtons::Action a) { run(a); }, this))
    , _drawer(new QWidget(this))
    , _history(new HistoryList(registry, _drawer)) {
    setObjectName(QStringLiteral("TimerScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    auto* header = new QHBoxLayout;
    QFont titleFont = _title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(20);
    _title->setFont(titleFont);
    header->addWidget(_title, 1);
    header->addWidget(_historyButton);
    column->addLayout(header);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // A Tab stop of its own (it scrolls with the keys): named for a screen reader.
    scroll->setAccessibleName(t().timer());
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    auto* middle = new QWidget;
    auto* middleColumn = new QVBoxLayout(middle);
    middleColumn->addStretch(1);
    middleColumn->addWidget(_display);
    middleColumn->addWidget(_active);
    middleColumn->addStretch(2);
    scroll->setWidget(middle);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    column->addWidget(scroll, 1);
    column->addWidget(_buttons);

    // The drawer itself is not added to the screen's column; placeDrawer sets its geometry so that
    // it lies over the other widgets without moving them.
    auto* drawerColumn = new QVBoxLayout(_drawer);
    drawerColumn->setContentsMargins(0, 0, 0, 0);
    drawerColumn->addWidget(_history);
    _drawer->hide();
    // Escape closes the open drawer before it leaves the workspace.
    _drawer->setProperty(RootNavigator::kClosesOnEscapeProperty, true);
    connect(_historyButton, &QPushButton::clicked, this, &TimerScreen::toggleDrawer);
    connect(_history, &HistoryList::entryTapped, this,
            [this](const QString& id) { _timer->toggleHistorySelection(_workspaceId, id); });
    connect(_history, &HistoryList::entryOpened, this, &TimerScreen::openRun);
    connect(_active, &ActiveTimelinesSection::timelineTapped, this, [this](const ActiveTimeline& timeline) {
        pushPage(new ActiveTimelineDetailPage(_registry, timeline));
    });

    // Confirmation and page pushing are held as replaceable functions. If _confirm is empty the
    // action runs unasked, and if _pushPage is empty pushPage does nothing.
    _confirm = [](QWidget* parent, const QString& heading, const QString& message, const QString& action) {
        return confirmAction(parent, heading, message, t().cancel(), action);
    };
    _pushPage = [this](QWidget* page) { NavigatorSteps::pushPage(this, page); };
    // The interval only sets how often the clock is looked at. The seconds shown are worked out by
    // tick from the run itself, so an inexact timer adds no error.
    _tick->setInterval(DelayScale::seconds(1));
    connect(_tick, &QTimer::timeout, this, [this] { _timer->tick(_workspaceId); });
    connect(_data, &HolderBase::changed, this, &TimerScreen::refresh);
    // The running timer is this device's own and lives in its holder; today's runs and their total
    // come from the stored runs, wherever they were made.
    StoreChanges::follow(registry.read(databaseProvider), tableBit(TableId::TimerHistory), this, [this] {
        spawn(_timer->reloadHistory(_workspaceId), QStringLiteral("TimerScreen.runsChanged"));
    });
    // The colours are computed in refresh and not bound to the theme, so a palette change has to
    // run it again.
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this, &TimerScreen::refresh);
    // Gives the widgets a first state before anything is loaded; the load waits until the screen
    // is first shown.
    refresh();
}

TimerScreen::~TimerScreen() = default;

// Restarts the tick on each show but loads the timer on the first one only. After a time hidden,
// the next tick brings the seconds up to date in one step.
void TimerScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _tick->start();
    if (_firstShown) {
        // Back from a page laid over the tab: the title bar names the tab again.
        _registry.read(titleBarProvider)->set(t().timer());
        return;
    }
    _firstShown = true;
    // Deferred to the event loop, so the title and the load come after the current show handling.
    // With the screen as context, the call is dropped if the screen is destroyed before then.
    QTimer::singleShot(0, this, [this] {
        _registry.read(titleBarProvider)->set(t().timer());
        spawn(_timer->loadState(_workspaceId), QStringLiteral("TimerScreen.loadState"));
    });
}

void TimerScreen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // No tick while the tab is not shown.
    _tick->stop();
}

// The drawer is outside the layout, so it has to be moved by hand whenever the size changes.
void TimerScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeDrawer();
}

void TimerScreen::placeDrawer() {
    // At most 380 pixels wide and flush with the trailing edge: a screen 1000 wide puts it at x =
    // 620, one 300 wide is covered from x = 0. In a right-to-left layout it sits at x = 0.
    const int w = qMin(width(), 380);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    _drawer->setGeometry(rtl ? 0 : width() - w, 0, w, height());
    // Keeps the drawer above its siblings, which share the same area.
    _drawer->raise();
}

void TimerScreen::toggleDrawer() {
    _drawer->setVisible(!_drawer->isVisible());
    placeDrawer();
    // Moves the focus into the list on opening, so the keyboard works on the runs at once.
    if (_drawer->isVisible())
        _history->view()->setFocus();
}

void TimerScreen::pushPage(QWidget* page) {
    if (_pushPage)
        _pushPage(page);
}

// The list reports only an id, so the entry is looked up in the current state. If a reload has
// removed it in the meantime, no page opens.
void TimerScreen::openRun(const QString& entryId) {
    for (const HistoryEntry& entry : _data->state().history) {
        if (entry.id == entryId) {
            pushPage(new TimerTimeDetailPage(_registry, entry));
            return;
        }
    }
}

void TimerScreen::run(TimerButtons::Action action) {
    const QString ws = _workspaceId;
    switch (action) {
    case TimerButtons::Action::DeleteSelected:
        runOnceAsked(t().deleteRun(), t().confirmDeleteRun(), t().delete_(), [this, ws] {
            spawn(_timer->deleteSelected(ws), QStringLiteral("TimerScreen.deleteSelected"));
        });
        break;
    // Both actions call play, which decides from the timer's state whether to start a new run or
    // to end the open break.
    case TimerButtons::Action::Play:
    case TimerButtons::Action::Resume:
        spawn(_timer->play(ws), QStringLiteral("TimerScreen.play"));
        break;
    case TimerButtons::Action::Pause:
        spawn(_timer->pause(ws), QStringLiteral("TimerScreen.pause"));
        break;
    case TimerButtons::Action::Stop:
        // Stopping discards the time counted so far.
        if (!_data->state().currentRun) {
            // Without a current run there is no counted time to lose, so the reset goes ahead
            // unasked.
            spawn(_timer->stop(ws), QStringLiteral("TimerScreen.stop"));
            break;
        }
        runOnceAsked(t().stopTimerTitle(), t().stopTimerMessage(), t().stop(),
                     [this, ws] { spawn(_timer->stop(ws), QStringLiteral("TimerScreen.stop")); });
        break;
    case TimerButtons::Action::Upload:
        spawn(_timer->upload(ws), QStringLiteral("TimerScreen.upload"));
        break;
    case TimerButtons::Action::AttachTimelines:
        pushPage(new TimerTimelinePickerPage(_registry));
        break;
    }
}

// Runs the action straight away when no confirmation function is set; otherwise the question is
// asked in a spawned coroutine and this returns before the answer.
void TimerScreen::runOnceAsked(const QString& heading, const QString& message, const QString& actionText,
                               std::function<void()> action) {
    if (!_confirm) {
        action();
        return;
    }
    spawn(askThenRun(heading, message, actionText, std::move(action)), QStringLiteral("TimerScreen.ask"));
}

// The texts and the action are taken by value because the coroutine keeps them until the user
// answers, long after the caller has returned.
QCoro::Task<> TimerScreen::askThenRun(QString heading, QString message, QString actionText,
                                      std::function<void()> action) {
    // The screen may be destroyed while the question is open. The actions passed in hold a plain
    // pointer to it, so they must run only if this guard is still set.
    QPointer<TimerScreen> self(this);
    const bool confirmed = co_await _confirm(this, heading, message, actionText);
    if (self && confirmed)
        action();
}

// Sets the widgets from the current state and palette without keeping anything of its own, so it
// can be called at any time and in any order with other changes.
void TimerScreen::refresh() {
    const TimerData& data = _data->state();
    const ThemePalette palette = currentViewPalette(_registry);
    // The clock and the title read on the timer's page.
    const QColor text = readableOn(this->palette().color(QPalette::Window),
                                   palette.color(QStringLiteral("color-text-primary"), Qt::black));
    _display->setSeconds(data.displaySeconds, text);
    QPalette titlePalette = _title->palette();
    titlePalette.setColor(QPalette::WindowText, text);
    _title->setPalette(titlePalette);
    _active->setVisible(!data.activeTimelines.isEmpty());
    // The present time is passed along, so the section is given a new one with each published
    // second of a running timer. An empty list is skipped, as the section is hidden then.
    if (!data.activeTimelines.isEmpty())
        _active->setTimelines(data.activeTimelines, Clock::current().now(),
                              palette.color(QStringLiteral("color-primary-600"), QColor(0x8E, 0xA7, 0xE9)),
                              text);
    // The buttons depend on the selection as well as the timer's state, so marking a run in the
    // drawer updates them through this same path.
    _buttons->setState(data.state, data.hasSelection());
    _history->setEntries(data.history);
}
