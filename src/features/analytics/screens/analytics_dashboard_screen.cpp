/*
 * Shows the analytics state as one of four stacked pages: progress, error, no data, or the content
 * with figure cards, a chart and recent actions. The constructor builds the lasting widgets and
 * ends with render(), which runs again after each change of state, palette or language. For the
 * content page, render() deletes and rebuilds the figure cards and activity rows, while the chart
 * is kept and given new values. The buttons only start a load; its outcome comes back through the
 * notifier's change signal. Resizing merely rearranges the cards.
 */
#include "features/analytics/screens/analytics_dashboard_screen.h"

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/utils/asset_loader.h"
#include "core/utils/chart_rules.h"
#include "core/utils/clock.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "features/analytics/providers/analytics_provider.h"
#include "features/dashboard/widgets/bar_plot.h"
#include "features/dashboard/widgets/dashboard_card.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/tinted_icon.h"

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
// Width in logical pixels from which the cards stand in four columns.
constexpr int kWideGrid = 600;

// Underscores become dashes first, so the special names below are compared in their dashed form.
// "person_add" gives icon-person-add.svg, while "web" is stored under another name and gives
// icon-web-asset.svg.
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

// The scale multiplies the label's default size, so headings follow the application font: 10 pt at
// 1.15 becomes 11.5 pt.
QLabel* boldLabel(QWidget* parent, double scale = 1.15) {
    auto* label = new QLabel(parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
    return label;
}
} // namespace

// The colour is written into the SVG text once, in place of "currentColor", so another colour
// needs a new glyph. HexRgb leaves out any alpha, so the glyph is drawn opaque.
FeatureGlyph::FeatureGlyph(const AssetLoader& assets, const QString& name, const QColor& color, int size,
                           QWidget* parent)
    : QWidget(parent)
    , _name(name)
    , _size(size) {
    setFixedSize(size, size);
    _svg = assets.load(glyphFile(name));
    _svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
}

// The SVG is drawn at the widget's current size on each paint. Data that does not parse leaves the
// widget blank.
void FeatureGlyph::paintEvent(QPaintEvent*) {
    QSvgRenderer renderer(_svg);
    if (!renderer.isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(rect()));
}

// The limit itself counts as wide: 600 gives four columns, 599 gives two.
int AnalyticsDashboardScreen::columnsFor(int width) {
    return width >= kWideGrid ? 4 : 2;
}

