/*
 * Offers the selected workspace's timelines as cards and attaches the chosen ones to the timer.
 * The constructor and each change of the timeline provider run refresh(), which copies the
 * provider's list into _list; the grid's callbacks then read that list by index. The choice is
 * kept as ids in _selection, apart from the cards, because cards exist only for tiles in view.
 * Totals come separately from TimelineTotals and are written onto the cards that exist. Finally
 * set() turns the ids into addActiveTimeline() calls and closes the page.
 */
#include "features/timer/screens/timer_timeline_picker_page.h"

#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/router/ui/navigator_steps.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/spawn.h"
#include "features/timelines/providers/timeline_provider.h"
#include "features/timelines/providers/timeline_totals.h"
#include "features/timelines/screens/timeline_add_edit_page.h"
#include "features/timelines/widgets/timeline_card.h"
#include "features/timer/providers/timer_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/lazy_card_grid.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/plain_text_label.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

TimerTimelinePickerPage::TimerTimelinePickerPage(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _message(new QLabel(this))
    , _totals(new TimelineTotals(registry.read(timelineProvider), this))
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
    LazyCardGrid::Shape shape;
    shape.squareCards = true;
    shape.twoColumnsFrom = 600;
    // Room below the last row for the floating add button.
    shape.bottomRoom = 80;
    // The first callback builds a card for an index, the second brings an existing card up to date
    // with title, selection and total. Both take everything from _list, _selection and _totals, so
    // a card holds no state that would be lost with it.
    _grid = new LazyCardGrid(
        shape,
        [this](int index, QWidget* canvas) {
            // The tap handler captures the id rather than the index, since an index could name
            // another timeline once refresh() has replaced _list.
            const QString id = _list.at(index).id;
            auto* card = new TimelineCard(_list.at(index), _selection.contains(id), cardColors(), canvas);
            connect(card, &TimelineCard::tapped, this, [this, id] { toggle(id); });
            return card;
        },
        [this](QWidget* shown, int index) {
            // The cast holds because the callback above creates nothing but TimelineCard objects;
            // a second kind of tile would need a check here.
            auto* card = static_cast<TimelineCard*>(shown);
            const TimelineModel& timeline = _list.at(index);
            card->setTimeline(timeline);
            card->setSelected(_selection.contains(timeline.id));
            card->setTotalSeconds(_totals->of(timeline.id));
        },
        this);
    column->addWidget(_grid, 1);
    connect(back, &QPushButton::clicked, this, &TimerTimelinePickerPage::close);
    connect(_set, &QPushButton::clicked, this, &TimerTimelinePickerPage::set);
    connect(_add, &QPushButton::clicked, this, &TimerTimelinePickerPage::addTimeline);
    // This default is in place before a caller can use setPagePusher(), which replaces it.
    _pushPage = [this](QWidget* page) { NavigatorSteps::pushPage(this, page); };
    connect(registry.read(timelineProvider), &HolderBase::changed, this, &TimerTimelinePickerPage::refresh);
    // Cards are matched by their timeline's id, not by position, so a total lands on the right
    // card even if the list has changed since it was requested.
    connect(_totals, &TimelineTotals::changed, this, [this] {
        for (TimelineCard* card : cards())
            card->setTotalSeconds(_totals->of(card->timeline().id));
    });
    // The tiles' titles and their totals, however they were written (another screen, a pull).
    StoreChanges::follow(registry.read(databaseProvider),
                         tableBit(TableId::Timelines) | TimelineTotals::kMadeOf, this, [this] {
                             // The workspace is read when the change arrives instead of being
                             // captured, so a later switch of workspace is followed. With none
                             // selected there is nothing to reload.
                             if (const auto ws = _registry.read(selectedWorkspaceIdProvider)->state())
                                 spawn(_totals->reload(*ws),
                                       QStringLiteral("TimerTimelinePickerPage.storeChanged"));
                         });
    // Fills the page from what the provider already holds; the fresh load waits for the first
    // showEvent(). It has to come after the grid is built, because refresh() uses _grid
    // unconditionally.
    refresh();
}

void TimerTimelinePickerPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show binds the title and loads. Later shows need no load of their own, as
    // changes in the provider reach refresh() through its signal.
    if (_shown)
        return;
    _shown = true;
    // Runs once control is back in the event loop, after the show has been handled. Passing this
    // page as context drops the call if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Bound, so that the bar names this page again when a timeline editor opened from it closes.
        PageTitle::bind(_registry, this, [] { return QStringLiteral("Select Timelines"); })->refresh();
        if (const auto ws = _registry.read(selectedWorkspaceIdProvider)->state())
            spawn(_registry.read(timelineProvider)->loadTimelines(*ws),
                  QStringLiteral("TimerTimelinePickerPage"));
    });
}

