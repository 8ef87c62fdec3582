/*
 * Shows a workspace's events as a scrolling column of cards, filtered to upcoming or completed
 * ones, with floating buttons to add and to refresh. The notifier holds the events: loads, toggles
 * and deletes go to it, and its changed signal leads back to _buildContent, which picks the page
 * to show and works out which cards are out of date. layoutRows then makes cards only for the rows
 * near the view, and runs again on scroll and resize. Work that waits runs in coroutines that
 * check the screen still exists before touching it again.
 */
#include "features/events/screens/event_list_screen.h"

#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_location.h"
#include "core/router/ui/navigator_steps.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/clock.h"
#include "core/utils/color_utils.h"
#include "core/utils/css_rgba.h"
#include "core/utils/keyed_diff.h"
#include "core/utils/spawn.h"
#include "features/events/providers/event_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/emoji_plate.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/state_views.h"
#include "shared/widgets/tab_chain.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <optional>

namespace {
// The size of the empty list's emoji.
constexpr int kEmptyEventsGlyphPixels = 48;
} // namespace

// Not a coroutine itself: it hands on the task of confirmDeletion, so the answer reaches whoever
// awaits it. The constructor makes it the starting value of _confirmDelete, which _deleteEvent
// calls.
QCoro::Task<bool> EventListScreen::defaultConfirmDelete(QWidget* parent, const QString& title) {
    return confirmDeletion(parent, t().deleteEvent(), t().confirmDeleteEvent(title));
}

