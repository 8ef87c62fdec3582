/*
 * Shows the community feed as one of four stacked views, chosen from the notifier's state: busy
 * ring, error, empty notice or list of cards. Chips, refresh, retry and scrolling near the end
 * call the notifier, and its changed signal leads back to rebuild(), which syncs the chips, the
 * view and the cards. A palette change goes through applyColors(), which restyles the fixed
 * widgets, forgets the posts shown and calls rebuild() so that the cards are made anew. The feed
 * is first loaded after the first show event.
 */
#include "features/community/screens/community_screen.h"

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/route_location.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "features/community/providers/community_provider.h"
#include "features/community/screens/community_page_colors.h"
#include "features/community/widgets/load_failure_view.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/state_views.h"
#include "shared/widgets/tab_chain.h"
#include "shared/widgets/tinted_icon.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The filter values in chip order. applyColors() pairs them with its labels by index, so both
// lists need the same order and length.
const QStringList kFilters{QStringLiteral("all"), QStringLiteral("page"), QStringLiteral("note")};
} // namespace

// Members are initialised in the header's order of declaration: _retry must exist before
// _errorView takes it, _emptyView before its three labels and _listBody before its layout.
// Reordering the fields would pass uninitialised pointers.
CommunityScreen::CommunityScreen(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _feed(registry.read(communityProvider))
    , _title(new QLabel(this))
    , _refresh(new QToolButton(this))
    , _stack(new QStackedLayout)
    , _loadingView(new QWidget(this))
    , _retry(new QPushButton)
    , _errorView(new LoadFailureView(this, _retry))
    , _emptyView(new QWidget(this))
    , _emptyIcon(centredLabel(_emptyView))
    , _emptyTitle(centredLabel(_emptyView))
    , _emptyHint(centredLabel(_emptyView))
    , _scroll(new QScrollArea(this))
    , _listBody(new QWidget)
    , _list(new QVBoxLayout(_listBody))
    , _more(new QProgressBar(_listBody)) {
    setObjectName(QStringLiteral("CommunityScreen"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 16, 16, 8);
    header->addWidget(_title, 1);
    _refresh->setAutoRaise(true);
    _refresh->setCursor(Qt::PointingHandCursor);
    connect(_refresh, &QToolButton::clicked, this,
            [this] { spawn(_feed->refresh(), QStringLiteral("CommunityScreen.refresh")); });
    header->addWidget(_refresh);
    column->addLayout(header);

    auto* chips = new QHBoxLayout;
    chips->setContentsMargins(24, 4, 24, 12);
    chips->setSpacing(8);
    // One filter is always the chosen one. The group follows the chips' state, not their clicks,
    // so that a screen reader's toggle (which checks a chip without a click) chooses it too.
    auto* chipGroup = new QButtonGroup(this);
    chipGroup->setExclusive(true);
    for (const QString& filter : kFilters) {
        auto* chip = new QPushButton(this);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setCheckable(true);
        // The raw filter value travels with the chip. The toggle slot, filterChip() and rebuild()
        // read it back, so the visible label can be translated freely.
        chip->setProperty("filter", filter);
        chipGroup->addButton(chip);
        chips->addWidget(chip);
        _chips << chip;
    }
    connect(chipGroup, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* chip, bool checked) {
        // A change of chip emits two signals, one for the chip going off and one for the chip
        // going on; only the second names the new filter. rebuild() also checks chips, so this can
        // run with the filter the state already holds.
        if (checked)
            _feed->setFilter(chip->property("filter").toString());
    });
    chips->addStretch(1);
    column->addLayout(chips);
    column->addLayout(_stack, 1);

    fillWithBusyRing(_loadingView);
    _stack->addWidget(_loadingView);

    _retry->setCursor(Qt::PointingHandCursor);
    connect(_retry, &QPushButton::clicked, this,
            [this] { spawn(_feed->refresh(), QStringLiteral("CommunityScreen.retry")); });
    _stack->addWidget(_errorView);

    centreInView(_emptyView, {_emptyIcon, _emptyTitle, _emptyHint});
    _stack->addWidget(_emptyView);

    makePlainVerticalScroll(_scroll);
    _listBody->setAutoFillBackground(false);
    _list->setContentsMargins(24, 4, 24, 24);
    _list->setSpacing(12);
    // A range of 0 to 0 makes QProgressBar a busy indicator without a percentage.
    _more->setRange(0, 0);
    _more->setTextVisible(false);
    _more->setFixedWidth(80);
    // The indicator and the stretch stay last in the layout; rebuild() inserts the cards in front
    // of them.
    _list->addWidget(_more, 0, Qt::AlignHCenter);
    _list->addStretch(1);
    _scroll->setWidget(_listBody);
    // The scroll area fills its widget; the screen's background must show through.
    _listBody->setAutoFillBackground(false);
    _stack->addWidget(_scroll);
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &CommunityScreen::onScrolled);
    // The range changes when cards arrive or the window is resized. A list too short to scroll
    // emits no valueChanged, so this signal is what lets it ask for another page.
    connect(_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &CommunityScreen::onScrolled);

    // The default way to open a location, until setNavigate() replaces it.
    _navigate = [this](const QString& location) { EditorSupport::navigateTo(this, location); };
    connect(_feed, &HolderBase::changed, this, &CommunityScreen::rebuild);
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this,
            &CommunityScreen::applyColors);
    connect(registry.read(allPalettesProvider), &HolderBase::changed, this, &CommunityScreen::applyColors);
    // applyColors() also sets the translated texts, so a language change can use the same path as
    // a palette change.
    bindRetranslate(this, [this] { applyColors(); });
}