// Members are initialised in the order the class declares them, whatever the order of this list.
// _errorView and _chartCard must therefore be declared before the labels that take them as parent.
AnalyticsDashboardScreen::AnalyticsDashboardScreen(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _analytics(registry.read(analyticsProvider))
    , _title(boldLabel(this, 1.3))
    , _refreshButton(new QPushButton(this))
    , _stack(new QStackedLayout)
    , _loading(new QWidget(this))
    , _errorView(new QWidget(this))
    , _errorTitle(boldLabel(_errorView))
    , _errorText(new QLabel(_errorView))
    , _retry(new QPushButton(_errorView))
    , _emptyView(new QLabel(this))
    , _content(new QWidget)
    , _grid(new QGridLayout)
    , _chartCard(new DashboardCard)
    , _chartTitle(boldLabel(_chartCard))
    , _chartEmpty(new QLabel(_chartCard))
    , _plot(nullptr)
    , _recentTitle(nullptr)
    , _noRecent(nullptr)
    , _recentRows(new QVBoxLayout)
    , _lastUpdated(new QLabel) {
    // Reached from the rail: the bar names this screen, not the place left.
    PageTitle::bind(registry, this, [] { return t().analyticsDashboard(); });
    setObjectName(QStringLiteral("AnalyticsDashboardScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // App bar: the title and the refresh action.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 12, 8);
    bar->addWidget(_title, 1);
    _refreshButton->setFixedSize(40, 40);
    _refreshButton->setFlat(true);
    _refreshButton->setCursor(Qt::PointingHandCursor);
    bar->addWidget(_refreshButton);
    column->addLayout(bar);
    column->addLayout(_stack, 1);

    auto* loadingLayout = new QVBoxLayout(_loading);
    auto* spinner = new QProgressBar(_loading);
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(160, 6);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);

    auto* errorLayout = new QVBoxLayout(_errorView);
    errorLayout->addStretch(1);
    auto* errorIcon = new FeatureGlyph(*_registry.read(assetLoaderProvider), QStringLiteral("error_outline"),
                                       QColor(0xF44336), 48, _errorView);
    errorLayout->addWidget(errorIcon, 0, Qt::AlignHCenter);
    _errorTitle->setAlignment(Qt::AlignCenter);
    _errorText->setAlignment(Qt::AlignCenter);
    _errorText->setWordWrap(true);
    // The text comes from an exception, so characters that look like markup must be shown as they
    // are.
    _errorText->setTextFormat(Qt::PlainText);
    errorLayout->addWidget(_errorTitle);
    errorLayout->addWidget(_errorText);
    errorLayout->addWidget(_retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);

    _emptyView->setAlignment(Qt::AlignCenter);
    _emptyView->setWordWrap(true);

    auto* scroll = new QScrollArea(this);
    makePlainVerticalScroll(scroll);
    bindRetranslate(scroll, [scroll] { scroll->setAccessibleName(t().analyticsDashboard()); });
    auto* contentColumn = new QVBoxLayout(_content);
    contentColumn->setContentsMargins(16, 8, 16, 24);
    contentColumn->setSpacing(14);
    _grid->setSpacing(10);
    contentColumn->addLayout(_grid);

    // A first style without colours, enough to construct the plot. render() replaces it before the
    // constructor returns.
    BarPlot::Style style;
    style.showGrid = false;
    style.animationMs = 150;
    style.leftLabel = [](double v) { return ChartRules::wholeNumberLabel(v); };
    // The plot asks by bar index. The label is looked up in _days at that moment, not copied, so
    // it follows later loads; the range check also covers the time before any day is present.
    style.bottomLabel = [this](int i) {
        return i >= 0 && i < _days.size() ? AnalyticsRules::weekdayName(_days.at(i).date.date()) : QString();
    };
    _plot = new BarPlot(style, _chartCard);
    _plot->setMinimumHeight(200);
    // The member has a more general type; the cast holds because the initialiser list creates a
    // DashboardCard.
    auto* chartCard = static_cast<DashboardCard*>(_chartCard);
    _chartEmpty->setAlignment(Qt::AlignCenter);
    chartCard->body()->addWidget(_chartTitle);
    // The value axis names what the bars count.
    _chartAxis = new QLabel(_chartCard);
    _chartAxis->setObjectName(QStringLiteral("chartAxisTitle"));
    chartCard->body()->addWidget(_chartAxis);
    chartCard->body()->addWidget(_chartEmpty);
    chartCard->body()->addWidget(_plot);
    contentColumn->addWidget(_chartCard);

    auto* recentCard = new DashboardCard;
    _recentTitle = boldLabel(recentCard);
    _noRecent = new QLabel(recentCard);
    _noRecent->setAlignment(Qt::AlignCenter);
    recentCard->body()->addWidget(_recentTitle);
    recentCard->body()->addWidget(_noRecent);
    _recentRows->setSpacing(6);
    recentCard->body()->addLayout(_recentRows);
    contentColumn->addWidget(recentCard);
    _lastUpdated->setAlignment(Qt::AlignCenter);
    QFont small = _lastUpdated->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    _lastUpdated->setFont(small);
    contentColumn->addWidget(_lastUpdated);
    contentColumn->addStretch(1);
    // _content was made without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(_content);

    // The order fixes the page indexes. The scroll area is a local variable, so render() selects
    // it as index 3, and a page inserted before it would break that.
    _stack->addWidget(_loading);
    _stack->addWidget(_errorView);
    _stack->addWidget(_emptyView);
    _stack->addWidget(scroll);

    connect(_refreshButton, &QPushButton::clicked, this, &AnalyticsDashboardScreen::_refresh);
    connect(_retry, &QPushButton::clicked, this, &AnalyticsDashboardScreen::_refresh);
    connect(_analytics, &HolderBase::changed, this, &AnalyticsDashboardScreen::render);
    // Colours can change because another palette is chosen or because the set of palettes changes,
    // so both are followed.
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this,
            &AnalyticsDashboardScreen::render);
    connect(registry.read(allPalettesProvider), &HolderBase::changed, this,
            &AnalyticsDashboardScreen::render);
    // Must stay last: render() uses _plot, _recentTitle and _noRecent, which are null until the
    // body above has made them. It also shows a state that was loaded before this screen existed.
    render();
}

// Nothing waits for the load here. Its success or failure arrives as a state change and leads to
// render().
void AnalyticsDashboardScreen::_refresh() {
    spawn(_analytics->_loadData(), QStringLiteral("AnalyticsDashboardScreen._refresh"));
}

// The texts are set in render(), so a new language needs no more than another run of it.
void AnalyticsDashboardScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        render();
    QWidget::changeEvent(event);
}

