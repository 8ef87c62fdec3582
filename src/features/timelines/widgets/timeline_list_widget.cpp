#include "features/timelines/widgets/timeline_list_widget.h"

#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_table.h"
#include "core/router/ui/root_navigator.h"
#include "core/sync/sync_service.h"
#include "core/utils/card_grid_rules.h"
#include "core/utils/spawn.h"
#include "features/timelines/providers/timeline_provider.h"
#include "features/timings/widgets/timing/timing_header_controls.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/entry_animation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

namespace {
constexpr int actionRowHeight = 72;
}

TimelineListWidget::TimelineListWidget(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_timelines(registry.read(timelineProvider))
    , m_entries(new EntryAnimator(this))
    , m_message(new QLabel(this))
    , m_scroll(new QScrollArea(this))
    , m_canvas(new QWidget)
    , m_actions(new QWidget(this)) {
    setObjectName(QStringLiteral("TimelineListWidget"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_canvas);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    m_canvas->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 4, 0, 12);
    m_delete = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-trashcan-circle.svg"),
                              QStringLiteral("timing_delete"), QString(), 48, m_actions);
    m_add = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-plus.svg"),
                           QStringLiteral("timing_add"), QString(), 48, m_actions);
    row->addWidget(m_delete);
    row->addWidget(m_add);
    grid->addWidget(m_scroll, 0, 0);
    grid->addWidget(m_message, 0, 0);
    grid->addWidget(m_actions, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    connect(m_delete, &QPushButton::clicked, this, &TimelineListWidget::deleteSelected);
    connect(m_add, &QPushButton::clicked, this, &TimelineListWidget::addTimeline);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &TimelineListWidget::layoutCards);

    m_navigate = [this](const QString& location) {
        RootNavigator* navigator = RootNavigator::of(this);
        if (!navigator)
            navigator = navigatorKey().currentNavigator();
        if (navigator)
            navigator->push(location);
    };

    const auto watch = [this](HolderBase* holder) {
        connect(holder, &HolderBase::changed, this, &TimelineListWidget::refresh);
    };
    watch(registry.read(selectedWorkspaceIdProvider));
    watch(m_timelines);
    watch(registry.read(selectedTimelineIdProvider));
    watch(registry.read(currentPaletteIdProvider));
    watch(registry.read(allPalettesProvider));
    connect(registry.read(syncVersionProvider), &HolderBase::changed, this, [this] {
        if (const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state())
            spawn(m_timelines->loadTimelines(*ws), QStringLiteral("TimelineListWidget.sync"));
    });
    bindRetranslate(this, [this] { retranslate(); });
}

TimelineListWidget::~TimelineListWidget() = default;

void TimelineListWidget::retranslate() {
    m_delete->setAccessibleName(t().delete_());
    m_delete->setToolTip(t().delete_());
    m_add->setAccessibleName(t().create());
    m_add->setToolTip(t().create());
    refresh();
}

TimelineCard::Colors TimelineListWidget::cardColors() const {
    const ThemePalette palette = currentViewPalette(m_registry);
    const ColorScheme& scheme = m_registry.read(themeDataProvider)->state().colorScheme;
    return {palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer),
            palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer),
            palette.color(QStringLiteral("color-text-primary"), Qt::white)};
}

void TimelineListWidget::refresh() {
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
            spawn(m_timelines->loadTimelines(ws), QStringLiteral("TimelineListWidget.load"));
        });
    }
    const QList<TimelineModel> list = m_timelines->timelinesFor(*workspace);
    if (list != m_list || m_totalsGeneration == 0) {
        m_list = list;
        // Totals are read once per new list, for every tile at once, not at every repaint.
        QStringList ids;
        for (const TimelineModel& timeline : list)
            ids << timeline.id;
        ++m_totalsGeneration;
        if (!ids.isEmpty())
            spawn(fetchTotals(*workspace, ids), QStringLiteral("TimelineListWidget.totals"));
    }
    m_actions->show();
    m_delete->setVisible(m_registry.read(selectedTimelineIdProvider)->state().has_value());
    if (m_list.isEmpty()) {
        m_message->setText(t().noTimelinesDay());
        m_message->show();
        m_scroll->hide();
    } else {
        m_message->hide();
        m_scroll->show();
    }
    const TimelineCard::Colors colors = cardColors();
    QPalette text = m_message->palette();
    text.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    m_message->setPalette(text);
    for (TimelineCard* card : std::as_const(m_cards))
        card->setColors(colors);
    layoutCards();
}

