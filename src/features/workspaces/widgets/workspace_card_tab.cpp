/*
 * Runs the shared part of a card tab: it turns holder changes into a refreshed grid, and taps into
 * selection, navigation or deletion. A refresh reads the selected workspace, schedules a load when
 * that workspace is new, and hands the ids from readList to the grid, which calls back into
 * makeCard and updateCard by position. The hooks are pure virtual here, so a subclass must be
 * fully built before start() connects the holders. Selection lives in the holder passed through
 * Setup rather than in the tab, and background work is spawned under the tab's name.
 */
#include "features/workspaces/widgets/workspace_card_tab.h"

#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_location.h"
#include "core/utils/spawn.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/state_views.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

// `_setup` is declared before `_grid` and so is filled first, which the grid's shape relies on.
// The two lambdas reach hooks that this class leaves pure, so the grid must not ask for a card
// during this constructor.
WorkspaceCardTab::WorkspaceCardTab(Registry& registry, Setup setup, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _setup(std::move(setup))
    , _message(new QLabel(this))
    , _grid(new LazyCardGrid(
          _setup.shape, [this](int index, QWidget* canvas) { return makeCard(index, canvas); },
          [this](QWidget* card, int index) { updateCard(card, index); }, this))
    , _actions(new QWidget(this)) {
    setObjectName(_setup.name);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    _message->setTextFormat(Qt::PlainText);
    auto* row = new QHBoxLayout(_actions);
    row->setContentsMargins(_setup.actionMargins);
    if (_setup.actionSpacing >= 0)
        row->setSpacing(_setup.actionSpacing);
    _delete = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-trashcan-circle.svg"),
                             QStringLiteral("timing_delete"), QString(), 48, _actions);
    _add = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-plus.svg"),
                          _setup.addIconStyle, QString(), 48, _actions);
    row->addWidget(_delete);
    row->addWidget(_add);
    // All three share one cell. Their stacking follows their creation, so the actions lie over the
    // grid.
    grid->addWidget(_grid, 0, 0);
    grid->addWidget(_message, 0, 0);
    grid->addWidget(_actions, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    // The message of an empty list keeps above the actions floating over its foot (docked
    // under the grid, they cover nothing of it).
    keepClearOfFloating(_message, {_actions});
    connect(_delete, &QPushButton::clicked, this, &WorkspaceCardTab::deleteSelected);
    connect(_add, &QPushButton::clicked, this, &WorkspaceCardTab::addRecord);

    // Defaults only: setNavigate and setDeleteConfirmation replace them.
    _navigate = [this](const QString& location) { EditorSupport::navigateTo(this, location); };
    _confirmDelete = confirmDeletion;
}

WorkspaceCardTab::~WorkspaceCardTab() = default;

void WorkspaceCardTab::start() {
    const auto watch = [this](HolderBase* holder) {
        connect(holder, &HolderBase::changed, this, &WorkspaceCardTab::refresh);
    };
    watch(_registry.read(selectedWorkspaceIdProvider));
    watch(_setup.records);
    watch(_setup.selection);
    watch(_registry.read(currentPaletteIdProvider));
    watch(_registry.read(allPalettesProvider));
    // The workspace is read when the commit arrives, not when the watch is set, so the reload is
    // for the one selected by then; with none selected nothing is loaded.
    StoreChanges::follow(_registry.read(databaseProvider), _setup.tables, this, [this] {
        if (const auto ws = _registry.read(selectedWorkspaceIdProvider)->state())
            spawn(load(*ws), _setup.name + QStringLiteral(".sync"));
    });
    // Comes last and brings the first refresh, since start() makes no direct call to it.
    bindRetranslate(this, [this] { retranslate(); });
}

QString WorkspaceCardTab::textOf(Text which) const {
    // A text left null in Setup, as emptyText and listName are by default, reads as an empty
    // string.
    return which ? (t().*which)() : QString();
}

void WorkspaceCardTab::retranslate() {
    _grid->setAccessibleName(textOf(_setup.listName));
    _delete->setAccessibleName(t().delete_());
    _delete->setToolTip(t().delete_());
    _add->setAccessibleName(textOf(_setup.addText));
    _add->setToolTip(textOf(_setup.addText));
    // The message texts are chosen in refresh, so they change language through it.
    refresh();
}