// Builds the widgets, then connects them, and starts the first load last: that coroutine runs at
// once up to its first wait and calls _buildContent, which needs the stacked pages in place.
EventListScreen::EventListScreen(Registry& registry, QString workspaceId, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _events(registry.read(eventsProvider))
    , _workspaceId(std::move(workspaceId))
    , _confirmDelete(&EventListScreen::defaultConfirmDelete)
    , _filterBar(new QWidget(this))
    , _upcoming(new QPushButton(_filterBar))
    , _completed(new QPushButton(_filterBar))
    , _spinner(new QWidget(this))
    , _emptyState(new QWidget(this))
    , _emptyText(new QLabel(_emptyState))
    , _message(new QLabel(this))
    , _scroll(new QScrollArea(this))
    , _listHost(new QWidget) {
    setObjectName(QStringLiteral("EventListScreen"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto* bar = new QHBoxLayout(_filterBar);
    bar->setContentsMargins(16, 10, 16, 10);
    bar->setSpacing(10);
    // One side is always the shown one. The group follows the chips' state, not their clicks, so
    // that a screen reader's toggle (which checks a chip without a click) switches the list too.
    auto* chipGroup = new QButtonGroup(_filterBar);
    chipGroup->setExclusive(true);
    for (QPushButton* chip : {_upcoming, _completed}) {
        chip->setCursor(Qt::PointingHandCursor);
        chip->setCheckable(true);
        chip->setMinimumHeight(36);
        chipGroup->addButton(chip);
        bar->addWidget(chip, 1);
    }
    connect(chipGroup, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* chip, bool checked) {
        // An exclusive switch reports two toggles, one chip off and one on; only the "on" is acted
        // upon. Comparing with _showCompleted ends the loop: showCompleted sets the flag before
        // styleChips checks the chips, so the toggle that causes finds nothing to change.
        if (checked && (chip == _completed) != _showCompleted)
            showCompleted(chip == _completed);
    });

    auto* contentHost = new QWidget(this);
    // Spinner, empty view, message and list are pages of one stack; _buildContent shows one of
    // them at a time.
    _content = new QStackedLayout(contentHost);
    auto* ring = new QProgressBar(_spinner);
    // An empty range makes the bar a busy indicator without a percentage.
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setFixedWidth(120);
    auto* spinnerColumn = new QVBoxLayout(_spinner);
    spinnerColumn->addWidget(ring, 0, Qt::AlignCenter);
    _content->addWidget(_spinner);
    auto* emptyColumn = new QVBoxLayout(_emptyState);
    emptyColumn->addStretch(1);
    auto* glyph = new QLabel(QStringLiteral("📆"), _emptyState);
    // retranslate finds the label by this name to restyle it, so the two must stay the same.
    glyph->setObjectName(QStringLiteral("emptyGlyph"));
    QFont glyphFont = glyph->font();
    glyphFont.setPixelSize(kEmptyEventsGlyphPixels);
    glyph->setFont(glyphFont);
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setContentsMargins(8, 8, 8, 8);
    // As wide as the emoji: the plate it may need lies under the emoji alone.
    emptyColumn->addWidget(glyph, 0, Qt::AlignHCenter);
    _emptyText->setAlignment(Qt::AlignCenter);
    _emptyText->setWordWrap(true);
    emptyColumn->addWidget(_emptyText);
    emptyColumn->addStretch(1);
    _content->addWidget(_emptyState);
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    _content->addWidget(_message);
    makeClearScroll(_scroll, _listHost);
    // The viewport's resizes tell when the cards' width or the visible stretch changed;
    // eventFilter answers them.
    _scroll->viewport()->installEventFilter(this);
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &EventListScreen::layoutRows);
    _content->addWidget(_scroll);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_filterBar);
    column->addWidget(contentHost, 1);
    // The column, the add button and the refresh button share the single grid cell, so the buttons
    // float over the content instead of taking room from it. Made later than the content, they
    // also stack above it.
    grid->addLayout(column, 0, 0);
    _add = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-plus.svg"),
                          QStringLiteral("event_add"), t().newEvent(), 48, this);
    // Lifted off the foot by a margin around the button: a margin inside it would squeeze the icon.
    auto* addFoot = new QVBoxLayout;
    addFoot->setContentsMargins(0, 0, 0, 16);
    addFoot->addWidget(_add);
    grid->addLayout(addFoot, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    connect(_add, &QPushButton::clicked, this, &EventListScreen::addEvent);
    _refresh = makeIconButton(registry, QStringLiteral("assets/icons/glyph/icon-refresh.svg"),
                              QStringLiteral("event_refresh"), t().tooltipRefresh(), 32, this);
    _refresh->setObjectName(QStringLiteral("eventRefresh"));
    grid->addWidget(_refresh, 0, 0, Qt::AlignBottom | Qt::AlignRight);
    // In a short tab the "+" floats over the middle of the list's place: the texts shown there
    // when the list is empty keep above it, and above the refresh button in a narrow one.
    keepClearOfFloating(_emptyState, {_add, _refresh});
    keepClearOfFloating(_message, {_add, _refresh});
    auto* reload = new QShortcut(QKeySequence::Refresh, this);
    // The key works while the focus is on this screen or inside it, not anywhere in the window.
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    const auto reloadList = [this] { spawn(_loadEvents(), QStringLiteral("EventListScreen.reload")); };
    connect(_refresh, &QPushButton::clicked, this, reloadList);
    connect(reload, &QShortcut::activated, this, reloadList);

    _navigate = [this](const QString& location) {
        if (RootNavigator* navigator = NavigatorSteps::nearest(this))
            navigator->push(location);
    };
    connect(_events, &HolderBase::changed, this, &EventListScreen::_buildContent);
    // Records another device changed (or the copies a sync kept beside them) show at once.
    StoreChanges::follow(registry.read(databaseProvider), tableBit(TableId::Events), this, [this] {
        // Goes straight to the notifier, not through _loadEvents: _loading stays as it is, so an
        // empty list does not flash the spinner each time the store changes.
        spawn(_events->loadEvents(_workspaceId), QStringLiteral("EventListScreen.sync"));
    });
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this, [this] {
        // Without this reset _buildContent would find the same events as before and keep the cards
        // in their old colours.
        _builtOnce = false;
        retranslate();
    });
    connect(registry.read(allPalettesProvider), &HolderBase::changed, this, [this] {
        _builtOnce = false;
        retranslate();
    });
    bindRetranslate(this, [this] {
        _builtOnce = false;
        retranslate();
    });
    spawn(_loadEvents(), QStringLiteral("EventListScreen._loadEvents"));
}

EventListScreen::~EventListScreen() = default;