// Grid places depend only on the column count, so most steps of a resize need no new arrangement.
void AnalyticsDashboardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (columnsFor(width()) != _columns)
        layoutCards();
}

// Taking a card out of the grid does not delete it, so the same widgets are placed again. Card 5
// goes to row 1, column 1 with four columns, and to row 2, column 1 with two.
void AnalyticsDashboardScreen::layoutCards() {
    _columns = columnsFor(width());
    for (QWidget* card : std::as_const(_cards))
        _grid->removeWidget(card);
    for (int i = 0; i < _cards.size(); ++i)
        _grid->addWidget(_cards.at(i), i / _columns, i % _columns);
    // All four stretches are written each time. Otherwise columns 2 and 3 would keep theirs after
    // a change from four columns to two and hold empty space.
    for (int c = 0; c < 4; ++c)
        _grid->setColumnStretch(c, c < _columns ? 1 : 0);
}

// Colours and the title bar are set first, since every page shares them. Then the first match
// decides: loading, then an error, then missing figures. An error therefore hides figures that are
// still in the state, and a reload that keeps isLoading false leaves the content in view.
void AnalyticsDashboardScreen::render() {
    const ThemePalette palette = currentViewPalette(_registry);
    const QColor tint = palette.color(QStringLiteral("color-primary-300"), QColor(0xB4C6F2));
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::black);
    // Cards are the tint at a third of its strength over the page.
    const QColor page = this->palette().color(QPalette::Window);
    // This colour paints nothing itself; it is the ground on which the text and glyph colours
    // below are checked. A channel of 1.0 on the page and 0.6 in the tint gives 0.65 + 0.21 =
    // 0.86.
    const QColor card = QColor::fromRgbF(page.redF() * 0.65f + tint.redF() * 0.35f,
                                         page.greenF() * 0.65f + tint.greenF() * 0.35f,
                                         page.blueF() * 0.65f + tint.blueF() * 0.35f);
    // Icons and bars in the accent, as far as it stands out on the cards.
    const QColor primary =
        readableOn(card, palette.color(QStringLiteral("color-primary-500"), QColor(0x5B4EE8)), 3.0);
    const AnalyticsState& state = _analytics->state();

    _title->setText(t().analyticsDashboard());
    setTextColor(_title, page, text);
    _refreshButton->setIcon(QIcon(tintedIcon(QStringLiteral("icons/glyph/icon-refresh.svg"),
                                             readableOn(page, text, 3.0), 24, devicePixelRatioF())));
    _refreshButton->setIconSize(QSize(24, 24));
    // Named for what it does; "Retry" is the error view's button.
    _refreshButton->setAccessibleName(t().tooltipRefresh());
    _refreshButton->setToolTip(t().tooltipRefresh());

    if (state.isLoading) {
        _bodyState = QStringLiteral("loading");
        _stack->setCurrentWidget(_loading);
        return;
    }
    if (state.error) {
        _bodyState = QStringLiteral("error");
        _errorTitle->setText(t().errorLoadingAnalytics());
        // Safe to dereference only inside this branch, which has tested that an error is set.
        _errorText->setText(*state.error);
        setTextColor(_errorTitle, page, text);
        setTextColor(_errorText, page, text);
        _retry->setText(t().retry());
        _stack->setCurrentWidget(_errorView);
        return;
    }
    if (!state.summary) {
        _bodyState = QStringLiteral("empty");
        _emptyView->setText(t().noDataAvailableAnalytics());
        setTextColor(_emptyView, page, text);
        _stack->setCurrentWidget(_emptyView);
        return;
    }
    _bodyState = QStringLiteral("content");
    // Index 3 is the scroll area, the fourth page added in the constructor.
    _stack->setCurrentIndex(3);

    // Card grid.
    const AnalyticsSummary& s = *state.summary;
    // The order here is the order on screen, because layoutCards places the cards by their index.
    // The icon names pass through glyphFile, so they use the same spelling as those from iconFor.
    const struct {
        QString label;
        int value;
        const char* icon;
    } stats[] = {{t().workspaces(), s.totalWorkspaces, "workspaces"},
                 {t().notesMetricLabel(), s.notesToday, "description"},
                 {t().completedGoalsMetricLabel(), s.completedGoals, "flag"},
                 {t().timingsMetricLabel(), s.timingsToday, "timer"},
                 {t().events(), s.totalEvents, "event"},
                 {t().alarms(), s.totalAlarms, "alarm"},
                 {t().pages(), s.totalPages, "web"},
                 {t().members(), s.totalMembers, "people"}};
    // Deleting a widget also takes it out of its layout. The list must be cleared at once, as
    // layoutCards walks it and would otherwise meet deleted cards.
    qDeleteAll(_cards);
    _cards.clear();
    for (const auto& stat : stats) {
        auto* card = new DashboardCard(_content);
        card->setTint(tint);
        card->body()->setAlignment(Qt::AlignCenter);
        card->body()->addWidget(new FeatureGlyph(*_registry.read(assetLoaderProvider),
                                                 QString::fromLatin1(stat.icon), primary, 28, card),
                                0, Qt::AlignHCenter);
        QLabel* value = boldLabel(card, 1.5);
        value->setText(QString::number(stat.value));
        value->setAlignment(Qt::AlignCenter);
        // Contrast is checked against the ground the card itself reports, read after its tint has
        // been set.
        setTextColor(value, card->ground(), text);
        auto* label = new QLabel(stat.label, card);
        label->setAlignment(Qt::AlignCenter);
        setTextColor(label, card->ground(), text);
        card->body()->addWidget(value);
        card->body()->addWidget(label);
        _cards << card;
    }
    // Needed after every rebuild, not just after a resize: until this call the new cards are in no
    // grid cell.
    layoutCards();

    // Daily chart.
    static_cast<DashboardCard*>(_chartCard)->setTint(tint);
    // Set before the plot gets its values, because the bottom labels read _days. A missing series
    // counts as an empty one, which shows the message in place of the title, the axis name and the
    // plot.
    _days = state.dailyActivity.value_or(QList<DailyActivity>{});
    _chartTitle->setText(t().dailyActivityLast7Days());
    _chartAxis->setText(t().actionsPerDay());
    _plot->setAccessibleName(t().actionsPerDay());
    // The softer texts keep their softness only as far as they still read on the card.
    setTextColor(_chartAxis, card, withOpacity(text, 0.7));
    _chartAxis->setVisible(!_days.isEmpty());
    _chartEmpty->setText(t().noActivityDataAvailable());
    setTextColor(_chartTitle, card, text);
    setTextColor(_chartEmpty, card, text);
    _chartEmpty->setVisible(_days.isEmpty());
    _chartTitle->setVisible(!_days.isEmpty());
    _plot->setVisible(!_days.isEmpty());
    QList<double> counts;
    for (const DailyActivity& d : std::as_const(_days))
        counts << d.count;
    // setStyle gets a complete new style, so the settings and label functions from the constructor
    // are given again along with the colours.
    BarPlot::Style style;
    style.bar = primary;
    style.text = readableOn(card, text, smallTextRatio);
    style.grid = Qt::transparent;
    style.showGrid = false;
    style.animationMs = 150;
    style.leftLabel = [](double v) { return ChartRules::wholeNumberLabel(v); };
    style.bottomLabel = [this](int i) {
        return i >= 0 && i < _days.size() ? AnalyticsRules::weekdayName(_days.at(i).date.date()) : QString();
    };
    _plot->setStyle(style);
    // The scale is derived from the same counts as the bars, so both have to be passed together.
    _plot->setValues(counts, ChartRules::countBarScale(counts));

    // Recent activity.
    _recentTitle->setText(t().recentActivityLabel());
    setTextColor(_recentTitle, card, text);
    _noRecent->setText(t().noRecentActivity());
    setTextColor(_noRecent, card, text);
    // The card was a local variable in the constructor and is reached as the title's parent. The
    // cast holds only while the title sits directly in that DashboardCard.
    static_cast<DashboardCard*>(_recentTitle->parentWidget())->setTint(tint);
    // As with the cards, deleting a row removes it from its layout, and its badge, glyph and
    // labels go with it as children.
    qDeleteAll(_tiles);
    _tiles.clear();
    const QList<RecentActivity> recent = state.recentActivity.value_or(QList<RecentActivity>{});
    _noRecent->setVisible(recent.isEmpty());
    // One moment serves all rows, so their ages are measured alike.
    const QDateTime now = Clock::current().now();
    for (const RecentActivity& a : recent) {
        auto* tile = new QWidget(_content);
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(12);
        auto* badge = new QLabel(tile);
        badge->setFixedSize(36, 36);
        // A fifth of the feature's colour. The alpha has to survive into the stylesheet, hence
        // HexArgb below.
        const QColor fill = withOpacity(a.color(), 0.2);
        // The radius is half of the badge's 36 pixels, which makes it a circle.
        badge->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 18px;").arg(fill.name(QColor::HexArgb)));
        auto* badgeLayout = new QHBoxLayout(badge);
        badgeLayout->setContentsMargins(0, 0, 0, 0);
        // The fill is translucent, so the glyph's contrast is measured against the fill mixed over
        // the card, which is what lies behind it on screen.
        badgeLayout->addWidget(
            new FeatureGlyph(*_registry.read(assetLoaderProvider), a.icon(),
                             readableOn(blendColors(fill, card, fill.alphaF()), a.color(), 3.0), 20, badge),
            0, Qt::AlignCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        // One line, shortened when too long, so a long label cannot push the age out of the row.
        auto* title = new ElidedLabel(a.featureText(t()), 1, tile);
        setTextColor(title, card, text);
        auto* sub = new ElidedLabel(a.actionText(t()), 1, tile);
        const QColor dim = withOpacity(text, 0.65);
        // The second line and the age are softer than the title, but the colour still goes through
        // setTextColor with the card as ground.
        setTextColor(sub, card, dim);
        texts->addWidget(title);
        texts->addWidget(sub);
        auto* ago = new QLabel(AnalyticsRules::formatTimeAgo(now, a.timestamp, t()), tile);
        setTextColor(ago, card, dim);
        row->addWidget(badge);
        // The texts take the spare width, which lines up the ages at the row's end.
        row->addLayout(texts, 1);
        row->addWidget(ago);
        _recentRows->addWidget(tile);
        _tiles << tile;
    }

    // The time belongs to the last load that succeeded, since a failed one leaves it unchanged.
    // Before that there is none, and the label is hidden.
    _lastUpdated->setVisible(state.lastUpdated.has_value());
    if (state.lastUpdated)
        _lastUpdated->setText(t().lastUpdatedLabel(AnalyticsRules::formatLastUpdated(*state.lastUpdated)));
    // This label lies below the cards, so its ground is the page and not the card colour.
    setTextColor(_lastUpdated, page, withOpacity(text, 0.7));
}
