#include "features/community/screens/community_screen.h"

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/route_location.h"
#include "core/utils/spawn.h"
#include "features/community/providers/community_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/state_views.h"
#include "shared/widgets/tinted_icon.h"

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
const QStringList kFilters{QStringLiteral("all"), QStringLiteral("page"), QStringLiteral("note")};
} // namespace

CommunityScreen::CommunityScreen(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_feed(registry.read(communityProvider))
    , m_title(new QLabel(this))
    , m_refresh(new QToolButton(this))
    , m_stack(new QStackedLayout)
    , m_loadingView(new QWidget(this))
    , m_errorView(new QWidget(this))
    , m_errorIcon(centredLabel(m_errorView))
    , m_errorHeading(centredLabel(m_errorView))
    , m_errorText(centredLabel(m_errorView))
    , m_retry(new QPushButton(m_errorView))
    , m_emptyView(new QWidget(this))
    , m_emptyIcon(centredLabel(m_emptyView))
    , m_emptyTitle(centredLabel(m_emptyView))
    , m_emptyHint(centredLabel(m_emptyView))
    , m_scroll(new QScrollArea(this))
    , m_listBody(new QWidget)
    , m_list(new QVBoxLayout(m_listBody))
    , m_more(new QProgressBar(m_listBody)) {
    setObjectName(QStringLiteral("CommunityScreen"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 16, 16, 8);
    header->addWidget(m_title, 1);
    m_refresh->setAutoRaise(true);
    m_refresh->setCursor(Qt::PointingHandCursor);
    connect(m_refresh, &QToolButton::clicked, this,
            [this] { spawn(m_feed->refresh(), QStringLiteral("CommunityScreen.refresh")); });
    header->addWidget(m_refresh);
    column->addLayout(header);

    auto* chips = new QHBoxLayout;
    chips->setContentsMargins(24, 4, 24, 12);
    chips->setSpacing(8);
    for (const QString& filter : kFilters) {
        auto* chip = new QPushButton(this);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setCheckable(true);
        chip->setProperty("filter", filter);
        connect(chip, &QPushButton::clicked, this, [this, filter] { m_feed->setFilter(filter); });
        chips->addWidget(chip);
        m_chips << chip;
    }
    chips->addStretch(1);
    column->addLayout(chips);
    column->addLayout(m_stack, 1);

    fillWithBusyRing(m_loadingView);
    m_stack->addWidget(m_loadingView);

    m_retry->setCursor(Qt::PointingHandCursor);
    connect(m_retry, &QPushButton::clicked, this,
            [this] { spawn(m_feed->refresh(), QStringLiteral("CommunityScreen.retry")); });
    centreInView(m_errorView, {m_errorIcon, m_errorHeading, m_errorText}, m_retry);
    m_stack->addWidget(m_errorView);

    centreInView(m_emptyView, {m_emptyIcon, m_emptyTitle, m_emptyHint});
    m_stack->addWidget(m_emptyView);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_listBody->setAutoFillBackground(false);
    m_list->setContentsMargins(24, 4, 24, 24);
    m_list->setSpacing(12);
    m_more->setRange(0, 0);
    m_more->setTextVisible(false);
    m_more->setFixedWidth(80);
    m_list->addWidget(m_more, 0, Qt::AlignHCenter);
    m_list->addStretch(1);
    m_scroll->setWidget(m_listBody);
    // The scroll area fills its widget; the screen's background must show through.
    m_listBody->setAutoFillBackground(false);
    m_stack->addWidget(m_scroll);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &CommunityScreen::onScrolled);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &CommunityScreen::onScrolled);

    m_navigate = [this](const QString& location) { EditorSupport::navigateTo(this, location); };
    connect(m_feed, &HolderBase::changed, this, &CommunityScreen::rebuild);
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this,
            &CommunityScreen::applyColors);
    connect(registry.read(allPalettesProvider), &HolderBase::changed, this, &CommunityScreen::applyColors);
    bindRetranslate(this, [this] { applyColors(); });
}

CommunityScreen::~CommunityScreen() = default;

void CommunityScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // Every opening reloads the feed from its start, with the current filter.
    QTimer::singleShot(0, this, [this] {
        m_registry.read(titleBarProvider)->set(t().community());
        spawn(m_feed->loadFeed(true), QStringLiteral("CommunityScreen.open"));
    });
}

QPushButton* CommunityScreen::filterChip(const QString& filter) const {
    for (QPushButton* chip : m_chips) {
        if (chip->property("filter").toString() == filter)
            return chip;
    }
    return nullptr;
}

bool CommunityScreen::showsMoreIndicator() const {
    return !m_more->isHidden();
}