QCoro::Task<> TimelineListWidget::fetchTotals(QString workspaceId, QStringList ids) {
    QPointer<TimelineListWidget> self(this);
    const int generation = m_totalsGeneration;
    ++m_totalsRequests;
    QHash<QString, qint64> totals;
    try {
        totals = co_await m_timelines->getTotalsForTimelines(ids);
    } catch (...) {
        // An unreadable total shows as 00:00:00; the failure is the store's to report.
        co_return;
    }
    if (!self || generation != m_totalsGeneration || m_lastWorkspaceId != workspaceId)
        co_return;
    m_totals = totals;
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        it.value()->setTotalSeconds(m_totals.contains(it.key()) ? std::optional<qint64>(m_totals.value(it.key()))
                                                                : std::nullopt);
}

void TimelineListWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCards();
}

bool TimelineListWidget::eventFilter(QObject* watched, QEvent* event) {
    // The cells follow the viewport: it gets its real size only once the tab is laid out, which
    // can be after this widget's own resize (a tab built or restyled while hidden).
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        layoutCards();
    return QWidget::eventFilter(watched, event);
}

QList<TimelineCard*> TimelineListWidget::visibleCards() const {
    QList<TimelineCard*> out;
    for (const TimelineModel& timeline : m_list) {
        if (TimelineCard* card = m_cards.value(timeline.id))
            out << card;
    }
    return out;
}

void TimelineListWidget::layoutCards() {
    const int width = m_scroll->viewport()->width();
    // The column count follows the width the tab has, the cells the room beside the scroll bar.
    m_columns = cardGridColumns(this->width());
    const int cellWidth = qMax(1, (width > 0 ? width : this->width()) / m_columns);
    const int cellHeight = cardCellHeight(cellWidth);
    const int rows = int((m_list.size() + m_columns - 1) / m_columns);
    // Room below the last row for the action bar.
    m_canvas->setFixedSize(qMax(1, width), rows * cellHeight + actionRowHeight);

    const int top = m_scroll->verticalScrollBar()->value();
    const int bottom = top + m_scroll->viewport()->height();
    const int firstRow = qMax(0, top / qMax(1, cellHeight) - 1);
    const int lastRow = qMin(rows - 1, bottom / qMax(1, cellHeight) + 1);
    const std::optional<QString> selected = m_registry.read(selectedTimelineIdProvider)->state();
    const TimelineCard::Colors colors = cardColors();
    QSet<QString> wanted;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = 0; col < m_columns; ++col) {
            const int index = row * m_columns + col;
            if (index >= m_list.size())
                break;
            const TimelineModel& timeline = m_list.at(index);
            wanted.insert(timeline.id);
            TimelineCard* card = m_cards.value(timeline.id);
            if (!card) {
                card = new TimelineCard(timeline, false, colors, m_canvas);
                const QString id = timeline.id;
                connect(card, &TimelineCard::tapped, this, [this, id] { toggleSelection(id); });
                connect(card, &TimelineCard::doubleTapped, this, [this, id] { openTimeline(id); });
                m_cards.insert(id, card);
                card->show();
                m_entries->enter(card, id, index);
            }
            card->setTimeline(timeline);
            card->setSelected(selected == timeline.id);
            card->setTotalSeconds(m_totals.contains(timeline.id) ? std::optional<qint64>(m_totals.value(timeline.id))
                                                                 : std::nullopt);
            // The tile is square at the top of its cell.
            const int x = layoutDirection() == Qt::RightToLeft ? width - (col + 1) * cellWidth : col * cellWidth;
            card->setGeometry(x, row * cellHeight, cellWidth, cellWidth);
        }
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        // The focused tile stays, so the keyboard never loses its place.
        if (wanted.contains(it.key()) || (it.value()->hasFocus() && std::any_of(m_list.cbegin(), m_list.cend(),
                                                                                [&](const TimelineModel& t) {
                                                                                    return t.id == it.key();
                                                                                }))) {
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->deleteLater();
        it = m_cards.erase(it);
    }
}

void TimelineListWidget::toggleSelection(const QString& id) {
    SelectedTimelineIdHolder* selected = m_registry.read(selectedTimelineIdProvider);
    selected->set(selected->state() == id ? std::nullopt : std::optional<QString>(id));
}

void TimelineListWidget::navigate(const QString& location) {
    if (m_navigate)
        m_navigate(location);
}

void TimelineListWidget::openTimeline(const QString& id) {
    if (const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state())
        navigate(RoutePaths::workspace(*ws) + QStringLiteral("/timeline/") +
                 QString::fromLatin1(QUrl::toPercentEncoding(id)));
}

void TimelineListWidget::addTimeline() {
    if (const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state())
        navigate(RoutePaths::workspace(*ws) + QStringLiteral("/timeline/add"));
}

void TimelineListWidget::deleteSelected() {
    const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state();
    SelectedTimelineIdHolder* selected = m_registry.read(selectedTimelineIdProvider);
    if (!ws || !selected->state())
        return;
    spawn(m_timelines->deleteTimeline(*ws, *selected->state()), QStringLiteral("TimelineListWidget.delete"));
    selected->set(std::nullopt);
}
