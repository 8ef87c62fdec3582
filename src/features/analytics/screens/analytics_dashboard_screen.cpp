#include "features/analytics/screens/analytics_dashboard_screen.h"

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/utils/asset_loader.h"
#include "core/utils/chart_rules.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/analytics/providers/analytics_provider.h"
#include "features/dashboard/widgets/bar_plot.h"
#include "features/dashboard/widgets/dashboard_card.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/page_title.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {
constexpr int kWideGrid = 600;

QString glyphFile(const QString& name) {
    QString file = name;
    file.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (file == QStringLiteral("sync"))
        file = QStringLiteral("refresh");
    else if (file == QStringLiteral("error-outline"))
        file = QStringLiteral("error");
    else if (file == QStringLiteral("web"))
        file = QStringLiteral("web-asset");
    return QStringLiteral("icons/glyph/icon-") + file + QStringLiteral(".svg");
}

QLabel* boldLabel(QWidget* parent, double scale = 1.15) {
    auto* label = new QLabel(parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
    return label;
}
} // namespace

FeatureGlyph::FeatureGlyph(const QString& name, const QColor& color, int size, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(size) {
    setFixedSize(size, size);
    m_svg = AssetLoader::current().load(glyphFile(name));
    m_svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
}

void FeatureGlyph::paintEvent(QPaintEvent*) {
    QSvgRenderer renderer(m_svg);
    if (!renderer.isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(rect()));
}

int AnalyticsDashboardScreen::columnsFor(int width) {
    return width >= kWideGrid ? 4 : 2;
}

AnalyticsDashboardScreen::AnalyticsDashboardScreen(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_analytics(registry.read(analyticsProvider))
    , m_title(boldLabel(this, 1.3))
    , m_refresh(new QPushButton(this))
    , m_stack(new QStackedLayout)
    , m_loading(new QWidget(this))
    , m_errorView(new QWidget(this))
    , m_errorTitle(boldLabel(m_errorView))
    , m_errorText(new QLabel(m_errorView))
    , m_retry(new QPushButton(m_errorView))
    , m_emptyView(new QLabel(this))
    , m_content(new QWidget)
    , m_grid(new QGridLayout)
    , m_chartCard(new DashboardCard)
    , m_chartTitle(boldLabel(m_chartCard))
    , m_chartEmpty(new QLabel(m_chartCard))
    , m_plot(nullptr)
    , m_recentTitle(nullptr)
    , m_noRecent(nullptr)
    , m_recentRows(new QVBoxLayout)
    , m_lastUpdated(new QLabel) {
    // Reached from the rail: the bar names this screen, not the place left.
    PageTitle::bind(registry, this, [] { return t().analyticsDashboard(); });
    setObjectName(QStringLiteral("AnalyticsDashboardScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // App bar: the title and the refresh action.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 12, 8);
    bar->addWidget(m_title, 1);
    m_refresh->setFixedSize(40, 40);
    m_refresh->setFlat(true);
    m_refresh->setCursor(Qt::PointingHandCursor);
    bar->addWidget(m_refresh);
    column->addLayout(bar);
    column->addLayout(m_stack, 1);

    auto* loadingLayout = new QVBoxLayout(m_loading);
    auto* spinner = new QProgressBar(m_loading);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(160, 6);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);

    auto* errorLayout = new QVBoxLayout(m_errorView);
    errorLayout->addStretch(1);
    auto* errorIcon = new FeatureGlyph(QStringLiteral("error_outline"), QColor(0xF44336), 48, m_errorView);
    errorLayout->addWidget(errorIcon, 0, Qt::AlignHCenter);
    m_errorTitle->setAlignment(Qt::AlignCenter);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    m_errorText->setTextFormat(Qt::PlainText);
    errorLayout->addWidget(m_errorTitle);
    errorLayout->addWidget(m_errorText);
    errorLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);

    m_emptyView->setAlignment(Qt::AlignCenter);
    m_emptyView->setWordWrap(true);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* contentColumn = new QVBoxLayout(m_content);
    contentColumn->setContentsMargins(16, 8, 16, 24);
    contentColumn->setSpacing(14);
    m_grid->setSpacing(10);
    contentColumn->addLayout(m_grid);

    BarPlot::Style style;
    style.showGrid = false;
    style.animationMs = 150;
    style.leftLabel = [](double v) { return ChartRules::wholeNumberLabel(v); };
    style.bottomLabel = [this](int i) {
        return i >= 0 && i < m_days.size() ? AnalyticsRules::weekdayName(m_days.at(i).date.date()) : QString();
    };
    m_plot = new BarPlot(style, m_chartCard);
    m_plot->setMinimumHeight(200);
    auto* chartCard = static_cast<DashboardCard*>(m_chartCard);
    m_chartEmpty->setAlignment(Qt::AlignCenter);
    chartCard->body()->addWidget(m_chartTitle);
    // The value axis names what the bars count.
    m_chartAxis = new QLabel(m_chartCard);
    m_chartAxis->setObjectName(QStringLiteral("chartAxisTitle"));
    chartCard->body()->addWidget(m_chartAxis);
    chartCard->body()->addWidget(m_chartEmpty);
    chartCard->body()->addWidget(m_plot);
    contentColumn->addWidget(m_chartCard);

    auto* recentCard = new DashboardCard;
    m_recentTitle = boldLabel(recentCard);
    m_noRecent = new QLabel(recentCard);
    m_noRecent->setAlignment(Qt::AlignCenter);
    recentCard->body()->addWidget(m_recentTitle);
    recentCard->body()->addWidget(m_noRecent);
    m_recentRows->setSpacing(6);
    recentCard->body()->addLayout(m_recentRows);
    contentColumn->addWidget(recentCard);
    m_lastUpdated->setAlignment(Qt::AlignCenter);
    QFont small = m_lastUpdated->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_lastUpdated->setFont(small);
    contentColumn->addWidget(m_lastUpdated);
    contentColumn->addStretch(1);
    scroll->setWidget(m_content);

    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_errorView);
    m_stack->addWidget(m_emptyView);
    m_stack->addWidget(scroll);

    connect(m_refresh, &QPushButton::clicked, this, &AnalyticsDashboardScreen::_refresh);
    connect(m_retry, &QPushButton::clicked, this, &AnalyticsDashboardScreen::_refresh);
    connect(m_analytics, &HolderBase::changed, this, &AnalyticsDashboardScreen::render);
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this, &AnalyticsDashboardScreen::render);
    connect(registry.read(allPalettesProvider), &HolderBase::changed, this, &AnalyticsDashboardScreen::render);
    render();
}