CommunityScreen::~CommunityScreen() = default;

void CommunityScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the same widget again keeps the feed and the reader's place.
    if (_started)
        return;
    // Set before the timer fires, so that a second show event in between cannot queue another
    // load.
    _started = true;
    // Every opening reloads the feed from its start, with the current filter.
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop, after the show event is done. The screen is the timer's
        // context object, so the call is dropped if the screen is deleted first.
        _registry.read(titleBarProvider)->set(t().community());
        spawn(_feed->loadFeed(true), QStringLiteral("CommunityScreen.open"));
    });
}

QPushButton* CommunityScreen::filterChip(const QString& filter) const {
    for (QPushButton* chip : _chips) {
        if (chip->property("filter").toString() == filter)
            return chip;
    }
    // Null for a value that no chip carries.
    return nullptr;
}

bool CommunityScreen::showsMoreIndicator() const {
    // isHidden() reflects the last setVisible() on the indicator itself; isVisible() would also be
    // false while another view of the stack is in front.
    return !_more->isHidden();
}

// Restyles the fixed widgets and then has the cards made again. _colors must be filled before
// rebuild(), which hands it to each new card.
void CommunityScreen::applyColors() {
    const ThemePalette palette = currentViewPalette(_registry);
    const CommunityPageColors page = CommunityPageColors::current(_registry);
    const QColor& text = page.text;
    const QColor& dim = page.dim;
    const QColor accent = palette.color(QStringLiteral("color-primary-500"), QColor(0x5B, 0x4E, 0xE8));
    _colors = {accent, palette.color(QStringLiteral("color-border"), QColor(128, 128, 128, 77)), text,
               page.background};
    page.applyTo(this);
    _title->setText(t().community());
    _scroll->setAccessibleName(t().communityFeed());
    _more->setAccessibleName(t().tooltipLoading());
    _title->setStyleSheet(QStringLiteral("color: %1; font-size: 22px; font-weight: 700;").arg(text.name()));
    _refresh->setIcon(QIcon(tintedIcon(QStringLiteral("icons/glyph/icon-refresh.svg"),
                                       readableOn(page.background, text, 3.0), 22, devicePixelRatioF())));
    _refresh->setToolTip(t().tooltipRefresh());
    _refresh->setAccessibleName(t().tooltipRefresh());
    const QStringList labels{t().all(), t().pages(), t().notesMetricLabel()};
    for (int i = 0; i < _chips.size(); ++i) {
        _chips[i]->setText(labels.at(i));
        // The dimmed colour is written as #AARRGGBB, since name() alone would drop its alpha. %2
        // stands twice in the sheet and takes the accent both times.
        _chips[i]->setStyleSheet(
            QStringLiteral(
                "QPushButton { color: %1; background: transparent; border: 1px solid rgba(158, 158, 158, "
                "0.35);"
                " border-radius: 16px; padding: 6px 16px; }"
                "QPushButton:checked { background: %2; color: %4; font-weight: 600; border-color: %2; }"
                "QPushButton:focus { border: 2px solid %3; }")
                .arg(dim.name(QColor::HexArgb), accent.name(), text.name(), textOnTint(accent).name()));
    }
    _errorView->setColors(text, dim);
    _errorView->heading()->setText(QStringLiteral("Error loading community feed"));
    _retry->setText(t().retry());
    _retry->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                       " padding: 8px 20px; font-weight: 600; } QPushButton:focus { border: 2px solid %2; }")
            .arg(accent.name(), textOnTint(accent).name()));
    // A faint picture, as far as it still stands out from the page.
    _emptyIcon->setPixmap(tintedIcon(QStringLiteral("icons/glyph/icon-globe.svg"),
                                     readableOn(page.background, withOpacity(text, 0.3), 3.0), 64,
                                     devicePixelRatioF()));
    _emptyTitle->setText(t().noCommunityPosts());
    _emptyTitle->setStyleSheet(
        QStringLiteral("color: %1; font-size: 16px; font-weight: 600;").arg(text.name()));
    _emptyHint->setText(t().shareFirstPost());
    _emptyHint->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(dim.name(QColor::HexArgb)));
    // Cards carry their colours and texts; they are made again.
    _shownPosts.clear();
    // With _shownPosts empty, rebuild() cannot take the list for an extended one, so it deletes
    // the old cards when it reaches the list.
    rebuild();
}

