#include "features/timer/screens/timer_timeline_picker_page.h"

#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/card_grid_rules.h"
#include "core/utils/exception_text.h"
#include "core/utils/spawn.h"
#include "features/timelines/providers/timeline_provider.h"
#include "features/timelines/screens/timeline_add_edit_page.h"
#include "features/timelines/widgets/timeline_card.h"
#include "features/timer/providers/timer_provider.h"
#include "features/timings/widgets/timing/timing_header_controls.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/plain_text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

TimerTimelinePickerPage::TimerTimelinePickerPage(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_message(new QLabel(this))
    , m_scroll(new QScrollArea(this))
    , m_grid(new QWidget)
    , m_set(new QPushButton(t().setLabel(), this))
    , m_add(makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-plus.svg"),
                           QStringLiteral("timer_timeline_set"), t().newTimeline(), 48, this)) {
    setObjectName(QStringLiteral("TimerTimelinePickerPage"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 12, 0);
    auto* back = new QPushButton(QStringLiteral("←"), this);
    back->setAccessibleName(t().tooltipBack());
    back->setFlat(true);
    back->setFixedSize(40, 40);
    auto* title = new PlainTextLabel(QStringLiteral("Select Timelines"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(back);
    header->addWidget(title, 1);
    header->addWidget(m_set);
    auto* headerHost = new QWidget(this);
    headerHost->setFixedHeight(56);
    headerHost->setLayout(header);
    column->addWidget(headerHost);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    column->addWidget(m_message, 1);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(m_grid);
    column->addWidget(m_scroll, 1);
    connect(back, &QPushButton::clicked, this, &TimerTimelinePickerPage::close);
    connect(m_set, &QPushButton::clicked, this, &TimerTimelinePickerPage::set);
    connect(m_add, &QPushButton::clicked, this, &TimerTimelinePickerPage::addTimeline);
    m_pushPage = [this](QWidget* page) {
        RootNavigator* navigator = RootNavigator::of(this);
        if (!navigator)
            navigator = navigatorKey().currentNavigator();
        if (navigator)
            navigator->pushPage(page);
        else
            delete page;
    };
    connect(registry.read(timelineProvider), &HolderBase::changed, this, &TimerTimelinePickerPage::refresh);
    refresh();
}

void TimerTimelinePickerPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    QTimer::singleShot(0, this, [this] {
        // Bound, so that the bar names this page again when a timeline editor opened from it closes.
        PageTitle::bind(m_registry, this, [] { return QStringLiteral("Select Timelines"); })->refresh();
        if (const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state())
            spawn(m_registry.read(timelineProvider)->loadTimelines(*ws), QStringLiteral("TimerTimelinePickerPage"));
    });
}

void TimerTimelinePickerPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The floating add button sits at the bottom centre, over the grid.
    m_add->move((width() - m_add->width()) / 2, height() - m_add->height() - 16);
    m_add->raise();
    refresh();
}

void TimerTimelinePickerPage::toggle(const QString& timelineId) {
    if (m_selection.contains(timelineId))
        m_selection.removeAll(timelineId);
    else
        m_selection << timelineId;
    for (TimelineCard* card : std::as_const(m_cards))
        card->setSelected(m_selection.contains(card->timeline().id));
}

void TimerTimelinePickerPage::set() {
    const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state();
    if (ws) {
        const QList<TimelineModel> shown = m_registry.read(timelineProvider)->timelinesFor(*ws);
        TimerNotifier* timer = m_registry.read(timerProvider);
        for (const QString& id : std::as_const(m_selection)) {
            const auto it = std::find_if(shown.cbegin(), shown.cend(), [&](const TimelineModel& t) { return t.id == id; });
            // A timeline deleted meanwhile is skipped rather than stopping the others.
            if (it != shown.cend())
                timer->addActiveTimeline(*ws, it->id, it->title);
        }
    }
    close();
}

void TimerTimelinePickerPage::close() {
    Q_EMIT closed();
    if (RootNavigator* navigator = RootNavigator::of(this); navigator && navigator->currentPage() == this)
        navigator->pop();
}

void TimerTimelinePickerPage::refresh() {
    const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state();
    qDeleteAll(m_cards);
    m_cards.clear();
    if (!ws) {
        m_message->setText(t().noWorkspaceSelected());
        m_message->show();
        m_scroll->hide();
        m_set->hide();
        m_add->hide();
        return;
    }
    m_set->show();
    m_add->show();
    const QList<TimelineModel> list = m_registry.read(timelineProvider)->timelinesFor(*ws);
    if (list.isEmpty()) {
        m_message->setText(t().noTimelinesToday());
        m_message->show();
        m_scroll->hide();
        return;
    }
    m_message->hide();
    m_scroll->show();
    QStringList ids;
    for (const TimelineModel& timeline : list)
        ids << timeline.id;
    if (ids != m_totalsFor) {
        // The totals are read once for the whole list, not per tile or repaint.
        m_totalsFor = ids;
        spawn(fetchTotals(ids), QStringLiteral("TimerTimelinePickerPage.totals"));
    }
    m_columns = cardGridColumns(width(), 600, 900);
    // The cells share the page's width (the viewport is not laid out yet when the page is
    // resized), with room for a scroll bar.
    const int cell = qMax(80, (width() - m_scroll->verticalScrollBar()->sizeHint().width()) / m_columns);
    const int cellHeight = cardCellHeight(cell);
    const ThemePalette palette = currentViewPalette(m_registry);
    const ColorScheme& scheme = m_registry.read(themeDataProvider)->state().colorScheme;
    const TimelineCard::Colors colors{palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer),
                                      palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer),
                                      palette.color(QStringLiteral("color-text-primary"), Qt::white)};
    for (int i = 0; i < list.size(); ++i) {
        auto* card = new TimelineCard(list.at(i), m_selection.contains(list.at(i).id), colors, m_grid);
        const QString id = list.at(i).id;
        connect(card, &TimelineCard::tapped, this, [this, id] { toggle(id); });
        if (m_totals.contains(id))
            card->setTotalSeconds(m_totals.value(id));
        const int col = layoutDirection() == Qt::RightToLeft ? m_columns - 1 - (i % m_columns) : i % m_columns;
        card->setGeometry(col * cell, (i / m_columns) * cellHeight, cell, cell);
        card->show();
        m_cards << card;
    }
    m_grid->setFixedSize(cell * m_columns, int((list.size() + m_columns - 1) / m_columns) * cellHeight + 80);
}

