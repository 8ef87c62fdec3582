#include "features/workspaces/widgets/workspace_card_tab.h"

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_location.h"
#include "core/sync/sync_service.h"
#include "core/utils/spawn.h"
#include "features/timings/widgets/timing/timing_header_controls.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/editor_support.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

WorkspaceCardTab::WorkspaceCardTab(Registry& registry, Setup setup, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_setup(std::move(setup))
    , m_message(new QLabel(this))
    , m_grid(new LazyCardGrid(
          m_setup.shape, [this](int index, QWidget* canvas) { return makeCard(index, canvas); },
          [this](QWidget* card, int index) { updateCard(card, index); }, this))
    , m_actions(new QWidget(this)) {
    setObjectName(m_setup.name);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    auto* row = new QHBoxLayout(m_actions);
    row->setContentsMargins(m_setup.actionMargins);
    if (m_setup.actionSpacing >= 0)
        row->setSpacing(m_setup.actionSpacing);
    m_delete = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-trashcan-circle.svg"),
                              QStringLiteral("timing_delete"), QString(), 48, m_actions);
    m_add = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-plus.svg"),
                           m_setup.addIconStyle, QString(), 48, m_actions);
    row->addWidget(m_delete);
    row->addWidget(m_add);
    grid->addWidget(m_grid, 0, 0);
    grid->addWidget(m_message, 0, 0);
    grid->addWidget(m_actions, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    connect(m_delete, &QPushButton::clicked, this, &WorkspaceCardTab::deleteSelected);
    connect(m_add, &QPushButton::clicked, this, &WorkspaceCardTab::addRecord);

    m_navigate = [this](const QString& location) { EditorSupport::navigateTo(this, location); };
    m_confirmDelete = [](QWidget* parent, const QString& heading, const QString& message) {
        return confirmAction(parent, heading, message, t().cancel(), t().delete_());
    };
}

WorkspaceCardTab::~WorkspaceCardTab() = default;

void WorkspaceCardTab::start() {
    const auto watch = [this](HolderBase* holder) {
        connect(holder, &HolderBase::changed, this, &WorkspaceCardTab::refresh);
    };
    watch(m_registry.read(selectedWorkspaceIdProvider));
    watch(m_setup.records);
    watch(m_setup.selection);
    watch(m_registry.read(currentPaletteIdProvider));
    watch(m_registry.read(allPalettesProvider));
    connect(m_registry.read(syncVersionProvider), &HolderBase::changed, this, [this] {
        if (const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state())
            spawn(load(*ws), m_setup.name + QStringLiteral(".sync"));
    });
    bindRetranslate(this, [this] { retranslate(); });
}

QString WorkspaceCardTab::deleteHeading() const {
    return t().delete_();
}

QString WorkspaceCardTab::addText() const {
    return t().create();
}

void WorkspaceCardTab::retranslate() {
    m_delete->setAccessibleName(t().delete_());
    m_delete->setToolTip(t().delete_());
    m_add->setAccessibleName(addText());
    m_add->setToolTip(addText());
    refresh();
}

void WorkspaceCardTab::refresh() {
    const std::optional<QString> workspace = m_registry.read(selectedWorkspaceIdProvider)->state();
    if (!workspace) {
        m_message->setText(t().noWorkspaceSelected());
        m_message->show();
        m_grid->hide();
        m_actions->hide();
        return;
    }
    if (workspace != m_lastWorkspaceId) {
        m_lastWorkspaceId = workspace;
        QTimer::singleShot(
            0, this, [this, ws = *workspace] { spawn(load(ws), m_setup.name + QStringLiteral(".load")); });
    }
    const QStringList ids = readList(*workspace);
    // The grid takes the new list at once: showing it below can lay it out, and its cards are
    // made from the tab's list by position.
    m_grid->setIds(ids);
    m_actions->show();
    const std::optional<QString>& selected = m_setup.selection->state();
    m_delete->setVisible(selected && (!m_setup.deleteOnlyListed || ids.contains(*selected)));
    if (ids.isEmpty()) {
        m_message->setText(emptyText());
        m_message->show();
        m_grid->hide();
    } else {
        m_message->hide();
        m_grid->show();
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
    if (docked == m_actionsDocked)
        return;
    m_actionsDocked = docked;
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->removeWidget(m_actions);
    if (docked)
        grid->addWidget(m_actions, 1, 0, Qt::AlignHCenter);
    else
        grid->addWidget(m_actions, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
}

void WorkspaceCardTab::toggleSelection(const QString& id) {
    m_setup.selection->set(m_setup.selection->state() == id ? std::nullopt : std::optional<QString>(id));
}

void WorkspaceCardTab::deleteSelected() {
    const std::optional<QString> workspace = m_registry.read(selectedWorkspaceIdProvider)->state();
    const std::optional<QString> selected = m_setup.selection->state();
    if (!workspace || !selected || (m_setup.deleteOnlyListed && !m_grid->ids().contains(*selected)))
        return;
    if (m_confirmDelete &&
        !m_confirmDelete(this, deleteHeading(), t().confirmDeleteRecord(recordTitle(*selected))))
        return;
    m_setup.selection->set(std::nullopt);
    spawn(deleteRecord(*workspace, *selected), m_setup.name + QStringLiteral(".delete"));
}

void WorkspaceCardTab::navigate(const QString& location) {
    if (m_navigate)
        m_navigate(location);
}

void WorkspaceCardTab::openRecord(const QString& id) {
    if (const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state())
        navigate(routeLocation(m_setup.editRoute, {*ws, id}));
}

void WorkspaceCardTab::addRecord() {
    if (const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state())
        navigate(routeLocation(m_setup.addRoute, {*ws}));
}
