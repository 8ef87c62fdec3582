/*
 * Shows the pages of one workspace as cards and starts what can be done with them: open, edit,
 * add, publish or unpublish, delete. The notifier holds the data; its change signal leads to
 * refresh(), which copies the workspace's list into _list, hands the ids to the grid and picks one
 * of three stacked views. The grid asks makeCard() for a card by its position in _list, so the two
 * must stay in step. Loading, publishing and deleting are coroutines that can outlive the screen,
 * so they hold a QPointer and test it after waiting.
 */
#include "features/pages/screens/page_list_screen.h"

#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_location.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "features/pages/providers/pages_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/state_views.h"
#include "shared/widgets/tinted_icon.h"

#include <QEasingCurve>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace {
// The add button takes 56 pixels plus a 24 pixel margin, 80 in all, so 96 of bottom room leaves 16
// clear under the last card.
LazyCardGrid::Shape pageRows() {
    LazyCardGrid::Shape shape;
    shape.responsive = false;
    shape.rowHeight = PageCard::kHeight;
    shape.sideMargin = 16;
    shape.topMargin = 16;
    shape.spacing = 12;
    // Room below the last card for the add button.
    shape.bottomRoom = 96;
    return shape;
}
} // namespace

// The order of the addWidget calls fixes the stack positions 0, 1 and 2 that refresh() and
// shownState() count on. The grid's second callback gives an existing card the page now at that
// position; its cast holds because makeCard() returns nothing but PageCard objects.
PageListScreen::PageListScreen(Registry& registry, QString workspaceId, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _pages(registry.read(pagesProvider))
    , _workspaceId(std::move(workspaceId))
    , _confirmDelete(&PageListScreen::askDelete)
    , _stack(new QStackedLayout)
    , _emptyText(centredLabel(this))
    , _createFirst(new QPushButton(this))
    , _grid(new LazyCardGrid(
          pageRows(), [this](int index, QWidget* canvas) { return makeCard(index, canvas); },
          [this](QWidget* card, int index) { static_cast<PageCard*>(card)->setPage(_list.at(index)); }, this))
    , _add(new QPushButton(this))
    , _refresh(new QPushButton(this)) {
    setObjectName(QStringLiteral("PageListScreen"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(_stack);

    // 0: the first load of an empty list.
    auto* progressHost = new QWidget(this);
    fillWithBusyRing(progressHost);
    _stack->addWidget(progressHost);

    // 1: no pages.
    auto* empty = new QWidget(this);
    auto* book = new QLabel(empty);
    book->setObjectName(QStringLiteral("emptyIcon"));
    book->setAlignment(Qt::AlignCenter);
    _createFirst->setCursor(Qt::PointingHandCursor);
    centreInView(empty, {book, _emptyText}, _createFirst);
    _stack->addWidget(empty);

    // 2: the list.
    _stack->addWidget(_grid);

    // These two are children of the screen but in no layout, so they float over the stack and
    // placeAddButton() has to position them.
    for (QPushButton* button : {_add, _refresh}) {
        button->setCursor(Qt::PointingHandCursor);
        button->raise();
    }
    _add->setFixedSize(56, 56);
    _refresh->setFixedSize(40, 40);
    connect(_add, &QPushButton::clicked, this, &PageListScreen::openAdd);
    connect(_createFirst, &QPushButton::clicked, this, &PageListScreen::openAdd);
    connect(_refresh, &QPushButton::clicked, this,
            [this] { spawn(_loadPages(), QStringLiteral("PageListScreen.refresh")); });
    // The refresh key clicks the button, so both take the same path. The context limits it to when
    // the focus is on this screen or a widget inside it.
    auto* reload = new QShortcut(QKeySequence::Refresh, this);
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, _refresh, &QPushButton::click);

    // The default way to navigate; setNavigate() replaces it.
    _navigate = [this](const QString& location) { EditorSupport::navigateTo(this, location); };
    connect(_pages, &HolderBase::changed, this, &PageListScreen::refresh);
    // Pages another device changed (or the copies a sync kept beside them) show at once.
    StoreChanges::follow(registry.read(databaseProvider), tableBit(TableId::Pages), this, [this] {
        // Calls the notifier directly and not _loadPages(), so _isLoading stays untouched and an
        // empty state on view is not swapped for the busy ring.
        spawn(_pages->loadPages(_workspaceId), QStringLiteral("PageListScreen.sync"));
    });
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this,
            &PageListScreen::retranslate);
    connect(registry.read(allPalettesProvider), &HolderBase::changed, this, &PageListScreen::retranslate);
    bindRetranslate(this, [this] { retranslate(); });
    // Start: the first load, before the first frame so a known list shows at once.
    _started = true;
    // Runs from the event loop, after the constructor has returned. With this as context the call
    // is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { spawn(_loadPages(), QStringLiteral("PageListScreen.load")); });
}

PageListScreen::~PageListScreen() = default;

// Later cards take longer, which makes them seem to arrive one after another: 250 ms at index 0,
// 370 at index 3, 490 from index 6 on. The cap keeps cards far down a long list from fading in
// slowly.
int PageListScreen::revealDurationMs(int index) {
    return 250 + 40 * qMin(index, 6);
}

// Used for new cards in makeCard() and for existing ones in retranslate(), so both get the same
// colours. A palette without one of these entries falls back to the colour given beside it.
PageCard::Colors PageListScreen::cardColors() const {
    const ThemePalette palette = currentViewPalette(_registry);
    const ColorScheme& scheme = _registry.read(themeDataProvider)->state().colorScheme;
    return {palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer),
            palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer),
            palette.color(QStringLiteral("color-border"), QColor(128, 128, 128, 77))};
}