void CommunityScreen::applyColors() {
    const ThemePalette palette = currentViewPalette(m_registry);
    const QColor background = palette.color(QStringLiteral("color-primary-700"), QColor(0x0F, 0x11, 0x17));
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::white);
    const QColor accent = palette.color(QStringLiteral("color-primary-500"), QColor(0x5B, 0x4E, 0xE8));
    m_colors = {accent, palette.color(QStringLiteral("color-border"), QColor(128, 128, 128, 77)), text};
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    setPalette(pal);
    QColor dim = text;
    dim.setAlphaF(0.6f);
    m_title->setText(t().community());
    m_title->setStyleSheet(QStringLiteral("color: %1; font-size: 22px; font-weight: 700;").arg(text.name()));
    m_refresh->setIcon(
        QIcon(tintedIcon(QStringLiteral("icons/glyph/icon-refresh.svg"), text, 22, devicePixelRatioF())));
    m_refresh->setToolTip(t().tooltipRefresh());
    m_refresh->setAccessibleName(t().tooltipRefresh());
    const QStringList labels{t().all(), t().pages(), t().notesMetricLabel()};
    for (int i = 0; i < m_chips.size(); ++i) {
        m_chips[i]->setText(labels.at(i));
        m_chips[i]->setStyleSheet(
            QStringLiteral(
                "QPushButton { color: %1; background: transparent; border: 1px solid rgba(158, 158, 158, "
                "0.35);"
                " border-radius: 16px; padding: 6px 16px; }"
                "QPushButton:checked { background: %2; color: white; font-weight: 600; border-color: %2; }"
                "QPushButton:focus { border: 2px solid %3; }")
                .arg(dim.name(QColor::HexArgb), accent.name(), text.name()));
    }
    m_errorIcon->setPixmap(tintedIcon(QStringLiteral("icons/glyph/icon-error.svg"), QColor(0xE5, 0x39, 0x35),
                                      48, devicePixelRatioF()));
    m_errorHeading->setText(QStringLiteral("Error loading community feed"));
    m_errorHeading->setStyleSheet(
        QStringLiteral("color: %1; font-size: 16px; font-weight: 600;").arg(text.name()));
    m_errorText->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(dim.name(QColor::HexArgb)));
    m_retry->setText(t().retry());
    m_retry->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
            " padding: 8px 20px; font-weight: 600; } QPushButton:focus { border: 2px solid white; }")
            .arg(accent.name()));
    QColor faint = text;
    faint.setAlphaF(0.3f);
    m_emptyIcon->setPixmap(
        tintedIcon(QStringLiteral("icons/glyph/icon-globe.svg"), faint, 64, devicePixelRatioF()));
    m_emptyTitle->setText(t().noCommunityPosts());
    m_emptyTitle->setStyleSheet(
        QStringLiteral("color: %1; font-size: 16px; font-weight: 600;").arg(text.name()));
    m_emptyHint->setText(t().shareFirstPost());
    m_emptyHint->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(dim.name(QColor::HexArgb)));
    // Cards carry their colours and texts; they are made again.
    m_shownPosts.clear();
    rebuild();
}

void CommunityScreen::rebuild() {
    const CommunityState& state = m_feed->state();
    for (QPushButton* chip : std::as_const(m_chips))
        chip->setChecked(chip->property("filter").toString() == state.filter);
    if (state.isLoading && state.posts.isEmpty()) {
        m_shown = Shown::Loading;
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    if (state.error) {
        m_shown = Shown::Error;
        m_errorText->setText(*state.error);
        m_stack->setCurrentWidget(m_errorView);
        return;
    }
    if (state.posts.isEmpty()) {
        m_shown = Shown::Empty;
        m_stack->setCurrentWidget(m_emptyView);
        return;
    }
    m_shown = Shown::List;
    // A page appended keeps the cards above it (and the reader's place).
    const bool appended = !m_shownPosts.isEmpty() && state.posts.size() >= m_shownPosts.size() &&
                          state.posts.mid(0, m_shownPosts.size()) == m_shownPosts;
    if (!appended) {
        qDeleteAll(m_cards);
        m_cards.clear();
        m_shownPosts.clear();
    }
    for (qsizetype i = m_shownPosts.size(); i < state.posts.size(); ++i) {
        const CommunityPost post = state.posts.at(i);
        auto* card = new CommunityPostCard(
            post, [this, post] { openPost(post); }, m_colors, m_listBody);
        m_list->insertWidget(m_list->indexOf(m_more), card);
        m_cards << card;
    }
    m_shownPosts = state.posts;
    m_more->setVisible(state.hasMore);
    m_stack->setCurrentWidget(m_scroll);
    QTimer::singleShot(0, this, &CommunityScreen::onScrolled);
}

void CommunityScreen::onScrolled() {
    if (m_shown != Shown::List)
        return;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    if (bar->value() >= bar->maximum() - 200)
        spawn(m_feed->loadMore(), QStringLiteral("CommunityScreen.loadMore"));
}

void CommunityScreen::openPost(const CommunityPost& post) {
    if (!post.publicToken || post.publicToken->isEmpty() || !m_navigate)
        return;
    m_navigate(
        routeLocation(post.isPage() ? RouteId::CommunityPage : RouteId::CommunityNote, {*post.publicToken}));
}