QLabel* CommunityScreen::errorText() const {
    return _errorView->reason();
}

// Brings the screen in line with the notifier's state; the order of the checks decides. Loading
// counts only while there are no posts, so a feed that still holds posts stays in view during a
// reload. An error comes next and hides the list even when posts are present.
void CommunityScreen::rebuild() {
    const CommunityState& state = _feed->state();
    for (QPushButton* chip : std::as_const(_chips))
        chip->setChecked(chip->property("filter").toString() == state.filter);
    if (state.isLoading && state.posts.isEmpty()) {
        _shown = Shown::Loading;
        _stack->setCurrentWidget(_loadingView);
        return;
    }
    if (state.error) {
        _shown = Shown::Error;
        _errorView->reason()->setText(*state.error);
        _stack->setCurrentWidget(_errorView);
        return;
    }
    if (state.posts.isEmpty()) {
        _shown = Shown::Empty;
        _stack->setCurrentWidget(_emptyView);
        return;
    }
    _shown = Shown::List;
    // A page appended keeps the cards above it (and the reader's place).
    const bool appended = !_shownPosts.isEmpty() && state.posts.size() >= _shownPosts.size() &&
                          state.posts.mid(0, _shownPosts.size()) == _shownPosts;
    // With 20 posts shown and 40 in the state, of which the first 20 are equal, the loop below
    // runs from 20 to 39 and adds 20 cards. If one of the first 20 differs, or the list got
    // shorter, the cards are all made again.
    if (!appended) {
        // A deleted widget leaves its layout by itself, so _list needs no clean-up.
        qDeleteAll(_cards);
        _cards.clear();
        _shownPosts.clear();
    }
    for (qsizetype i = _shownPosts.size(); i < state.posts.size(); ++i) {
        // A copy, which the tap callback keeps: the state's list may be replaced while the card
        // lives.
        const CommunityPost post = state.posts.at(i);
        auto* card = new CommunityPostCard(
            post, [this, post] { openPost(post); }, _colors, _listBody);
        // The indicator moves down by one with each insertion, so the cards land above it in feed
        // order.
        _list->insertWidget(_list->indexOf(_more), card);
        _cards << card;
    }
    _shownPosts = state.posts;
    // Tells that more pages exist, not that a load is running.
    _more->setVisible(state.hasMore);
    _stack->setCurrentWidget(_scroll);
    // Tab goes from the feed through its posts in order, the ones a next page added included.
    chainTabOrder(_scroll, QList<QWidget*>(_cards.cbegin(), _cards.cend()));
    // Left to the event loop, because the scroll range may not yet include the new cards here. A
    // first page that does not fill the view thus leads on to the next one without scrolling.
    QTimer::singleShot(0, this, &CommunityScreen::onScrolled);
}

// Asks for the next page within 200 pixels of the end. With a maximum of 1500 that is from 1300
// on; when all cards fit, the maximum is 0 and the test holds at once. hasMore is not looked at
// here, so ending the paging is left to the notifier.
void CommunityScreen::onScrolled() {
    if (_shown != Shown::List)
        return;
    const QScrollBar* bar = _scroll->verticalScrollBar();
    if (bar->value() >= bar->maximum() - 200)
        spawn(_feed->loadMore(), QStringLiteral("CommunityScreen.loadMore"));
}

void CommunityScreen::openPost(const CommunityPost& post) {
    // Without a token there is no location to open, so the tap does nothing. The last test keeps
    // an empty std::function from being called, which would throw.
    if (!post.publicToken || post.publicToken->isEmpty() || !_navigate)
        return;
    _navigate(
        routeLocation(post.isPage() ? RouteId::CommunityPage : RouteId::CommunityNote, {*post.publicToken}));
}
