#include "features/alarms/screens/alarm_list_screen.h"

#include "core/router/route_location.h"
#include "core/utils/spawn.h"
#include "features/alarms/providers/alarm_provider.h"
#include "features/alarms/widgets/alarm_tile.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/entrance_host.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/state_views.h"
#include "shared/widgets/tab_chain.h"
#include "shared/widgets/themed_svg_icon.h"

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
    , _registry(registry)
    , _alarms(registry.read(alarmsProvider))
    , _workspaceId(std::move(workspaceId))
    , _confirmDelete(askDelete) {
    setObjectName(QStringLiteral("AlarmListScreen"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* host = new QWidget(this);
    _stack = new QStackedLayout(host);

    _busy = new QWidget(host);
    auto* busyColumn = new QVBoxLayout(_busy);
    auto* ring = new QProgressBar(_busy);
    ring->setRange(0, 0);
    ring->setMaximumWidth(160);
    busyColumn->addWidget(ring, 0, Qt::AlignCenter);
    _stack->addWidget(_busy);

    _emptyView = new QWidget(host);
    auto* icon = new QLabel(QString::fromUtf8("\u23F0"), _emptyView);
    QFont iconFont = icon->font();
    iconFont.setPixelSize(64);
    icon->setFont(iconFont);
    icon->setAlignment(Qt::AlignCenter);
    auto* faint = new QGraphicsOpacityEffect(icon);
    faint->setOpacity(0.35);
    icon->setGraphicsEffect(faint);
    _empty = new QLabel(t().noAlarms(), _emptyView);
    _empty->setAlignment(Qt::AlignCenter);
    centreInView(_emptyView, {icon, _empty});
    _stack->addWidget(_emptyView);

    _scroll = new QScrollArea(host);
    makePlainVerticalScroll(_scroll);
    // A Tab stop of its own (the alarms follow it): named for a screen reader.
    _scroll->setAccessibleName(t().alarms());
    _listHost = new QWidget;
    _listHost->setAutoFillBackground(false);
    _list = new QVBoxLayout(_listHost);
    // Room below the last row, so the add button never covers it.
    _list->setContentsMargins(16, 16, 16, 100);
    _list->setSpacing(10);
    _scroll->setWidget(_listHost);
    _stack->addWidget(_scroll);
    grid->addWidget(host, 0, 0);
    grid->setContentsMargins(0, 0, 0, 16);

    _add = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-plus.svg"),
                          QStringLiteral("alarm_add"), t().newAlarm(), 56, this);
    grid->addWidget(_add, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    connect(_add, &QPushButton::clicked, this, &AlarmListScreen::addAlarm);
    _refresh = makeIconButton(registry, QStringLiteral("assets/icons/glyph/icon-refresh.svg"),
                              QStringLiteral("alarm_refresh"), t().tooltipRefresh(), 32, this);
    _refresh->setObjectName(QStringLiteral("alarmRefresh"));
    grid->addWidget(_refresh, 0, 0, Qt::AlignBottom | Qt::AlignRight);
    auto* reload = new QShortcut(QKeySequence::Refresh, this);
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    const auto reloadList = [this] { spawn(load(), QStringLiteral("AlarmListScreen.reload")); };
    connect(_refresh, &QPushButton::clicked, this, reloadList);
    connect(reload, &QShortcut::activated, this, reloadList);

    connect(_alarms, &HolderBase::changed, this, &AlarmListScreen::refresh);
    refresh();
    spawn(load(), QStringLiteral("AlarmListScreen.load"));
}

QCoro::Task<> AlarmListScreen::load() {
    QPointer<AlarmListScreen> self(this);
    _loading = true;
    refresh();
    try {
        co_await _alarms->loadAlarms(_workspaceId);
    } catch (...) {
        if (self) {
            _loading = false;
            refresh();
        }
        throw;
    }
    if (!self)
        co_return;
    _loading = false;
    refresh();
    Q_EMIT loaded();
}

QList<AlarmTile*> AlarmListScreen::tiles() const {
    QList<AlarmTile*> out;
    for (EntranceHost* host : _listHost->findChildren<EntranceHost*>(QString(), Qt::FindDirectChildrenOnly))
        out << static_cast<AlarmTile*>(host->child());
    return out;
}

bool AlarmListScreen::showsProgress() const {
    return _stack->currentWidget() == _busy;
}

void AlarmListScreen::refresh() {
    const QList<AlarmModel> alarms = _alarms->alarmsFor(_workspaceId);
    if (_loading && alarms.isEmpty()) {
        _stack->setCurrentWidget(_busy);
        return;
    }
    if (alarms.isEmpty()) {
        _stack->setCurrentWidget(_emptyView);
        return;
    }
    for (EntranceHost* host : _listHost->findChildren<EntranceHost*>(QString(), Qt::FindDirectChildrenOnly)) {
        _list->removeWidget(host);
        host->deleteLater();
        host->setParent(nullptr);
    }
    while (QLayoutItem* item = _list->takeAt(0))
        delete item;
    for (qsizetype position = 0; position < alarms.size(); ++position) {
        const AlarmModel& alarm = alarms.at(position);
        const QString id = alarm.id;
        auto* tile = new AlarmTile(
            _registry, alarm,
            [this, id] {
                spawn(_alarms->toggleEnabled(_workspaceId, id), QStringLiteral("AlarmListScreen.toggle"));
            },
            [this, id] {
                navigate(routeLocation(RouteId::AlarmEdit, {_workspaceId, id}));
            },
            [this, alarm] { spawn(deleteAlarm(alarm), QStringLiteral("AlarmListScreen.delete")); }, nullptr);
        // Each alarm's row comes in once; rows built again for a change of the list are simply there.
        const bool animate = !_revealed.contains(id);
        _revealed.insert(id);
        _list->addWidget(new EntranceHost(tile, int(position), animate, _listHost));
    }
    _list->addStretch(1);
    _stack->setCurrentWidget(_scroll);
    // Tab goes from the list through the alarms in order.
    chainTabOrder(_scroll, _listHost->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void AlarmListScreen::addAlarm() {
    navigate(routeLocation(RouteId::AlarmAdd, {_workspaceId}));
}

void AlarmListScreen::navigate(const QString& location) {
    if (_navigate)
        _navigate(location);
    else
        EditorSupport::navigateTo(this, location);
}

QCoro::Task<> AlarmListScreen::deleteAlarm(AlarmModel alarm) {
    QPointer<AlarmListScreen> self(this);
    const bool confirmed = co_await _confirmDelete(this, alarm.title);
    if (!self || !confirmed)
        co_return;
    co_await _alarms->deleteAlarm(_workspaceId, alarm.id);
    if (!self)
        co_return;
    EditorSupport::showSuccess(this, t().alarmDeleted());
    Q_EMIT deleted();
}

QCoro::Task<bool> AlarmListScreen::askDelete(QWidget* parent, const QString& title) {
    return confirmDeletion(parent, t().deleteAlarm(), t().confirmDeleteAlarm(title));
}
