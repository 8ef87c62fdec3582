/*
 * Shows one attached timeline and offers to detach it. The page works from the copy it was given
 * and does not follow the timer: the elapsed text is worked out once in the constructor, and the
 * timer provider is only looked up when detaching. Leaving by either button emits closed() before
 * the navigator is touched. The workspace is not part of the page; detach reads the selected one
 * at the moment of the click.
 */
#include "features/timer/screens/active_timeline_detail_page.h"

#include "core/providers/registry.h"
#include "core/router/route_table.h"
#include "core/router/ui/navigator_steps.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/clock.h"
#include "core/utils/duration_text.h"
#include "features/timer/providers/timer_provider.h"
#include "features/timer/widgets/timer_detail_widgets.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The square tile with the attachment's title.
class TitleTile final : public QWidget {
public:
    // The title is painted rather than held in a label, so the accessible name is what gives it to
    // a screen reader.
    TitleTile(QString title, QColor fill, QColor text, QWidget* parent)
        : QWidget(parent)
        , _title(std::move(title))
        , _fill(std::move(fill))
        , _text(std::move(text)) {
        setFixedSize(200, 200);
        setAccessibleName(_title);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_fill);
        // Drawn one pixel inside the widget so that the smoothed edge is not cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 18, 18);
        QFont bold = font();
        bold.setBold(true);
        bold.setPixelSize(20);
        p.setFont(bold);
        p.setPen(_text);
        const QRect inner = rect().adjusted(16, 16, -16, -16);
        const QStringList lines = elidedLines(bold, _title, inner.width(), 4);
        const int lineHeight = QFontMetrics(bold).height();
        // Centres the block of at most four lines. The inner square is 168 pixels high from y =
        // 16, so two lines of 24 pixels start at 16 + (168 - 48) / 2 = 76 and the second is drawn
        // at 100.
        int y = inner.top() + (inner.height() - lineHeight * int(lines.size())) / 2;
        for (const QString& line : lines) {
            p.drawText(QRect(inner.left(), y, inner.width(), lineHeight), Qt::AlignCenter, line);
            y += lineHeight;
        }
    }

private:
    QString _title;
    QColor _fill;
    QColor _text;
};
} // namespace

ActiveTimelineDetailPage::ActiveTimelineDetailPage(Registry& registry, ActiveTimeline timeline,
                                                   QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _timeline(std::move(timeline)) {
    setObjectName(QStringLiteral("ActiveTimelineDetailPage"));
    setAutoFillBackground(true);
    const TimerDetailColors colors = TimerDetailColors::current(registry);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _topBar = new TimerDetailTopBar(_timeline.title, colors, this);
    column->addWidget(_topBar);
    connect(_topBar, &TimerDetailTopBar::backRequested, this, &ActiveTimelineDetailPage::close);
    column->addStretch(1);
    column->addWidget(new TitleTile(_timeline.title, colors.panel, colors.text, this), 0, Qt::AlignHCenter);
    // Only the colons are changed, to stand apart from the digits: 05:12 becomes 05 : 12.
    const QString elapsed =
        formatDuration(TimerRules::elapsedSince(_timeline.startTime, Clock::current().now()))
            .replace(QLatin1Char(':'), QStringLiteral(" : "));
    _elapsed = new QLabel(elapsed, this);
    QFont mono = _elapsed->font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(28);
    _elapsed->setFont(mono);
    _elapsed->setAlignment(Qt::AlignCenter);
    QPalette pal = _elapsed->palette();
    pal.setColor(QPalette::WindowText, colors.text);
    _elapsed->setPalette(pal);
    column->addSpacing(16);
    column->addWidget(_elapsed);
    column->addSpacing(16);
    _detach = new QPushButton(this);
    _detach->setObjectName(QStringLiteral("detachButton"));
    _detach->setCursor(Qt::PointingHandCursor);
    // The button shows an icon without text, so its meaning is carried by the accessible name and
    // the tooltip.
    _detach->setAccessibleName(t().delete_());
    _detach->setToolTip(t().delete_());
    _detach->setFixedSize(64, 64);
    // The radius is half of the fixed 64 pixels, which makes the button a circle; the two must
    // change together.
    _detach->setStyleSheet(
        QStringLiteral("QPushButton { background: #D32F2F; border: none; border-radius: 32px; }"
                       "QPushButton:hover { background: #E53935; }"
                       "QPushButton:focus { border: 2px solid palette(window-text); }"));
    auto* detachRow = new QHBoxLayout(_detach);
    detachRow->setContentsMargins(0, 0, 0, 0);
    // Both colour tokens are overridden with white, so the icon does not follow the theme on the
    // fixed red ground.
    const ColorOverrides white{{QStringLiteral("color-text-primary"), QStringLiteral("#FFFFFF")},
                               {QStringLiteral("color-primary-700"), QStringLiteral("#FFFFFF")}};
    auto* icon = new ThemedSvgIcon(registry, QStringLiteral("assets/icons/ui-multi/icon-trashcan.svg"), 30,
                                   white, std::nullopt, _detach);
    // The icon is a child lying on top of the button. Letting mouse events through means that a
    // click on the icon still counts as a click on the button.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    detachRow->addWidget(icon, 0, Qt::AlignCenter);
    column->addWidget(_detach, 0, Qt::AlignHCenter);
    column->addStretch(2);
    connect(_detach, &QPushButton::clicked, this, &ActiveTimelineDetailPage::detach);
}

// Binds the page title on the first show only. The zero timer puts this off until control is back
// in the event loop, and having the page as its context cancels it if the page is destroyed first.
void ActiveTimelineDetailPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_shown)
        return;
    _shown = true;
    QTimer::singleShot(0, this, [this] {
        PageTitle::bind(_registry, this, [] { return QStringLiteral("Active Timeline"); })->refresh();
    });
}

// Without a selected workspace nothing is detached and the page stays open. Otherwise it leaves
// even when the attachment had already gone, since the exception for an unknown id is caught.
void ActiveTimelineDetailPage::detach() {
    const std::optional<QString> workspace = _registry.read(selectedWorkspaceIdProvider)->state();
    if (!workspace)
        return;
    try {
        _registry.read(timerProvider)->removeActiveTimeline(*workspace, _timeline.id);
    } catch (const std::exception&) {
        // Already gone (a reload of the timer drops every attachment): nothing is left to detach.
    }
    // Emitted before navigating and whether or not there is a navigator, so a listener is told
    // also when the page is used outside one.
    Q_EMIT closed();
    if (RootNavigator* navigator = RootNavigator::of(this))
        NavigatorSteps::popOr(navigator, RoutePaths::workspace(*workspace));
}

void ActiveTimelineDetailPage::close() {
    Q_EMIT closed();
    // Pops only while this page is the current one; otherwise the call would take away a different
    // page.
    if (RootNavigator* navigator = RootNavigator::of(this); navigator && navigator->currentPage() == this)
        navigator->pop();
}
