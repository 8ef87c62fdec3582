/*
 * Paints a pill-shaped bar over the bottom of its parent and fills it with four navigation items.
 * The items are rebuilt whole whenever the index, a colour or the language changes, while the
 * position follows the parent's size through an event filter. A tap passes the navigator's leave
 * check before it touches the selected workspace or the route. Painting, icon colours and label
 * contrast all start from the same derived bar colour.
 */
#include "app/shell/floating_bottom_nav.h"

#include "app/shell/nav_item.h"
#include "app/shell/shell_environment.h"
#include "app/shell/shell_panel.h"
#include "core/managers/icon_style_manager.h"
#include "core/router/navigation_rules.h"
#include "core/router/route_table.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/color_utils.h"
#include "core/utils/material_scheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace {
struct NavEntry {
    const char* asset;
    const char* textKey; // nullptr: the fixed label below
    const char* fixedLabel;
};

// By navigation index: settings, analytics, community, workspaces.
constexpr NavEntry items[] = {
    {"assets/icons/ui-multi/icon-setting.svg", "settings", nullptr},
    {"assets/icons/ui/icon-bar-chart.svg", "analytics", nullptr},
    {"assets/icons/ui/icon-rocket.svg", "community", nullptr},
    {"assets/icons/ui-multi/icon-timeline.svg", "spaces", nullptr},
};
} // namespace

FloatingBottomNav::FloatingBottomNav(int navIndex, const QColor& accentColor, const QColor& activeColor,
                                     const QColor& textColor, ShellEnvironment& env, QWidget* parent)
    : QWidget(parent)
    , _navIndex(navIndex)
    , _accent(accentColor)
    , _active(activeColor)
    , _text(textColor)
    , _env(env)
    , _row(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("floatingBottomNav"));
    setAttribute(Qt::WA_StyledBackground, false);
    _row->setContentsMargins(8, 0, 8, 0);
    _row->setSpacing(4);
    // An item keeps the label it was built with, so a new language needs new items.
    connect(_env.textsChanged(), &HolderBase::changed, this, &FloatingBottomNav::rebuildItems);
    // The bar sits in no layout of its parent, so it has to watch the parent's resizes itself.
    if (parent)
        parent->installEventFilter(this);
    rebuildItems();
    place();
}

void FloatingBottomNav::setState(int navIndex, const QColor& accentColor, const QColor& activeColor,
                                 const QColor& textColor) {
    // Equal values keep the present items; new ones would start the selected item's fade from zero
    // again.
    if (navIndex == _navIndex && accentColor == _accent && activeColor == _active && textColor == _text)
        return;
    _navIndex = navIndex;
    _accent = accentColor;
    _active = activeColor;
    _text = textColor;
    rebuildItems();
    // The new items paint themselves, but the bar behind them also depends on the accent.
    update();
}

void FloatingBottomNav::rebuildItems() {
    while (QLayoutItem* item = _row->takeAt(0)) {
        // takeAt() hands over the layout item, which does not own its widget, so the two are freed
        // separately. The widget is only retired because its own tap may have led here.
        retire(item->widget());
        delete item;
    }
    for (int index = 0; index < 4; ++index) {
        const NavEntry& entry = items[index];
        // An index outside 0 to 3 leaves all four unselected.
        const bool selected = index == _navIndex;
        // A selected item's icon takes the active colour wherever it uses the palette's strong
        // tones; an unselected one only recolours its text tone.
        QHash<QString, QString> colors;
        if (selected) {
            // Its one colour stands out (3:1) from its shade on the bar and from its own fill.
            const QColor shade = composited(withOpacity(_active, NavItem::selectedShade), barColor());
            const ColorOverrides chosen =
                chosenMarkColors(shade, NavigationRules::selectedIconColor(_accent, _active, _text));
            for (const auto& [token, colour] : chosen.entries())
                colors.insert(token, colour);
        } else {
            // Its lines stand out (3:1) from the bar.
            colors.insert(QStringLiteral("color-text-primary"),
                          ColorToHex::toHex(readableOn(barColor(), _text, 3.0)));
        }
        const QString label = entry.textKey ? _env.text(QString::fromLatin1(entry.textKey))
                                            : QString::fromLatin1(entry.fixedLabel);
        auto* item = new NavItem(
            _env.createIcon(QString::fromLatin1(entry.asset), colors, QSize(24, 24)), label, selected,
            _active, _text, [this, index] { tap(index); }, this);
        item->setObjectName(QStringLiteral("navItem%1").arg(index));
        // The item stores a copy, so a changed accent reaches the label through a rebuild.
        item->setGround(barColor());
        // Equal stretch: at the full 500 pixels, 500 - 16 of margins - 12 of gaps leaves 472, or
        // 118 for each item.
        _row->addWidget(item, 1);
    }
}

void FloatingBottomNav::tap(int index) {
    RootNavigator* navigator = RootNavigator::of(this);
    if (!navigator)
        return;
    // Asked before anything changes: staying keeps the workspace selected too.
    navigator->leavePagesThen(this, [this, navigator, index] {
        // Passed to each go() below because leavePagesThen() has already put the question.
        constexpr RootNavigator::Leave asked = RootNavigator::Leave::Now;
        // Analytics and community clear the selected workspace, settings keeps it. A later tap on
        // the workspaces item therefore returns to the same workspace after settings, but opens
        // the list after the other two unless one was selected again.
        switch (index) {
        case NavigationRules::SettingsIndex:
            navigator->go(RoutePaths::settings, asked);
            break;
        case NavigationRules::AnalyticsIndex:
            _env.selectedWorkspaceId()->set(std::nullopt);
            navigator->go(RoutePaths::analytics, asked);
            break;
        case NavigationRules::CommunityIndex:
            _env.selectedWorkspaceId()->set(std::nullopt);
            navigator->go(RoutePaths::community, asked);
            break;
        default:
            if (const std::optional<QString> selected = _env.selectedWorkspaceId()->state())
                navigator->go(RoutePaths::workspace(*selected), asked);
            else
                navigator->go(RoutePaths::workspaces, asked);
            break;
        }
    });
}

void FloatingBottomNav::place() {
    const QWidget* host = parentWidget();
    if (!host)
        return;
    // Below the cap the side gaps equal the bottom margin. Once the cap applies, a 700-pixel host
    // puts the pill at x = (700 - 500) / 2 = 100. A host narrower than both margins makes w
    // negative, hence the clamp to 0 in the next step.
    const int w = qMin(maxWidth, host->width() - 2 * bottomMargin);
    setGeometry((host->width() - w) / 2, host->height() - height - bottomMargin, qMax(0, w), height);
    raise();
}

bool FloatingBottomNav::eventFilter(QObject* watched, QEvent* event) {
    // The resize is only observed: the base class returns false, so the parent still handles it.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

// The accent at 85 % over the page colour, not over whatever scrolls beneath: row text passing
// under the bar would otherwise run into its labels.
QColor FloatingBottomNav::barColor() const {
    QColor page = palette().color(QPalette::Window);
    // The window colour may carry its own alpha; as the backdrop of the blend it has to be opaque.
    page.setAlpha(255);
    return composited(withOpacity(_accent, 0.85), page);
}

void FloatingBottomNav::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(barColor());
    // A radius of half the height rounds the ends into half circles.
    p.drawRoundedRect(QRectF(rect()), height / 2.0, height / 2.0);
}