// The button is in no layout, so each resize must place it by hand. On a page 400 wide and 600
// high, a button of 48 by 48 goes to x = (400 - 48) / 2 = 176 and y = 600 - 48 - 16 = 536.
void TimerTimelinePickerPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The floating add button sits at the bottom centre, over the grid.
    _add->move((width() - _add->width()) / 2, height() - _add->height() - 16);
    _add->raise();
}

// A timeline that is deselected and tapped again moves to the end: tapping A, B, A, A leaves B, A,
// and set() attaches them in that order.
void TimerTimelinePickerPage::toggle(const QString& timelineId) {
    if (_selection.contains(timelineId))
        _selection.removeAll(timelineId);
    else
        _selection << timelineId;
    for (TimelineCard* card : cards())
        card->setSelected(_selection.contains(card->timeline().id));
}

// Looks the ids up in the provider's current list, so titles are those of this moment. With no
// workspace or an empty selection nothing is attached, but the page closes all the same.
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

// The check for the current page matters when an editor lies on top: popping then would remove the
// editor, not this page.
void TimerTimelinePickerPage::close() {
    Q_EMIT closed();
    if (RootNavigator* navigator = RootNavigator::of(this); navigator && navigator->currentPage() == this)
        navigator->pop();
}

QList<TimelineCard*> TimerTimelinePickerPage::cards() const {
    return _grid->cardsAs<TimelineCard>();
}

int TimerTimelinePickerPage::columnCount() const {
    return _grid->columnCount();
}

const QHash<QString, qint64>& TimerTimelinePickerPage::totals() const {
    return _totals->all();
}

TimelineCard::Colors TimerTimelinePickerPage::cardColors() const {
    const ThemePalette palette = currentViewPalette(_registry);
    const ColorScheme& scheme = _registry.read(themeDataProvider)->state().colorScheme;
    return {palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer),
            palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer),
            palette.color(QStringLiteral("color-text-primary"), Qt::white)};
}

// Settles on one of three views: no workspace (message only), no timelines (message plus buttons,
// so that a first one can be added) or the grid. The early return without a workspace leaves _list
// and the tiles untouched but hidden until a later call replaces them.
void TimerTimelinePickerPage::refresh() {
    const auto ws = _registry.read(selectedWorkspaceIdProvider)->state();
    if (!ws) {
        _message->setText(t().noWorkspaceSelected());
        _message->show();
        _grid->hide();
        _set->hide();
        _add->hide();
        return;
    }
    _set->show();
    _add->show();
    // _list has to be replaced before setIds(), because the grid's callbacks index into it; the
    // other way round they would read the old timelines or run past the end.
    _list = _registry.read(timelineProvider)->timelinesFor(*ws);
    const QStringList ids = LazyCardGrid::idsOf(_list);
    // The grid matches the list to its tiles by id: a tile that stays keeps its place and focus.
    _grid->setIds(ids);
    _totals->show(ids);
    if (_list.isEmpty()) {
        _message->setText(t().noTimelinesToday());
        _message->show();
        _grid->hide();
        return;
    }
    _message->hide();
    _grid->show();
    // Existing cards keep the colours they were built with, so they are given the current ones
    // here; new cards fetch theirs on creation.
    const TimelineCard::Colors colors = cardColors();
    for (TimelineCard* card : cards())
        card->setColors(colors);
}

void TimerTimelinePickerPage::addTimeline() {
    const auto ws = _registry.read(selectedWorkspaceIdProvider)->state();
    if (!ws || !_pushPage)
        return;
    auto* editor = new TimelineAddEditPage(_registry, *ws, std::nullopt);
    // When the editor goes, the new timeline is offered in the grid.
    const QString workspace = *ws;
    // Tied to the editor's destruction, so the reload happens whether a timeline was saved or not.
    // The workspace is a copy: the one the editor was opened for is reloaded even if another has
    // been selected meanwhile.
    connect(editor, &QObject::destroyed, this, [this, workspace] {
        spawn(_registry.read(timelineProvider)->loadTimelines(workspace),
              QStringLiteral("TimerTimelinePickerPage"));
    });
    _pushPage(editor);
}
