#include "features/pages/screens/page_list_screen.h"

#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_location.h"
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

PageListScreen::PageListScreen(Registry& registry, QString workspaceId, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_pages(registry.read(pagesProvider))
    , m_workspaceId(std::move(workspaceId))
    , m_confirmDelete(&PageListScreen::askDelete)
    , m_stack(new QStackedLayout)
    , m_emptyText(centredLabel(this))
    , m_createFirst(new QPushButton(this))
    , m_grid(new LazyCardGrid(
          pageRows(), [this](int index, QWidget* canvas) { return makeCard(index, canvas); },
          [this](QWidget* card, int index) { static_cast<PageCard*>(card)->setPage(m_list.at(index)); },
          this))
    , m_add(new QPushButton(this))
    , m_refresh(new QPushButton(this)) {
    setObjectName(QStringLiteral("PageListScreen"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_stack);

    // 0: the first load of an empty list.
    auto* progressHost = new QWidget(this);
    fillWithBusyRing(progressHost);
    m_stack->addWidget(progressHost);

    // 1: no pages.
    auto* empty = new QWidget(this);
    auto* book = new QLabel(empty);
    book->setObjectName(QStringLiteral("emptyIcon"));
    book->setAlignment(Qt::AlignCenter);
    m_createFirst->setCursor(Qt::PointingHandCursor);
    centreInView(empty, {book, m_emptyText}, m_createFirst);
    m_stack->addWidget(empty);

    // 2: the list.
    m_stack->addWidget(m_grid);

    for (QPushButton* button : {m_add, m_refresh}) {
        button->setCursor(Qt::PointingHandCursor);
        button->raise();
    }
    m_add->setFixedSize(56, 56);
    m_refresh->setFixedSize(40, 40);
    connect(m_add, &QPushButton::clicked, this, &PageListScreen::openAdd);
    connect(m_createFirst, &QPushButton::clicked, this, &PageListScreen::openAdd);
    connect(m_refresh, &QPushButton::clicked, this,
            [this] { spawn(_loadPages(), QStringLiteral("PageListScreen.refresh")); });
    auto* reload = new QShortcut(QKeySequence::Refresh, this);
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, m_refresh, &QPushButton::click);

    m_navigate = [this](const QString& location) { EditorSupport::navigateTo(this, location); };
    connect(m_pages, &HolderBase::changed, this, &PageListScreen::refresh);
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this,
            &PageListScreen::retranslate);
    connect(registry.read(allPalettesProvider), &HolderBase::changed, this, &PageListScreen::retranslate);
    bindRetranslate(this, [this] { retranslate(); });
    // Start: the first load, before the first frame so a known list shows at once.
    m_started = true;
    QTimer::singleShot(0, this, [this] { spawn(_loadPages(), QStringLiteral("PageListScreen.load")); });
}

PageListScreen::~PageListScreen() = default;

int PageListScreen::revealDurationMs(int index) {
    return 250 + 40 * qMin(index, 6);
}

PageCard::Colors PageListScreen::cardColors() const {
    const ThemePalette palette = currentViewPalette(m_registry);
    const ColorScheme& scheme = m_registry.read(themeDataProvider)->state().colorScheme;
    return {palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer),
            palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer),
            palette.color(QStringLiteral("color-border"), QColor(128, 128, 128, 77))};
}

void PageListScreen::retranslate() {
    const ThemePalette palette = currentViewPalette(m_registry);
    const ColorScheme& scheme = m_registry.read(themeDataProvider)->state().colorScheme;
    const QColor background = palette.color(QStringLiteral("color-primary-700"), scheme.surface);
    const QColor accent = palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer);
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::white);
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    setPalette(pal);
    const QString filled =
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: %2px;"
                       " padding: 10px 18px; font-weight: 600; }"
                       "QPushButton:focus { border: 2px solid white; }");
    m_add->setStyleSheet(filled.arg(accent.name()).arg(16));
    m_add->setIcon(
        QIcon(tintedIcon(QStringLiteral("icons/glyph/icon-add.svg"), Qt::white, 28, devicePixelRatioF())));
    m_add->setIconSize(QSize(28, 28));
    m_add->setToolTip(t().newPage());
    m_add->setAccessibleName(t().newPage());
    m_refresh->setStyleSheet(filled.arg(accent.name()).arg(20));
    m_refresh->setIcon(QIcon(
        tintedIcon(QStringLiteral("icons/glyph/icon-refresh.svg"), Qt::white, 20, devicePixelRatioF())));
    m_refresh->setToolTip(t().tooltipRefresh());
    m_refresh->setAccessibleName(t().tooltipRefresh());
    m_createFirst->setText(t().createFirstPage());
    m_createFirst->setIcon(
        QIcon(tintedIcon(QStringLiteral("icons/glyph/icon-add.svg"), Qt::white, 20, devicePixelRatioF())));
    m_createFirst->setStyleSheet(filled.arg(accent.name()).arg(12));
    m_emptyText->setText(t().noPages());
    QColor dim = text;
    dim.setAlphaF(0.7f);
    m_emptyText->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(dim.name(QColor::HexArgb)));
    if (auto* icon = findChild<QLabel*>(QStringLiteral("emptyIcon")))
        icon->setPixmap(
            tintedIcon(QStringLiteral("icons/ui-multi/icon-note.svg"), dim, 64, devicePixelRatioF()));
    const PageCard::Colors colors = cardColors();
    for (PageCard* card : visibleCards())
        card->setColors(colors);
    refresh();
}

void PageListScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeAddButton();
}

QCoro::Task<> PageListScreen::_loadPages() {
    QPointer<PageListScreen> self(this);
    _isLoading = true;
    refresh();
    co_await m_pages->loadPages(m_workspaceId);
    if (!self)
        co_return;
    _isLoading = false;
    refresh();
}

int PageListScreen::shownState() const {
    return m_stack->currentIndex();
}

void PageListScreen::refresh() {
    m_list = m_pages->pagesFor(m_workspaceId);
    // The grid takes the new list before it can show: its cards are made from m_list by position.
    m_grid->setIds(LazyCardGrid::idsOf(m_list));
    if (m_list.isEmpty())
        m_stack->setCurrentIndex(_isLoading ? 0 : 1);
    else
        m_stack->setCurrentIndex(2);
    placeAddButton();
}

void PageListScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeAddButton();
}

void PageListScreen::placeAddButton() {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? 24 : width() - m_add->width() - 24;
    m_add->move(x, height() - m_add->height() - 24);
    m_refresh->move(rtl ? x + m_add->width() + 12 : x - m_refresh->width() - 12,
                    height() - m_refresh->height() - 24 - 8);
    m_add->raise();
    m_refresh->raise();
}

QList<PageCard*> PageListScreen::visibleCards() const {
    return m_grid->cardsAs<PageCard>();
}

QWidget* PageListScreen::makeCard(int index, QWidget* canvas) {
    const QString id = m_list.at(index).id;
    auto* card = new PageCard(
        m_list.at(index),
        [this, id] {
            navigate(routeLocation(RouteId::PagePreview, {m_workspaceId, id}));
        },
        [this, id] {
            navigate(routeLocation(RouteId::PageEdit, {m_workspaceId, id}));
        },
        [this, id] {
            for (const PageModel& p : std::as_const(m_list)) {
                if (p.id == id) {
                    spawn(_deletePage(p), QStringLiteral("PageListScreen._deletePage"));
                    return;
                }
            }
        },
        [this, id] { spawn(_togglePublic(id), QStringLiteral("PageListScreen._togglePublic")); },
        cardColors(), canvas);
    // Each page fades in once; a card that scrolls back into view is simply there.
    if (!m_revealed.contains(id)) {
        m_revealed.insert(id);
        card->setReveal(0);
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
    if (m_navigate)
        m_navigate(location);
}

void PageListScreen::openAdd() {
    navigate(routeLocation(RouteId::PageAdd, {m_workspaceId}));
}

QCoro::Task<> PageListScreen::_togglePublic(QString pageId) {
    QPointer<PageListScreen> self(this);
    if (!m_pages->state().contains(m_workspaceId))
        co_return;
    const std::optional<PageModel> page = m_pages->findLoaded(m_workspaceId, pageId);
    if (!page)
        throw std::runtime_error("Page not found");
    const bool wasPublic = page->isPublic;
    // A failure is not caught here: it reaches the process-wide error hook.
    co_await m_pages->togglePublic(m_workspaceId, pageId);
    if (!self)
        co_return;
    SnackBar::show(this, wasPublic ? t().pagePrivate() : t().pagePublic());
}

QCoro::Task<> PageListScreen::_deletePage(PageModel page) {
    QPointer<PageListScreen> self(this);
    if (!m_confirmDelete || !m_confirmDelete(this, page.title))
        co_return;
    if (!self)
        co_return;
    co_await m_pages->deletePage(m_workspaceId, page.id);
    if (!self)
        co_return;
    SnackBar::show(this, t().pageDeleted());
}

bool PageListScreen::askDelete(QWidget* parent, const QString& title) {
    return confirmAction(parent, t().delete_(), t().confirmDeletePage(title), t().cancel(), t().delete_());
}