// Applies texts as well as colours, because the icons and style sheets are built from the palette
// and must be made again when it changes. It runs for a change of the chosen palette or of the
// palette list, too.
void PageListScreen::retranslate() {
    const ThemePalette palette = currentViewPalette(_registry);
    const ColorScheme& scheme = _registry.read(themeDataProvider)->state().colorScheme;
    const QColor background = palette.color(QStringLiteral("color-primary-700"), scheme.surface);
    const QColor accent = palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer);
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::white);
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    setPalette(pal);
    // Text and icons on the accent in whichever of white and black reads on it.
    const QColor onAccent = textOnTint(accent);
    // Each arg() call fills the lowest numbered marker left, so the values go in as background,
    // radius, text colour, although %3 stands before %2 in the text. The refresh button's radius
    // of 20 is half its 40 pixel side, which makes it round.
    const QString filled =
        QStringLiteral("QPushButton { background: %1; color: %3; border: none; border-radius: %2px;"
                       " padding: 10px 18px; font-weight: 600; }"
                       "QPushButton:focus { border: 2px solid %3; }");
    _add->setStyleSheet(filled.arg(accent.name()).arg(16).arg(onAccent.name()));
    _add->setIcon(
        QIcon(tintedIcon(QStringLiteral("icons/glyph/icon-add.svg"), onAccent, 28, devicePixelRatioF())));
    _add->setIconSize(QSize(28, 28));
    _add->setToolTip(t().newPage());
    _add->setAccessibleName(t().newPage());
    _grid->setAccessibleName(t().pages());
    _refresh->setStyleSheet(filled.arg(accent.name()).arg(20).arg(onAccent.name()));
    _refresh->setIcon(
        QIcon(tintedIcon(QStringLiteral("icons/glyph/icon-refresh.svg"), onAccent, 20, devicePixelRatioF())));
    _refresh->setToolTip(t().tooltipRefresh());
    _refresh->setAccessibleName(t().tooltipRefresh());
    _createFirst->setText(t().createFirstPage());
    _createFirst->setIcon(
        QIcon(tintedIcon(QStringLiteral("icons/glyph/icon-add.svg"), onAccent, 20, devicePixelRatioF())));
    _createFirst->setStyleSheet(filled.arg(accent.name()).arg(12).arg(onAccent.name()));
    _emptyText->setText(t().noPages());
    // Softer than the text, as far as it still reads on the page.
    const QColor dim = readableOn(background, withOpacity(text, 0.7), smallTextRatio);
    // HexArgb keeps the alpha of the softened colour; the plain name() would drop it and give the
    // full text colour.
    _emptyText->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(dim.name(QColor::HexArgb)));
    // Found by the object name set in the constructor, since no member points to this label.
    if (auto* icon = findChild<QLabel*>(QStringLiteral("emptyIcon")))
        icon->setPixmap(
            tintedIcon(QStringLiteral("icons/glyph/icon-description.svg"), dim, 64, devicePixelRatioF()));
    const PageCard::Colors colors = cardColors();
    // Just the cards that exist now need new colours; one made later gets them from makeCard().
    for (PageCard* card : visibleCards())
        card->setColors(colors);
    refresh();
}

void PageListScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeAddButton();
}

// Raises _isLoading around the wait and refreshes on both sides: the first refresh can show the
// ring, the second settles on the list or the empty state. The QPointer turns null if the screen
// is destroyed meanwhile, and no member may be touched after that.
QCoro::Task<> PageListScreen::_loadPages() {
    QPointer<PageListScreen> self(this);
    _isLoading = true;
    refresh();
    co_await _pages->loadPages(_workspaceId);
    if (!self)
        co_return;
    _isLoading = false;
    refresh();
}

int PageListScreen::shownState() const {
    return _stack->currentIndex();
}

