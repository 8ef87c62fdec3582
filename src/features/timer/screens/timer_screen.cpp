#include "features/timer/screens/timer_screen.h"

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/ui/root_navigator.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/delay_scale.h"
#include "core/utils/spawn.h"
#include "features/timer/providers/timer_provider.h"
#include "features/timer/screens/active_timeline_detail_page.h"
#include "features/timer/screens/timer_time_detail_page.h"
#include "features/timer/screens/timer_timeline_picker_page.h"
#include "features/timer/widgets/history_list.h"
#include "features/timings/widgets/timing/timing_header_controls.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/plain_text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

TimerScreen::TimerScreen(Registry& registry, QString workspaceId, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_workspaceId(std::move(workspaceId))
    , m_timer(registry.read(timerProvider))
    , m_data(registry.read(timerDataForWorkspaceProvider(m_workspaceId)))
    , m_tick(new QTimer(this))
    , m_title(new PlainTextLabel(t().timer(), this))
    , m_historyButton(makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-history.svg"),
                                     QStringLiteral("timer_history_start"), t().historyTab(), 28,
                                     this))
    , m_display(new TimerDisplay(this))
    , m_active(new ActiveTimelinesSection(this))
    , m_buttons(new TimerButtons(
          registry, [this](TimerButtons::Action a) { run(a); }, this))
    , m_drawer(new QWidget(this))
    , m_history(new HistoryList(registry, m_drawer)) {
    setObjectName(QStringLiteral("TimerScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    auto* header = new QHBoxLayout;
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(20);
    m_title->setFont(titleFont);
    header->addWidget(m_title, 1);
    header->addWidget(m_historyButton);
    column->addLayout(header);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* middle = new QWidget;
    auto* middleColumn = new QVBoxLayout(middle);
    middleColumn->addStretch(1);
    middleColumn->addWidget(m_display);
    middleColumn->addWidget(m_active);
    middleColumn->addStretch(2);
    scroll->setWidget(middle);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    column->addWidget(scroll, 1);
    column->addWidget(m_buttons);

    auto* drawerColumn = new QVBoxLayout(m_drawer);
    drawerColumn->setContentsMargins(0, 0, 0, 0);
    drawerColumn->addWidget(m_history);
    m_drawer->hide();
    // Escape closes the open drawer before it leaves the workspace.
    m_drawer->setProperty(RootNavigator::kClosesOnEscapeProperty, true);
    connect(m_historyButton, &QPushButton::clicked, this, &TimerScreen::toggleDrawer);
    connect(m_history, &HistoryList::entryTapped, this,
            [this](const QString& id) { m_timer->toggleHistorySelection(m_workspaceId, id); });
    connect(m_history, &HistoryList::entryOpened, this, &TimerScreen::openRun);
    connect(m_active, &ActiveTimelinesSection::timelineTapped, this, [this](const ActiveTimeline& timeline) {
        pushPage(new ActiveTimelineDetailPage(m_registry, timeline));
    });

    m_confirm = [](QWidget* parent, const QString& heading, const QString& message, const QString& action) {
        return confirmAction(parent, heading, message, t().cancel(), action);
    };
    m_pushPage = [this](QWidget* page) {
        RootNavigator* navigator = RootNavigator::of(this);
        if (!navigator)
            navigator = navigatorKey().currentNavigator();
        if (navigator)
            navigator->pushPage(page);
        else
            delete page;
    };
    m_tick->setInterval(DelayScale::seconds(1));
    connect(m_tick, &QTimer::timeout, this, [this] { m_timer->tick(m_workspaceId); });
    connect(m_data, &HolderBase::changed, this, &TimerScreen::refresh);
    connect(registry.read(syncVersionProvider), &HolderBase::changed, this,
            [this] { spawn(m_timer->loadState(m_workspaceId), QStringLiteral("TimerScreen.sync")); });
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this, &TimerScreen::refresh);
    refresh();
}

TimerScreen::~TimerScreen() = default;

void TimerScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_tick->start();
    if (m_firstShown) {
        // Back from a page laid over the tab: the title bar names the tab again.
        m_registry.read(titleBarProvider)->set(QStringLiteral("Timer"));
        return;
    }
    m_firstShown = true;
    QTimer::singleShot(0, this, [this] {
        m_registry.read(titleBarProvider)->set(QStringLiteral("Timer"));
        spawn(m_timer->loadState(m_workspaceId), QStringLiteral("TimerScreen.loadState"));
    });
}

void TimerScreen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // No tick while the tab is not shown.
    m_tick->stop();
}

void TimerScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeDrawer();
}

void TimerScreen::placeDrawer() {
    const int w = qMin(width(), 380);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_drawer->setGeometry(rtl ? 0 : width() - w, 0, w, height());
    m_drawer->raise();
}

void TimerScreen::toggleDrawer() {
    m_drawer->setVisible(!m_drawer->isVisible());
    placeDrawer();
    if (m_drawer->isVisible())
        m_history->view()->setFocus();
}

void TimerScreen::pushPage(QWidget* page) {
    if (m_pushPage)
        m_pushPage(page);
}

void TimerScreen::openRun(const QString& entryId) {
    for (const HistoryEntry& entry : m_data->state().history) {
        if (entry.id == entryId) {
            pushPage(new TimerTimeDetailPage(m_registry, entry));
            return;
        }
    }
}

void TimerScreen::run(TimerButtons::Action action) {
    const QString ws = m_workspaceId;
    switch (action) {
    case TimerButtons::Action::DeleteSelected:
        if (m_confirm && !m_confirm(this, t().deleteRun(), t().confirmDeleteRun(), t().delete_()))
            break;
        spawn(m_timer->deleteSelected(ws), QStringLiteral("TimerScreen.deleteSelected"));
        break;
    case TimerButtons::Action::Play:
    case TimerButtons::Action::Resume:
        spawn(m_timer->play(ws), QStringLiteral("TimerScreen.play"));
        break;
    case TimerButtons::Action::Pause:
        spawn(m_timer->pause(ws), QStringLiteral("TimerScreen.pause"));
        break;
    case TimerButtons::Action::Stop:
        // Stopping discards the time counted so far.
        if (m_data->state().currentRun && m_confirm &&
            !m_confirm(this, t().stopTimerTitle(), t().stopTimerMessage(), t().stop()))
            break;
        spawn(m_timer->stop(ws), QStringLiteral("TimerScreen.stop"));
        break;
    case TimerButtons::Action::Upload:
        spawn(m_timer->upload(ws), QStringLiteral("TimerScreen.upload"));
        break;
    case TimerButtons::Action::AttachTimelines:
        pushPage(new TimerTimelinePickerPage(m_registry));
        break;
    }
}

void TimerScreen::refresh() {
    const TimerData& data = m_data->state();
    const ThemePalette palette = currentViewPalette(m_registry);
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::black);
    m_display->setSeconds(data.displaySeconds, text);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, text);
    m_title->setPalette(titlePalette);
    m_active->setVisible(!data.activeTimelines.isEmpty());
    if (!data.activeTimelines.isEmpty())
        m_active->setTimelines(data.activeTimelines, Clock::current().now(),
                               palette.color(QStringLiteral("color-primary-600"), QColor(0x8E, 0xA7, 0xE9)), text);
    m_buttons->setState(data.state, data.hasSelection());
    m_history->setEntries(data.history);
}