void AnalyticsDashboardScreen::_refresh() {
    spawn(m_analytics->_loadData(), QStringLiteral("AnalyticsDashboardScreen._refresh"));
}

void AnalyticsDashboardScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        render();
    QWidget::changeEvent(event);
}

void AnalyticsDashboardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (columnsFor(width()) != m_columns)
        layoutCards();
}

void AnalyticsDashboardScreen::layoutCards() {
    m_columns = columnsFor(width());
    for (QWidget* card : std::as_const(m_cards))
        m_grid->removeWidget(card);
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards.at(i), i / m_columns, i % m_columns);
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnStretch(c, c < m_columns ? 1 : 0);
}

void AnalyticsDashboardScreen::render() {
    const ThemePalette palette = currentViewPalette(m_registry);
    const QColor tint = palette.color(QStringLiteral("color-primary-300"), QColor(0xB4C6F2));
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::black);
    // Cards are the tint at a third of its strength over the page.
    const QColor page = this->palette().color(QPalette::Window);
    const QColor card = QColor::fromRgbF(page.redF() * 0.65f + tint.redF() * 0.35f, page.greenF() * 0.65f + tint.greenF() * 0.35f,
                                         page.blueF() * 0.65f + tint.blueF() * 0.35f);
    const QColor primary =
        legibleOn(palette.color(QStringLiteral("color-primary-500"), QColor(0x5B4EE8)), card, text);
    const AnalyticsState& state = m_analytics->state();

    m_title->setText(t().analyticsDashboard());
    setTextColor(m_title, text);
    m_refresh->setIcon(QIcon());
    {
        QPixmap icon(QSize(24, 24) * devicePixelRatioF());
        icon.setDevicePixelRatio(devicePixelRatioF());
        icon.fill(Qt::transparent);
        QByteArray svg = AssetLoader::current().load(QStringLiteral("icons/glyph/icon-refresh.svg"));
        svg.replace("currentColor", text.name().toLatin1());
        QSvgRenderer renderer(svg);
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, 24, 24));
        p.end();
        m_refresh->setIcon(QIcon(icon));
        m_refresh->setIconSize(QSize(24, 24));
    }
    m_refresh->setAccessibleName(t().retry());
    m_refresh->setToolTip(t().retry());

    if (state.isLoading) {
        m_bodyState = QStringLiteral("loading");
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (state.error) {
        m_bodyState = QStringLiteral("error");
        m_errorTitle->setText(t().errorLoadingAnalytics());
        m_errorText->setText(*state.error);
        setTextColor(m_errorTitle, text);
        setTextColor(m_errorText, text);
        m_retry->setText(t().retry());
        m_stack->setCurrentWidget(m_errorView);
        return;
    }
    if (!state.summary) {
        m_bodyState = QStringLiteral("empty");
        m_emptyView->setText(t().noDataAvailableAnalytics());
        setTextColor(m_emptyView, text);
        m_stack->setCurrentWidget(m_emptyView);
        return;
    }
    m_bodyState = QStringLiteral("content");
    m_stack->setCurrentIndex(3);

    // Card grid.
    const AnalyticsSummary& s = *state.summary;
    const struct {
        QString label;
        int value;
        const char* icon;
    } stats[] = {{t().workspaces(), s.totalWorkspaces, "workspaces"}, {t().notesMetricLabel(), s.notesToday, "description"},
                 {t().completedGoalsMetricLabel(), s.completedGoals, "flag"},  {t().timingsMetricLabel(), s.timingsToday, "timer"},
                 {t().events(), s.totalEvents, "event"},              {t().alarms(), s.totalAlarms, "alarm"},
                 {t().pages(), s.totalPages, "web"},                  {t().members(), s.totalMembers, "people"}};
    qDeleteAll(m_cards);
    m_cards.clear();
    for (const auto& stat : stats) {
        auto* card = new DashboardCard(m_content);
        card->setTint(tint);
        card->body()->setAlignment(Qt::AlignCenter);
        card->body()->addWidget(new FeatureGlyph(QString::fromLatin1(stat.icon), primary, 28, card), 0,
                                Qt::AlignHCenter);
        QLabel* value = boldLabel(card, 1.5);
        value->setText(QString::number(stat.value));
        value->setAlignment(Qt::AlignCenter);
        setTextColor(value, text);
        auto* label = new QLabel(stat.label, card);
        label->setAlignment(Qt::AlignCenter);
        setTextColor(label, text);
        card->body()->addWidget(value);
        card->body()->addWidget(label);
        m_cards << card;
    }
    layoutCards();

    // Daily chart.
    static_cast<DashboardCard*>(m_chartCard)->setTint(tint);
    m_days = state.dailyActivity.value_or(QList<DailyActivity>{});
    m_chartTitle->setText(t().dailyActivityLast7Days());
    m_chartAxis->setText(t().actionsPerDay());
    m_plot->setAccessibleName(t().actionsPerDay());
    QColor axisColor = text;
    axisColor.setAlphaF(0.7f);
    setTextColor(m_chartAxis, axisColor);
    m_chartAxis->setVisible(!m_days.isEmpty());
    m_chartEmpty->setText(t().noActivityDataAvailable());
    setTextColor(m_chartTitle, text);
    setTextColor(m_chartEmpty, text);
    m_chartEmpty->setVisible(m_days.isEmpty());
    m_chartTitle->setVisible(!m_days.isEmpty());
    m_plot->setVisible(!m_days.isEmpty());
    QList<double> counts;
    for (const DailyActivity& d : std::as_const(m_days))
        counts << d.count;
    BarPlot::Style style;
    style.bar = primary;
    style.text = text;
    style.grid = Qt::transparent;
    style.showGrid = false;
    style.animationMs = 150;
    style.leftLabel = [](double v) { return ChartRules::wholeNumberLabel(v); };
    style.bottomLabel = [this](int i) {
        return i >= 0 && i < m_days.size() ? AnalyticsRules::weekdayName(m_days.at(i).date.date()) : QString();
    };
    m_plot->setStyle(style);
    m_plot->setValues(counts, ChartRules::countBarScale(counts));

    // Recent activity.
    m_recentTitle->setText(t().recentActivityLabel());
    setTextColor(m_recentTitle, text);
    m_noRecent->setText(t().noRecentActivity());
    setTextColor(m_noRecent, text);
    static_cast<DashboardCard*>(m_recentTitle->parentWidget())->setTint(tint);
    qDeleteAll(m_tiles);
    m_tiles.clear();
    const QList<RecentActivity> recent = state.recentActivity.value_or(QList<RecentActivity>{});
    m_noRecent->setVisible(recent.isEmpty());
    const QDateTime now = Clock::current().now();
    for (const RecentActivity& a : recent) {
        auto* tile = new QWidget(m_content);
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(12);
        auto* badge = new QLabel(tile);
        badge->setFixedSize(36, 36);
        QColor fill = a.color();
        fill.setAlphaF(0.2);
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(fill.name(QColor::HexArgb)));
        auto* badgeLayout = new QHBoxLayout(badge);
        badgeLayout->setContentsMargins(0, 0, 0, 0);
        badgeLayout->addWidget(new FeatureGlyph(a.icon(), a.color(), 20, badge), 0, Qt::AlignCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* title = new ElidedLabel(a.featureText(t()), 1, tile);
        setTextColor(title, text);
        auto* sub = new ElidedLabel(a.actionText(t()), 1, tile);
        QColor dim = text;
        dim.setAlphaF(0.65);
        setTextColor(sub, dim);
        texts->addWidget(title);
        texts->addWidget(sub);
        auto* ago = new QLabel(AnalyticsRules::formatTimeAgo(now, a.timestamp, t()), tile);
        setTextColor(ago, dim);
        row->addWidget(badge);
        row->addLayout(texts, 1);
        row->addWidget(ago);
        m_recentRows->addWidget(tile);
        m_tiles << tile;
    }

    m_lastUpdated->setVisible(state.lastUpdated.has_value());
    if (state.lastUpdated)
        m_lastUpdated->setText(t().lastUpdatedLabel(AnalyticsRules::formatLastUpdated(*state.lastUpdated)));
    QColor dim = text;
    dim.setAlphaF(0.7);
    setTextColor(m_lastUpdated, dim);
}
