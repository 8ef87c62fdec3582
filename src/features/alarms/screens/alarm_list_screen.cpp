#include "features/alarms/screens/alarm_list_screen.h"

#include "core/router/route_location.h"
#include "core/utils/spawn.h"
#include "features/alarms/providers/alarm_provider.h"
#include "features/alarms/widgets/alarm_tile.h"
#include "features/timings/widgets/timing/timing_header_controls.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/entrance_host.h"
#include "shared/widgets/state_views.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

AlarmListScreen::AlarmListScreen(Registry& registry, QString workspaceId, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_alarms(registry.read(alarmsProvider))
    , m_workspaceId(std::move(workspaceId))
    , m_confirmDelete(askDelete) {
    setObjectName(QStringLiteral("AlarmListScreen"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* host = new QWidget(this);
    m_stack = new QStackedLayout(host);

    m_busy = new QWidget(host);
    auto* busyColumn = new QVBoxLayout(m_busy);
    auto* ring = new QProgressBar(m_busy);
    ring->setRange(0, 0);
    ring->setMaximumWidth(160);
    busyColumn->addWidget(ring, 0, Qt::AlignCenter);
    m_stack->addWidget(m_busy);

    m_emptyView = new QWidget(host);
    auto* icon = new QLabel(QString::fromUtf8("\u23F0"), m_emptyView);
    QFont iconFont = icon->font();
    iconFont.setPixelSize(64);
    icon->setFont(iconFont);
    icon->setAlignment(Qt::AlignCenter);
    auto* faint = new QGraphicsOpacityEffect(icon);
    faint->setOpacity(0.35);
    icon->setGraphicsEffect(faint);
    m_empty = new QLabel(t().noAlarms(), m_emptyView);
    m_empty->setAlignment(Qt::AlignCenter);
    centreInView(m_emptyView, {icon, m_empty});
    m_stack->addWidget(m_emptyView);

    m_scroll = new QScrollArea(host);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_listHost = new QWidget;
    m_listHost->setAutoFillBackground(false);
    m_list = new QVBoxLayout(m_listHost);
    // Room below the last row, so the add button never covers it.
    m_list->setContentsMargins(16, 16, 16, 100);
    m_list->setSpacing(10);
    m_scroll->setWidget(m_listHost);
    m_stack->addWidget(m_scroll);
    grid->addWidget(host, 0, 0);
    grid->setContentsMargins(0, 0, 0, 16);

    m_add = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-plus.svg"),
                           QStringLiteral("alarm_add"), t().newAlarm(), 56, this);
    grid->addWidget(m_add, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    connect(m_add, &QPushButton::clicked, this, &AlarmListScreen::addAlarm);
    m_refresh = makeIconButton(registry, QStringLiteral("assets/icons/glyph/icon-refresh.svg"),
                               QStringLiteral("alarm_refresh"), t().tooltipRefresh(), 32, this);
    m_refresh->setObjectName(QStringLiteral("alarmRefresh"));
    grid->addWidget(m_refresh, 0, 0, Qt::AlignBottom | Qt::AlignRight);
    auto* reload = new QShortcut(QKeySequence::Refresh, this);
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    const auto reloadList = [this] { spawn(load(), QStringLiteral("AlarmListScreen.reload")); };
    connect(m_refresh, &QPushButton::clicked, this, reloadList);
    connect(reload, &QShortcut::activated, this, reloadList);

    connect(m_alarms, &HolderBase::changed, this, &AlarmListScreen::refresh);
    refresh();
    spawn(load(), QStringLiteral("AlarmListScreen.load"));
}

QCoro::Task<> AlarmListScreen::load() {
    QPointer<AlarmListScreen> self(this);
    m_loading = true;
    refresh();
    try {
        co_await m_alarms->loadAlarms(m_workspaceId);
    } catch (...) {
        if (self) {
            m_loading = false;
            refresh();
        }
        throw;
    }
    if (!self)
        co_return;
    m_loading = false;
    refresh();
    Q_EMIT loaded();
}

QList<AlarmTile*> AlarmListScreen::tiles() const {
    QList<AlarmTile*> out;
    for (EntranceHost* host : m_listHost->findChildren<EntranceHost*>(QString(), Qt::FindDirectChildrenOnly))
        out << static_cast<AlarmTile*>(host->child());
    return out;
}

bool AlarmListScreen::showsProgress() const {
    return m_stack->currentWidget() == m_busy;
}

void AlarmListScreen::refresh() {
    const QList<AlarmModel> alarms = m_alarms->alarmsFor(m_workspaceId);
    if (m_loading && alarms.isEmpty()) {
        m_stack->setCurrentWidget(m_busy);
        return;
    }
    if (alarms.isEmpty()) {
        m_stack->setCurrentWidget(m_emptyView);
        return;
    }
    for (EntranceHost* host :
         m_listHost->findChildren<EntranceHost*>(QString(), Qt::FindDirectChildrenOnly)) {
        m_list->removeWidget(host);
        host->deleteLater();
        host->setParent(nullptr);
    }
    while (QLayoutItem* item = m_list->takeAt(0))
        delete item;
    for (qsizetype position = 0; position < alarms.size(); ++position) {
        const AlarmModel& alarm = alarms.at(position);
        const QString id = alarm.id;
        auto* tile = new AlarmTile(
            m_registry, alarm,
            [this, id] {
                spawn(m_alarms->toggleEnabled(m_workspaceId, id), QStringLiteral("AlarmListScreen.toggle"));
            },
            [this, id] {
                navigate(routeLocation(RouteId::AlarmEdit, {m_workspaceId, id}));
            },
            [this, alarm] { spawn(deleteAlarm(alarm), QStringLiteral("AlarmListScreen.delete")); }, nullptr);
        // Each alarm's row comes in once; rows built again for a change of the list are simply there.
        const bool animate = !m_revealed.contains(id);
        m_revealed.insert(id);
        m_list->addWidget(new EntranceHost(tile, int(position), animate, m_listHost));
    }
    m_list->addStretch(1);
    m_stack->setCurrentWidget(m_scroll);
}

void AlarmListScreen::addAlarm() {
    navigate(routeLocation(RouteId::AlarmAdd, {m_workspaceId}));
}

void AlarmListScreen::navigate(const QString& location) {
    if (m_navigate)
        m_navigate(location);
    else
        EditorSupport::navigateTo(this, location);
}

QCoro::Task<> AlarmListScreen::deleteAlarm(AlarmModel alarm) {
    QPointer<AlarmListScreen> self(this);
    if (!m_confirmDelete(this, alarm.title))
        co_return;
    co_await m_alarms->deleteAlarm(m_workspaceId, alarm.id);
    if (!self)
        co_return;
    EditorSupport::showSuccess(this, t().alarmDeleted());
    Q_EMIT deleted();
}

bool AlarmListScreen::askDelete(QWidget* parent, const QString& title) {
    return confirmAction(parent, t().deleteAlarm(), t().confirmDeleteAlarm(title), t().cancel(),
                         t().delete_());
}