// Reads the current palette afresh at each call. The values are matched by position, so their
// order has to follow that of EventCard::Colors.
EventCard::Colors EventListScreen::colors() const {
    const ThemePalette palette = currentViewPalette(_registry);
    return {palette.color(QStringLiteral("color-text-primary"), Qt::white),
            palette.color(QStringLiteral("color-primary-500"), QColor(0x7B, 0x1F, 0xA2)),
            palette.color(QStringLiteral("color-primary-600"), QColor(0x6A, 0x1B, 0x9A)),
            palette.color(QStringLiteral("color-error"), Qt::red),
            palette.color(QStringLiteral("color-success"), Qt::green)};
}

// The page's colour, used both to paint it and to pick text colours that read on it, so the two
// cannot drift apart.
QColor EventListScreen::background() const {
    return currentViewPalette(_registry).color(QStringLiteral("color-primary-700"), QColor(0x4A, 0x14, 0x8C));
}

QColor EventListScreen::borderColor() const {
    QColor grey(Qt::gray);
    grey.setAlphaF(0.3);
    return currentViewPalette(_registry).color(QStringLiteral("color-border"), grey);
}

// Renews texts and colours alike, for a new language as well as a new palette. The callers clear
// _builtOnce first, which makes the _buildContent at the end replace the cards too.
void EventListScreen::retranslate() {
    _upcoming->setText(t().upcoming());
    _completed->setText(t().completed());
    _add->setAccessibleName(t().newEvent());
    _add->setToolTip(t().newEvent());
    // The list is a Tab stop of its own (the cards follow it): named for a screen reader.
    _scroll->setAccessibleName(t().events());
    _emptyText->setText(t().noEvents());
    const EventCard::Colors c = colors();
    // The emoji keeps its own colours, on a plate where they do not stand out from the page.
    if (auto* glyph = _emptyState->findChild<QLabel*>(QStringLiteral("emptyGlyph")))
        glyph->setStyleSheet(
            emojiPlateRule(glyph->text(), kEmptyEventsGlyphPixels, background(), QStringLiteral("QLabel")));
    setLabelColor(_emptyText, readableOn(background(), c.text));
    setLabelColor(_message, readableOn(background(), withOpacity(c.text, 0.7)));
    styleChips();
    _buildContent();
    update();
}

// Brings the chips in line with _showCompleted, both their checked state and their look.
void EventListScreen::styleChips() {
    const EventCard::Colors c = colors();
    // Softer than the chosen chip, as far as it still reads on the page.
    const QColor dim = readableOn(background(), withOpacity(c.text, 0.6), smallTextRatio);
    const QString active =
        QStringLiteral("QPushButton { background: %1; color: %2; font-weight: 600; border: none;"
                       " border-radius: 18px; padding: 6px 12px; }"
                       "QPushButton:focus { border: 2px dashed %2; }")
            .arg(c.accent.name(), textOnTint(c.accent).name());
    // The border may be translucent (its fallback grey has an alpha of 0.3), and name() would drop
    // the alpha, hence cssRgba here.
    const QString idle = QStringLiteral("QPushButton { background: transparent; color: %1; font-weight: 400;"
                                        " border: 1px solid %2; border-radius: 18px; padding: 6px 12px; }"
                                        "QPushButton:focus { border: 2px dashed %3; }")
                             .arg(cssRgba(dim), cssRgba(borderColor()), c.text.name());
    // The group refuses to uncheck its checked chip. Going from upcoming to completed by code,
    // this line therefore does nothing, and checking the other chip in the next one clears this
    // one.
    _upcoming->setChecked(!_showCompleted);
    _completed->setChecked(_showCompleted);
    _upcoming->setStyleSheet(_showCompleted ? idle : active);
    _completed->setStyleSheet(_showCompleted ? active : idle);
}

// The filter bar is a direct child, so its geometry is already in this widget's coordinates and
// the dividing line falls on its bottom edge.
void EventListScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), background());
    const QRect bar = _filterBar->geometry();
    p.setPen(QPen(borderColor(), 1));
    p.drawLine(bar.bottomLeft(), bar.bottomRight());
}

