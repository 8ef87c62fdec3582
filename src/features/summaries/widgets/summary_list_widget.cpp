#include "features/summaries/widgets/summary_list_widget.h"

#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_table.h"
#include "core/router/ui/root_navigator.h"
#include "core/sync/sync_service.h"
#include "core/utils/spawn.h"
#include "features/summaries/providers/summary_provider.h"
#include "features/timings/widgets/timing/timing_header_controls.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QUrl>

namespace {
constexpr int rowGap = 8;
constexpr int sideMargin = 16;
// Room below the last card for the action row.
constexpr int bottomRoom = 88;
} // namespace

SummaryListWidget::SummaryListWidget(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_summaries(registry.read(summariesProvider))
    , m_message(new QLabel(this))
    , m_scroll(new QScrollArea(this))
    , m_canvas(new QWidget)
    , m_actions(new QWidget(this)) {
    setObjectName(QStringLiteral("SummaryListWidget"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_canvas);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_canvas->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 4, 0, 12);
    m_delete = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-trashcan-circle.svg"),
                              QStringLiteral("timing_delete"), QString(), 48, m_actions);
    m_add = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-plus.svg"),
                           QStringLiteral("summary_add"), QString(), 48, m_actions);
    row->addWidget(m_delete);
    row->addWidget(m_add);
    grid->addWidget(m_scroll, 0, 0);
    grid->addWidget(m_message, 0, 0);
    grid->addWidget(m_actions, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    connect(m_delete, &QPushButton::clicked, this, &SummaryListWidget::deleteSelected);
    connect(m_add, &QPushButton::clicked, this, &SummaryListWidget::addSummary);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &SummaryListWidget::layoutCards);

    m_navigate = [this](const QString& location) {
        RootNavigator* navigator = RootNavigator::of(this);
        if (!navigator)
            navigator = navigatorKey().currentNavigator();
        if (navigator)
            navigator->push(location);
    };

    const auto watch = [this](HolderBase* holder) {
        connect(holder, &HolderBase::changed, this, &SummaryListWidget::refresh);
    };
    watch(registry.read(selectedWorkspaceIdProvider));
    watch(m_summaries);
    watch(registry.read(selectedSummaryIdProvider));
    watch(registry.read(currentPaletteIdProvider));
    watch(registry.read(allPalettesProvider));
    connect(registry.read(syncVersionProvider), &HolderBase::changed, this, [this] {
        if (const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state())
            spawn(m_summaries->loadSummaries(*ws), QStringLiteral("SummaryListWidget.sync"));
    });
    bindRetranslate(this, [this] { retranslate(); });
}

SummaryListWidget::~SummaryListWidget() = default;

void SummaryListWidget::retranslate() {
    m_delete->setAccessibleName(t().delete_());
    m_delete->setToolTip(t().delete_());
    m_add->setAccessibleName(t().create());
    m_add->setToolTip(t().create());
    refresh();
}

SummaryCard::Colors SummaryListWidget::cardColors() const {
    const ColorScheme& scheme = m_registry.read(themeDataProvider)->state().colorScheme;
    const QColor selected = scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
    return {selected, scheme.surface, scheme.onSurface};
}

void SummaryListWidget::refresh() {
    const std::optional<QString> workspace = m_registry.read(selectedWorkspaceIdProvider)->state();
    if (!workspace) {
        m_message->setText(t().noWorkspaceSelected());
        m_message->show();
        m_scroll->hide();
        m_actions->hide();
        return;
    }
    if (workspace != m_lastWorkspaceId) {
        m_lastWorkspaceId = workspace;
        QTimer::singleShot(0, this, [this, ws = *workspace] {
            spawn(m_summaries->loadSummaries(ws), QStringLiteral("SummaryListWidget.load"));
        });
    }
    m_list = m_summaries->summariesFor(*workspace);
    m_actions->show();
    m_delete->setVisible(m_registry.read(selectedSummaryIdProvider)->state().has_value());
    if (m_list.isEmpty()) {
        m_message->setText(t().noSummaries());
        m_message->show();
        m_scroll->hide();
    } else {
        m_message->hide();
        m_scroll->show();
    }
    const SummaryCard::Colors colors = cardColors();
    for (SummaryCard* card : std::as_const(m_cards))
        card->setColors(colors);
    layoutCards();
}

void SummaryListWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCards();
    // The scroll area takes its new size only after this; place the cards again then, so that
    // a taller window fills with cards at once.
    QTimer::singleShot(0, this, &SummaryListWidget::layoutCards);
}

QList<SummaryCard*> SummaryListWidget::visibleCards() const {
    QList<SummaryCard*> out;
    for (const SummaryModel& summary : m_list) {
        if (SummaryCard* card = m_cards.value(summary.id))
            out << card;
    }
    return out;
}

void SummaryListWidget::layoutCards() {
    const int width = m_scroll->viewport()->width() > 0 ? m_scroll->viewport()->width() : this->width();
    const int pitch = SummaryCard::kHeight + rowGap;
    const int rows = int(m_list.size());
    m_canvas->setFixedSize(qMax(1, width), rowGap + rows * pitch + bottomRoom);
    const int top = m_scroll->verticalScrollBar()->value();
    const int bottom = top + m_scroll->viewport()->height();
    const int first = qMax(0, top / pitch - 1);
    const int last = qMin(rows - 1, bottom / pitch + 1);
    const std::optional<QString> selected = m_registry.read(selectedSummaryIdProvider)->state();
    const SummaryCard::Colors colors = cardColors();
    QSet<QString> wanted;
    for (int index = first; index <= last; ++index) {
        const SummaryModel& summary = m_list.at(index);
        wanted.insert(summary.id);
        SummaryCard* card = m_cards.value(summary.id);
        if (!card) {
            card = new SummaryCard(summary, index + 1, false, colors, m_canvas);
            const QString id = summary.id;
            connect(card, &SummaryCard::tapped, this, [this, id] { toggleSelection(id); });
            connect(card, &SummaryCard::doubleTapped, this, [this, id] { openSummary(id); });
            m_cards.insert(id, card);
            card->show();
        }
        card->setSummary(summary, index + 1);
        card->setSelected(selected == summary.id);
        card->setGeometry(sideMargin, rowGap + index * pitch, qMax(1, width - 2 * sideMargin), SummaryCard::kHeight);
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        const bool listed = std::any_of(m_list.cbegin(), m_list.cend(),
                                        [&](const SummaryModel& s) { return s.id == it.key(); });
        // The focused card stays, so the keyboard never loses its place.
        if (wanted.contains(it.key()) || (listed && it.value()->hasFocus())) {
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->deleteLater();
        it = m_cards.erase(it);
    }
}

void SummaryListWidget::toggleSelection(const QString& id) {
    SelectedSummaryIdHolder* selected = m_registry.read(selectedSummaryIdProvider);
    selected->set(selected->state() == id ? std::nullopt : std::optional<QString>(id));
}

void SummaryListWidget::navigate(const QString& location) {
    if (m_navigate)
        m_navigate(location);
}

void SummaryListWidget::openSummary(const QString& id) {
    if (const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state())
        navigate(RoutePaths::workspace(*ws) + QStringLiteral("/summary/") +
                 QString::fromLatin1(QUrl::toPercentEncoding(id)));
}

void SummaryListWidget::addSummary() {
    if (const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state())
        navigate(RoutePaths::workspace(*ws) + QStringLiteral("/summary/add"));
}

void SummaryListWidget::deleteSelected() {
    const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state();
    SelectedSummaryIdHolder* selected = m_registry.read(selectedSummaryIdProvider);
    if (!ws || !selected->state())
        return;
    spawn(m_summaries->deleteSummary(*ws, *selected->state()), QStringLiteral("SummaryListWidget.delete"));
    selected->set(std::nullopt);
}
