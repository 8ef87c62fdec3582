/*
 * Shows the alarms of one workspace and lets the user add, open, switch, delete and reload them.
 * The screen keeps no list of its own: it asks the alarms notifier for one, and each change signal
 * leads to refresh, which picks the progress, empty or list view and updates the rows. load asks
 * the notifier to fetch the alarms and tracks that in _loading. The tiles report back through
 * callbacks made in makeTile, which change alarms through the notifier or move to the editor.
 */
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
#include "shared/widgets/keyed_rows.h"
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

// The row factory must be set up before the first refresh, which uses it. The change signal is
// connected before loading starts, so a change made by the load is seen.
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
    // A range from 0 to 0 makes the bar show activity without a percentage.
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
    _list->addStretch(1);
    _rows = std::make_unique<KeyedRows<AlarmModel>>(_list, [this](const AlarmModel& alarm, int position) {
        // Each alarm's row comes in once; a row made again for a change is simply there.
        const bool animate = !_revealed.contains(alarm.id);
        _revealed.insert(alarm.id);
        // Each tile is wrapped in an EntranceHost, and tiles() unwraps it by casting. The two must
        // change together.
        return new EntranceHost(makeTile(alarm), position, animate, _listHost);
    });
    _scroll->setWidget(_listHost);
    _stack->addWidget(_scroll);
    grid->addWidget(host, 0, 0);
    grid->setContentsMargins(0, 0, 0, 16);

    _add = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-plus.svg"),
                          QStringLiteral("alarm_add"), t().newAlarm(), 56, this);
    // Shares the list's grid cell, so the button lies over the list instead of taking a row from
    // it. The refresh button does the same in the corner.
    grid->addWidget(_add, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    connect(_add, &QPushButton::clicked, this, &AlarmListScreen::addAlarm);
    _refresh = makeIconButton(registry, QStringLiteral("assets/icons/glyph/icon-refresh.svg"),
                              QStringLiteral("alarm_refresh"), t().tooltipRefresh(), 32, this);
    _refresh->setObjectName(QStringLiteral("alarmRefresh"));
    grid->addWidget(_refresh, 0, 0, Qt::AlignBottom | Qt::AlignRight);
    // The "+" floats over the foot of the list's place: the empty list's text keeps above it.
    keepClearOfFloating(_emptyView, {_add, _refresh});
    auto* reload = new QShortcut(QKeySequence::Refresh, this);
    // The key works only while the focus is on this screen or something inside it, so it doesn't
    // reload the alarms from elsewhere in the window.
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    const auto reloadList = [this] { spawn(load(), QStringLiteral("AlarmListScreen.reload")); };
    connect(_refresh, &QPushButton::clicked, this, reloadList);
    connect(reload, &QShortcut::activated, this, reloadList);

    connect(_alarms, &HolderBase::changed, this, &AlarmListScreen::refresh);
    refresh();
    spawn(load(), QStringLiteral("AlarmListScreen.load"));
}

// Defined here because the pointer in _rows needs the full KeyedRows type to delete it, and this
// file includes it.
AlarmListScreen::~AlarmListScreen() = default;

// A failure clears _loading, so the progress view can't stay up for good, and is then thrown on to
// whoever started the load. The loaded signal is sent only after a success. Both paths first check
// that the screen still exists.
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

// The plain casts hold because the row factory in the constructor makes nothing but EntranceHost
// rows around an AlarmTile.
QList<AlarmTile*> AlarmListScreen::tiles() const {
    QList<AlarmTile*> out;
    for (QWidget* row : _rows->rows())
        out << static_cast<AlarmTile*>(static_cast<EntranceHost*>(row)->child());
    return out;
}

bool AlarmListScreen::showsProgress() const {
    return _stack->currentWidget() == _busy;
}

void AlarmListScreen::refresh() {
    const QList<AlarmModel> alarms = _alarms->alarmsFor(_workspaceId);
    // Progress is shown only when there is nothing else to show. A reload with alarms already held
    // leaves the list on screen, and the empty view waits until loading has ended.
    if (_loading && alarms.isEmpty()) {
        _stack->setCurrentWidget(_busy);
        return;
    }
    // Only the rows of alarms that came or changed are made: the others keep their place, the
    // focus and an open menu across a reload.
    if (_rows->show(alarms))
        chainTabOrder(_scroll, _rows->rows());
    _stack->setCurrentWidget(alarms.isEmpty() ? _emptyView : static_cast<QWidget*>(_scroll));
}

// The callbacks outlive this call, so they hold copies of the id or the alarm, never the
// reference. Deleting needs the whole alarm, because the question to the user names its title. The
// tile gets no parent here; the row factory passes it to its EntranceHost.
AlarmTile* AlarmListScreen::makeTile(const AlarmModel& alarm) {
    const QString id = alarm.id;
    return new AlarmTile(
        _registry, alarm,
        [this, id] {
            spawn(_alarms->toggleEnabled(_workspaceId, id), QStringLiteral("AlarmListScreen.toggle"));
        },
        [this, id] {
            navigate(routeLocation(RouteId::AlarmEdit, {_workspaceId, id}));
        },
        [this, alarm] { spawn(deleteAlarm(alarm), QStringLiteral("AlarmListScreen.delete")); }, nullptr);
}

void AlarmListScreen::addAlarm() {
    navigate(routeLocation(RouteId::AlarmAdd, {_workspaceId}));
}

// A function in _navigate takes the place of the usual navigation when one is set.
void AlarmListScreen::navigate(const QString& location) {
    if (_navigate)
        _navigate(location);
    else
        EditorSupport::navigateTo(this, location);
}

// Takes the alarm by value because the row it came from may be made again or removed while the
// question is open. A refusal changes nothing. If the delete throws, neither the success message
// nor the deleted signal follows.
QCoro::Task<> AlarmListScreen::deleteAlarm(AlarmModel alarm) {
    QPointer<AlarmListScreen> self(this);
    const bool confirmed = co_await _confirmDelete(this, alarm.title);
    if (!self || !confirmed)
        co_return;
    co_await _alarms->deleteAlarm(_workspaceId, alarm.id);
    // The screen may have closed during the delete as well as during the question, so the check is
    // repeated after the second wait.
    if (!self)
        co_return;
    EditorSupport::showSuccess(this, t().alarmDeleted());
    Q_EMIT deleted();
}

// The constructor puts this in _confirmDelete, and deleteAlarm asks through that member rather
// than calling it directly.
QCoro::Task<bool> AlarmListScreen::askDelete(QWidget* parent, const QString& title) {
    return confirmDeletion(parent, t().deleteAlarm(), t().confirmDeleteAlarm(title));
}