// Raises _loading around the notifier's load and rebuilds on both sides of it: first so the
// spinner can appear, then so an empty result gives way to the empty view.
QCoro::Task<> EventListScreen::_loadEvents() {
    QPointer<EventListScreen> self(this);
    EventsNotifier* events = _events;
    _loading = true;
    _buildContent();
    // Kept in the coroutine's own frame, as is the notifier pointer, so that the load does not
    // lean on members of a screen closed meanwhile.
    const QString workspaceId = _workspaceId;
    co_await events->loadEvents(workspaceId);
    if (!self)
        co_return;
    _loading = false;
    _buildContent();
}

void EventListScreen::showCompleted(bool completed) {
    // Set before styleChips, which reads it and whose toggles are compared with it.
    _showCompleted = completed;
    styleChips();
    _buildContent();
}

// Chooses the page from what the notifier holds and, for the list, replaces only the cards that
// are out of date. It is cheap to call when nothing changed, so every signal can lead here.
void EventListScreen::_buildContent() {
    const QList<EventModel> all = _events->eventsFor(_workspaceId);
    // The spinner is for a load with nothing to show yet; reloading a filled list leaves the cards
    // in view.
    if (_loading && all.isEmpty()) {
        _content->setCurrentWidget(_spinner);
        return;
    }
    if (all.isEmpty()) {
        _content->setCurrentWidget(_emptyState);
        return;
    }
    QList<EventModel> shown;
    for (const EventModel& event : all) {
        if (event.isCompleted == _showCompleted)
            shown << event;
    }
    // There are events, but none on this side of the filter. The cards and _shownList are left
    // alone, so switching back to an unchanged side finds its cards still there.
    if (shown.isEmpty()) {
        _message->setText(_showCompleted ? t().noCompletedEvents() : t().noEvents());
        _content->setCurrentWidget(_message);
        return;
    }
    _content->setCurrentWidget(_scroll);
    if (_builtOnce && shown == _shownList && _shownCompleted == _showCompleted)
        return;
    // Cards show their event as it was when they were made: the cards of events that changed or
    // went are made again, the others stay with their height, their place and the focus. A new
    // palette, language or filter makes them all again.
    QSet<QString> stale;
    if (_builtOnce && _shownCompleted == _showCompleted) {
        // Events that are new to the list have no card to replace; layoutRows makes theirs when
        // they come near the view.
        stale = KeyedDiff::stale(_shownList, shown);
    } else {
        for (auto it = _rows.cbegin(); it != _rows.cend(); ++it)
            stale.insert(it.key());
    }
    // These three are set before layoutRows runs: it returns at once while _builtOnce is false,
    // and takes its rows from _shownList.
    _builtOnce = true;
    _shownList = shown;
    _shownCompleted = _showCompleted;
    QWidget* focus = focusWidget();
    std::optional<QString> focusedId;
    EntranceHost* focusedHost = nullptr;
    const auto drop = [](EntranceHost* host) {
        host->hide();
        host->deleteLater();
    };
    for (const QString& id : std::as_const(stale)) {
        // Forgotten before the check for a host: an event scrolled far away has a measured height
        // but no card, and its changed text may need another height.
        _heights.remove(id);
        EntranceHost* host = _rows.take(id);
        if (!host)
            continue;
        // The focused card goes once its new card has the focus: hidden first, it would hand the
        // focus on and scroll the list to wherever that goes.
        if (host->isAncestorOf(focus)) {
            // Already taken out of _rows, so layoutRows makes a new card for the same id while the
            // old one still holds the focus.
            focusedId = id;
            focusedHost = host;
            continue;
        }
        drop(host);
    }
    // Cards that stay may have changed places, so the Tab order is set again even if no card is
    // built.
    _tabOrderStale = true;
    layoutRows();
    if (focusedId) {
        // No new card means that the event has left the list or lies outside the built stretch;
        // the list itself then takes the focus.
        if (EntranceHost* again = _rows.value(*focusedId))
            again->child()->setFocus();
        else
            _scroll->setFocus();
        drop(focusedHost);
    }
}

namespace {
// Room around the cards; the bottom leaves the last card clear of the add icon.
constexpr int kListLeft = 16;
constexpr int kListTop = 12;
constexpr int kListRight = 16;
constexpr int kListBottom = 100;
constexpr int kRowSpacing = 10;
} // namespace