QCoro::Task<> TimerTimelinePickerPage::fetchTotals(QStringList ids) {
    QPointer<TimerTimelinePickerPage> self(this);
    const int generation = ++m_totalsGeneration;
    QHash<QString, qint64> totals;
    try {
        totals = co_await m_registry.read(timelineProvider)->getTotalsForTimelines(ids);
    } catch (...) {
        // An unreadable total shows as 00:00:00.
        SpawnErrors::report(QStringLiteral("TimerTimelinePickerPage.fetchTotals"), currentExceptionText());
        co_return;
    }
    if (!self || generation != m_totalsGeneration)
        co_return;
    m_totals = totals;
    for (TimelineCard* card : std::as_const(m_cards)) {
        if (m_totals.contains(card->timeline().id))
            card->setTotalSeconds(m_totals.value(card->timeline().id));
    }
}

void TimerTimelinePickerPage::addTimeline() {
    const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state();
    if (!ws || !m_pushPage)
        return;
    auto* editor = new TimelineAddEditPage(m_registry, *ws, std::nullopt);
    // When the editor goes, the new timeline is offered in the grid.
    const QString workspace = *ws;
    connect(editor, &QObject::destroyed, this, [this, workspace] {
        spawn(m_registry.read(timelineProvider)->loadTimelines(workspace), QStringLiteral("TimerTimelinePickerPage"));
    });
    m_pushPage(editor);
}