void WorkspaceCardTab::refresh() {
    const std::optional<QString> workspace = _registry.read(selectedWorkspaceIdProvider)->state();
    // `_lastWorkspaceId` is kept here, so going from workspace A to none and back to A schedules
    // no new load.
    if (!workspace) {
        _message->setText(t().noWorkspaceSelected());
        _message->show();
        _grid->hide();
        _actions->hide();
        return;
    }
    if (workspace != _lastWorkspaceId) {
        // Remembered before the load is scheduled: the holder changes that the load causes come
        // back here and must not start another.
        _lastWorkspaceId = workspace;
        // The zero timer lets the current signal or constructor finish first. The id is copied,
        // and the timer is dropped if the tab is destroyed before it fires.
        QTimer::singleShot(
            0, this, [this, ws = *workspace] { spawn(load(ws), _setup.name + QStringLiteral(".load")); });
    }
    const QStringList ids = readList(*workspace);
    // The grid takes the new list at once: showing it below can lay it out, and its cards are
    // made from the tab's list by position.
    _grid->setIds(ids);
    _actions->show();
    const std::optional<QString>& selected = _setup.selection->state();
    // With deleteOnlyListed, a selection "x" left over while the ids are "a" and "b" keeps the
    // icon hidden.
    _delete->setVisible(selected && (!_setup.deleteOnlyListed || ids.contains(*selected)));
    if (ids.isEmpty()) {
        _message->setText(textOf(_setup.emptyText));
        _message->show();
        _grid->hide();
    } else {
        _message->hide();
        _grid->show();
    }
    recolour();
}

void WorkspaceCardTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeActions();
}

void WorkspaceCardTab::placeActions() {
    // In a short tab a card can be taller than the room above the floating actions, which would
    // then always hide part of one; there the actions sit under the grid instead.
    constexpr int kShortTab = 480;
    const bool docked = height() < kShortTab;
    // A height of 479 docks the actions and 480 floats them. Nothing is laid out again while the
    // side of the limit stays the same.
    if (docked == _actionsDocked)
        return;
    _actionsDocked = docked;
    auto* grid = static_cast<QGridLayout*>(layout());
    // Taken out first, so that the layout never holds the actions in two cells.
    grid->removeWidget(_actions);
    if (docked)
        grid->addWidget(_actions, 1, 0, Qt::AlignHCenter);
    else
        grid->addWidget(_actions, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
}

void WorkspaceCardTab::toggleSelection(const QString& id) {
    // With "a" selected, a tap on "a" clears the selection and a tap on "b" moves it to "b".
    _setup.selection->set(_setup.selection->state() == id ? std::nullopt : std::optional<QString>(id));
}

void WorkspaceCardTab::deleteSelected() {
    const std::optional<QString> workspace = _registry.read(selectedWorkspaceIdProvider)->state();
    const std::optional<QString> selected = _setup.selection->state();
    // The same conditions that show the delete icon, checked again because this method can be
    // called without it.
    if (!workspace || !selected || (_setup.deleteOnlyListed && !_grid->ids().contains(*selected)))
        return;
    spawn(deleteOnceAsked(*workspace, *selected), _setup.name + QStringLiteral(".delete"));
}

// The ids are taken by value: the coroutine outlives the call that starts it, and references could
// dangle once it suspends.
QCoro::Task<> WorkspaceCardTab::deleteOnceAsked(QString workspace, QString selected) {
    if (_confirmDelete) {
        // The tab can be destroyed while the question is open, so `self` is tested before any
        // member is used again. With no confirmation set, the record is deleted unasked.
        QPointer<WorkspaceCardTab> self(this);
        const QString heading = textOf(_setup.deleteHeading);
        const bool confirmed =
            co_await _confirmDelete(this, heading, t().confirmDeleteRecord(recordTitle(selected)));
        if (!self || !confirmed)
            co_return;
    }
    // The selection may have moved while the question was open. Only the asked record's selection
    // is cleared, and that record is still the one deleted.
    if (_setup.selection->state() == selected)
        _setup.selection->set(std::nullopt);
    co_await deleteRecord(workspace, selected);
}

void WorkspaceCardTab::navigate(const QString& location) {
    if (_navigate)
        _navigate(location);
}

void WorkspaceCardTab::openRecord(const QString& id) {
    // Without a selected workspace there is no route to build, so the call does nothing.
    if (const auto ws = _registry.read(selectedWorkspaceIdProvider)->state())
        navigate(routeLocation(_setup.editRoute, {*ws, id}));
}

void WorkspaceCardTab::addRecord() {
    if (const auto ws = _registry.read(selectedWorkspaceIdProvider)->state())
        navigate(routeLocation(_setup.addRoute, {*ws}));
}