// Walks _shownList, so the cards come in their order on screen; rows without a built card are left
// out. The cast holds because buildRow puts an EventCard in each host it stores.
QList<EventCard*> EventListScreen::cards() const {
    QList<EventCard*> out;
    for (const EventModel& event : _shownList) {
        if (EntranceHost* host = _rows.value(event.id))
            out << static_cast<EventCard*>(host->child());
    }
    return out;
}

QList<EntranceHost*> EventListScreen::hosts() const {
    QList<EntranceHost*> out;
    for (const EventModel& event : _shownList) {
        if (EntranceHost* host = _rows.value(event.id))
            out << host;
    }
    return out;
}

// The measured height or, for a row not measured yet, that of the card measured last. The index
// must lie within _shownList.
int EventListScreen::rowHeight(int index) const {
    return _heights.value(_shownList.at(index).id, _estimate);
}

// Makes the card of one row and enters its host in _rows. Call it only for an id without a host,
// as a second insert would push the first out of the map while it still lies on the list. The
// caller sets the geometry.
EntranceHost* EventListScreen::buildRow(int index, int position) {
    const EventModel& event = _shownList.at(index);
    auto* card = new EventCard(_registry, event, colors(), Clock::current().now().date());
    // A copy, since event refers into _shownList, which the next rebuild replaces while the card's
    // connections live on; the delete handler copies the whole event for the same reason.
    const QString id = event.id;
    connect(card, &EventCard::toggleRequested, this, [this, id] { toggleEvent(id); });
    connect(card, &EventCard::editRequested, this, [this, id] { editEvent(id); });
    connect(card, &EventCard::deleteRequested, this,
            [this, event] { spawn(_deleteEvent(event), QStringLiteral("EventListScreen._deleteEvent")); });
    // Ids stay in _animated after their card goes, so a card scrolled back into view or remade for
    // a new palette appears without the entrance.
    const bool animate = !_animated.contains(id);
    _animated.insert(id);
    auto* host = new EntranceHost(card, position, animate, _listHost);
    _rows.insert(id, host);
    return host;
}