// Safe to call repeatedly, as it derives the whole view from the notifier's state and _isLoading.
void PageListScreen::refresh() {
    _list = _pages->pagesFor(_workspaceId);
    // The grid takes the new list before it can show: its cards are made from _list by position.
    _grid->setIds(LazyCardGrid::idsOf(_list));
    // The ring appears just for an empty list that is still loading. Reloading a workspace with
    // known pages leaves its cards on view.
    if (_list.isEmpty())
        _stack->setCurrentIndex(_isLoading ? 0 : 1);
    else
        _stack->setCurrentIndex(2);
    placeAddButton();
}

void PageListScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeAddButton();
}

// Puts the add button in the bottom corner, on the left for right-to-left layouts, with refresh on
// its inner side. In a screen 400 wide and 800 high, left to right, add lands at 320, 720 and
// refresh at 268, 728. The extra 8 is half the difference of their heights, so both are centred at
// 748.
void PageListScreen::placeAddButton() {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? 24 : width() - _add->width() - 24;
    _add->move(x, height() - _add->height() - 24);
    _refresh->move(rtl ? x + _add->width() + 12 : x - _refresh->width() - 12,
                   height() - _refresh->height() - 24 - 8);
    _add->raise();
    _refresh->raise();
}

QList<PageCard*> PageListScreen::visibleCards() const {
    return _grid->cardsAs<PageCard>();
}

// The callbacks capture the page's id and not its index, because refresh() can replace _list while
// the card lives and the index may then mean another page.
QWidget* PageListScreen::makeCard(int index, QWidget* canvas) {
    const QString id = _list.at(index).id;
    auto* card = new PageCard(
        _list.at(index),
        [this, id] {
            navigate(routeLocation(RouteId::PagePreview, {_workspaceId, id}));
        },
        [this, id] {
            navigate(routeLocation(RouteId::PageEdit, {_workspaceId, id}));
        },
        [this, id] {
            for (const PageModel& p : std::as_const(_list)) {
                if (p.id == id) {
                    // The page is looked up at the click, so the dialog names its current title.
                    // _deletePage() takes its own copy, and the return ends the loop before a
                    // changed _list could upset it.
                    spawn(_deletePage(p), QStringLiteral("PageListScreen._deletePage"));
                    return;
                }
            }
        },
        [this, id] { spawn(_togglePublic(id), QStringLiteral("PageListScreen._togglePublic")); },
        cardColors(), canvas);
    // Each page fades in once; a card that scrolls back into view is simply there.
    if (!_revealed.contains(id)) {
        // Ids are not removed again while the screen lives, so a card rebuilt for the same page
        // skips the animation.
        _revealed.insert(id);
        card->setReveal(0);
        // The card owns the animation, so destroying the card halfway through ends it as well.
        auto* animation = new QVariantAnimation(card);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(revealDurationMs(index));
        animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation, &QVariantAnimation::valueChanged, card,
                [card](const QVariant& v) { card->setReveal(v.toReal()); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    return card;
}

void PageListScreen::navigate(const QString& location) {
    if (_navigate)
        _navigate(location);
}

void PageListScreen::openAdd() {
    navigate(routeLocation(RouteId::PageAdd, {_workspaceId}));
}

// Takes the id by value because the coroutine still needs it after the caller has gone. A
// workspace with no entry in the notifier's state is passed over silently, while a page missing
// from a loaded workspace throws.
QCoro::Task<> PageListScreen::_togglePublic(QString pageId) {
    QPointer<PageListScreen> self(this);
    if (!_pages->state().contains(_workspaceId))
        co_return;
    const std::optional<PageModel> page = _pages->findLoaded(_workspaceId, pageId);
    if (!page)
        throw std::runtime_error("Page not found");
    // Read before the switch, since the message names the new state: a page that was public is
    // reported as private.
    const bool wasPublic = page->isPublic;
    // A failure is not caught here: it reaches the process-wide error hook.
    co_await _pages->togglePublic(_workspaceId, pageId);
    if (!self)
        co_return;
    SnackBar::show(this, wasPublic ? t().pagePrivate() : t().pagePublic());
}

// The page is a copy held by the coroutine, so its title and id stay valid while the dialog is
// open, even if _list is replaced. Without a confirmation function nothing is deleted.
QCoro::Task<> PageListScreen::_deletePage(PageModel page) {
    QPointer<PageListScreen> self(this);
    if (!_confirmDelete)
        co_return;
    const bool confirmed = co_await _confirmDelete(this, page.title);
    if (!self || !confirmed)
        co_return;
    co_await _pages->deletePage(_workspaceId, page.id);
    if (!self)
        co_return;
    SnackBar::show(this, t().pageDeleted());
}

// The default confirmation, replaced through setDeleteConfirmation(). It is static and works on
// the parent it is given, so it needs no screen of its own.
QCoro::Task<bool> PageListScreen::askDelete(QWidget* parent, const QString& title) {
    return confirmDeletion(parent, t().delete_(), t().confirmDeletePage(title));
}
