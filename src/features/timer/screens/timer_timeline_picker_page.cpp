#include "features/timer/screens/timer_timeline_picker_page.h"

#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/router/ui/navigator_steps.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/card_grid_rules.h"
#include "core/utils/exception_text.h"
#include "core/utils/spawn.h"
#include "features/timelines/providers/timeline_provider.h"
#include "features/timelines/screens/timeline_add_edit_page.h"
#include "features/timelines/widgets/timeline_card.h"
#include "features/timer/providers/timer_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/plain_text_label.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

TimerTimelinePickerPage::TimerTimelinePickerPage(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _message(new QLabel(this))
    , _scroll(new QScrollArea(this))
    , _grid(new QWidget)
    , _set(new QPushButton(t().setLabel(), this))
    , _add(makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-plus.svg"),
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
    header->addWidget(_set);
    auto* headerHost = new QWidget(this);
    headerHost->setFixedHeight(56);
    headerHost->setLayout(header);
    column->addWidget(headerHost);
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    column->addWidget(_message, 1);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidget(_grid);
    column->addWidget(_scroll, 1);
    connect(back, &QPushButton::clicked, this, &TimerTimelinePickerPage::close);
    connect(_set, &QPushButton::clicked, this, &TimerTimelinePickerPage::set);
    connect(_add, &QPushButton::clicked, this, &TimerTimelinePickerPage::addTimeline);
    _pushPage = [this](QWidget* page) { NavigatorSteps::pushPage(this, page); };
    connect(registry.read(timelineProvider), &HolderBase::changed, this, &TimerTimelinePickerPage::refresh);
    refresh();
}

void TimerTimelinePickerPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_shown)
        return;
    _shown = true;
    QTimer::singleShot(0, this, [this] {
        // Bound, so that the bar names this page again when a timeline editor opened from it closes.
        PageTitle::bind(_registry, this, [] { return QStringLiteral("Select Timelines"); })->refresh();
        if (const auto ws = _registry.read(selectedWorkspaceIdProvider)->state())
            spawn(_registry.read(timelineProvider)->loadTimelines(*ws),
                  QStringLiteral("TimerTimelinePickerPage"));
    });
}

void TimerTimelinePickerPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The floating add button sits at the bottom centre, over the grid.
    _add->move((width() - _add->width()) / 2, height() - _add->height() - 16);
    _add->raise();
    refresh();
}

void TimerTimelinePickerPage::toggle(const QString& timelineId) {
    if (_selection.contains(timelineId))
        _selection.removeAll(timelineId);
    else
        _selection << timelineId;
    for (TimelineCard* card : std::as_const(_cards))
        card->setSelected(_selection.contains(card->timeline().id));
}

void TimerTimelinePickerPage::set() {
    const auto ws = _registry.read(selectedWorkspaceIdProvider)->state();
    if (ws) {
        const QList<TimelineModel> shown = _registry.read(timelineProvider)->timelinesFor(*ws);
        TimerNotifier* timer = _registry.read(timerProvider);
        for (const QString& id : std::as_const(_selection)) {
            const auto it = std::find_if(shown.cbegin(), shown.cend(),
                                         [&](const TimelineModel& t) { return t.id == id; });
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
    const auto ws = _registry.read(selectedWorkspaceIdProvider)->state();
    qDeleteAll(_cards);
    _cards.clear();
    if (!ws) {
        _message->setText(t().noWorkspaceSelected());
        _message->show();
        _scroll->hide();
        _set->hide();
        _add->hide();
        return;
    }
    _set->show();
    _add->show();
    const QList<TimelineModel> list = _registry.read(timelineProvider)->timelinesFor(*ws);
    if (list.isEmpty()) {
        _message->setText(t().noTimelinesToday());
        _message->show();
        _scroll->hide();
        return;
    }
    _message->hide();
    _scroll->show();
    QStringList ids;
    for (const TimelineModel& timeline : list)
        ids << timeline.id;
    if (ids != _totalsFor) {
        // The totals are read once for the whole list, not per tile or repaint.
        _totalsFor = ids;
        spawn(fetchTotals(ids), QStringLiteral("TimerTimelinePickerPage.totals"));
    }
    _columns = cardGridColumns(width(), 600, 900);
    // The cells share the page's width (the viewport is not laid out yet when the page is
    // resized), with room for a scroll bar.
    const int cell = qMax(80, (width() - _scroll->verticalScrollBar()->sizeHint().width()) / _columns);
    const int cellHeight = cardCellHeight(cell);
    const ThemePalette palette = currentViewPalette(_registry);
    const ColorScheme& scheme = _registry.read(themeDataProvider)->state().colorScheme;
    const TimelineCard::Colors colors{
        palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer),
        palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer),
        palette.color(QStringLiteral("color-text-primary"), Qt::white)};
    for (int i = 0; i < list.size(); ++i) {
        auto* card = new TimelineCard(list.at(i), _selection.contains(list.at(i).id), colors, _grid);
        const QString id = list.at(i).id;
        connect(card, &TimelineCard::tapped, this, [this, id] { toggle(id); });
        if (_totals.contains(id))
            card->setTotalSeconds(_totals.value(id));
        const int col = layoutDirection() == Qt::RightToLeft ? _columns - 1 - (i % _columns) : i % _columns;
        card->setGeometry(col * cell, (i / _columns) * cellHeight, cell, cell);
        card->show();
        _cards << card;
    }
    _grid->setFixedSize(cell * _columns, int((list.size() + _columns - 1) / _columns) * cellHeight + 80);
}

QCoro::Task<> TimerTimelinePickerPage::fetchTotals(QStringList ids) {
    QPointer<TimerTimelinePickerPage> self(this);
    const int generation = ++_totalsGeneration;
    QHash<QString, qint64> totals;
    try {
        totals = co_await _registry.read(timelineProvider)->getTotalsForTimelines(ids);
    } catch (...) {
        // An unreadable total shows as 00:00:00.
        SpawnErrors::report(QStringLiteral("TimerTimelinePickerPage.fetchTotals"), currentExceptionText());
        co_return;
    }
    if (!self || generation != _totalsGeneration)
        co_return;
    _totals = totals;
    for (TimelineCard* card : std::as_const(_cards)) {
        if (_totals.contains(card->timeline().id))
            card->setTotalSeconds(_totals.value(card->timeline().id));
    }
}

void TimerTimelinePickerPage::addTimeline() {
    const auto ws = _registry.read(selectedWorkspaceIdProvider)->state();
    if (!ws || !_pushPage)
        return;
    auto* editor = new TimelineAddEditPage(_registry, *ws, std::nullopt);
    // When the editor goes, the new timeline is offered in the grid.
    const QString workspace = *ws;
    connect(editor, &QObject::destroyed, this, [this, workspace] {
        spawn(_registry.read(timelineProvider)->loadTimelines(workspace),
              QStringLiteral("TimerTimelinePickerPage"));
    });
    _pushPage(editor);
}