// Places the cards by hand and keeps only those near the view, so a long list costs few widgets.
// Each pass computes the rows' tops from known or estimated heights, builds and measures the
// missing cards within reach, then drops those out of reach.
void EventListScreen::layoutRows() {
    if (_layingOut || !_builtOnce)
        return;
    // Setting the list's height below can move the scroll bar, whose signal calls this method
    // again; the flag turns that inner call away.
    _layingOut = true;
    const int scrolledFrom = _scroll->verticalScrollBar()->value();
    const auto done = qScopeGuard([this, scrolledFrom] {
        _layingOut = false;
        // A list that became shorter moved the view: lay out again for where it is now.
        if (_scroll->verticalScrollBar()->value() != scrolledFrom)
            QMetaObject::invokeMethod(this, &EventListScreen::layoutRows, Qt::QueuedConnection);
    });
    const int width = qMax(1, _scroll->viewport()->width() - kListLeft - kListRight);
    if (width != _measuredWidth) {
        // Titles wrap differently at another width.
        _measuredWidth = width;
        _heights.clear();
    }
    const int count = int(_shownList.size());
    bool built = false;
    // Twice at most: the first pass may measure cards whose height differs from the estimate.
    for (int pass = 0; pass < 2; ++pass) {
        QList<int> tops(count);
        int y = kListTop;
        for (int i = 0; i < count; ++i) {
            tops[i] = y;
            y += rowHeight(i) + kRowSpacing;
        }
        // The gap after the last card is taken off again. Two cards of 70 and 90 get tops 12 and
        // 92, y ends at 192, and the total is 192 - 10 + 100 = 282.
        const int total = (count > 0 ? y - kRowSpacing : y) + kListBottom;
        _listHost->setFixedHeight(total);

        // The rows in view and a screen's height on either side.
        const int viewTop = _scroll->verticalScrollBar()->value();
        const int viewHeight = qMax(1, _scroll->viewport()->height());
        // With the view at 500 and 400 high, rows touching the stretch from 100 to 1300 are built.
        const int from = viewTop - viewHeight;
        const int to = viewTop + 2 * viewHeight;
        QSet<QString> wanted;
        bool measuredNew = false;
        int firstInView = -1;
        for (int i = 0; i < count; ++i) {
            const int top = tops.at(i);
            const int bottom = top + rowHeight(i);
            if (bottom < from || top > to)
                continue;
            const QString& id = _shownList.at(i).id;
            wanted.insert(id);
            if (firstInView < 0)
                firstInView = i;
            EntranceHost* host = _rows.value(id);
            if (!host) {
                // The position counts from the first row within reach, not from the top of the
                // list: if that is row 4, row 6 gets position 2.
                host = buildRow(i, i - firstInView);
                host->show();
                built = true;
            }
            if (!_heights.contains(id)) {
                const int measured = host->child()->hasHeightForWidth() ? host->child()->heightForWidth(width)
                                                                        : host->child()->sizeHint().height();
                const int height = qMax(measured, host->child()->minimumSizeHint().height());
                _heights.insert(id, height);
                // The tops of this pass rested on the estimate. With an estimate of 80 and a card
                // of 100, the rows below lie 20 too high until the second pass.
                if (height != _estimate)
                    measuredNew = true;
                _estimate = height;
            }
            host->setGeometry(kListLeft, top, width, _heights.value(id));
        }
        for (auto it = _rows.begin(); it != _rows.end();) {
            // The focused card stays while its event is listed, so the keyboard keeps its place.
            const bool focused = it.value()->isAncestorOf(focusWidget());
            if (wanted.contains(it.key()) || focused) {
                ++it;
                continue;
            }
            // Hidden at once but deleted from the event loop, so a card is not destroyed while one
            // of its own signals is still being handled.
            it.value()->hide();
            it.value()->deleteLater();
            it = _rows.erase(it);
        }
        if (!measuredNew)
            break;
    }
    // Tab goes from the list through its cards in order; set again only when a card was built or
    // the list changed (most passes, each step of a scroll, do neither).
    if (!built && !_tabOrderStale)
        return;
    // Left as it is when cards were only dropped, since Qt takes a deleted widget out of the focus
    // chain itself.
    _tabOrderStale = false;
    QList<QWidget*> shownCards;
    for (EventCard* card : cards())
        shownCards << card;
    // By default Tab follows the order of creation, which would put a card built while scrolling
    // up after those below it.
    chainTabOrder(_scroll, shownCards);
}

// Queued, so that the rows are laid out once the resize under way is over. The event is only
// watched and goes on to the viewport.
bool EventListScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _scroll->viewport() && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &EventListScreen::layoutRows, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void EventListScreen::navigate(const QString& location) {
    if (_navigate)
        _navigate(location);
}

void EventListScreen::addEvent() {
    navigate(routeLocation(RouteId::EventAdd, {_workspaceId}));
}

void EventListScreen::editEvent(const QString& eventId) {
    navigate(routeLocation(RouteId::EventEdit, {_workspaceId, eventId}));
}

// Changes no card here: the notifier's changed signal brings the new state, and under the upcoming
// filter an event now completed drops out of the list then.
void EventListScreen::toggleEvent(const QString& eventId) {
    spawn(_events->toggleComplete(_workspaceId, eventId), QStringLiteral("EventListScreen.toggle"));
}

// Asks, deletes, then reports. The event is taken by value because the list may be rebuilt while
// the question is open.
QCoro::Task<> EventListScreen::_deleteEvent(EventModel event) {
    if (!_confirmDelete)
        co_return;
    QPointer<EventListScreen> self(this);
    const bool confirmed = co_await _confirmDelete(this, event.title);
    // The screen may have closed during the question, so self is tested before any member is used;
    // a refusal ends here with nothing deleted.
    if (!self || !confirmed)
        co_return;
    EventsNotifier* events = _events;
    const QString workspaceId = _workspaceId;
    const QString eventId = event.id;
    co_await events->deleteEvent(workspaceId, eventId);
    // The deletion has run by now even if the screen is gone; only the notice needs the screen.
    if (!self)
        co_return;
    SnackBar::show(this, t().eventDeleted());
}
