#include "features/timer/screens/active_timeline_detail_page.h"

#include "core/providers/registry.h"
#include "core/router/route_table.h"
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
    TitleTile(QString title, QColor fill, QColor text, QWidget* parent)
        : QWidget(parent)
        , m_title(std::move(title))
        , m_fill(std::move(fill))
        , m_text(std::move(text)) {
        setFixedSize(200, 200);
        setAccessibleName(m_title);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 18, 18);
        QFont bold = font();
        bold.setBold(true);
        bold.setPixelSize(20);
        p.setFont(bold);
        p.setPen(m_text);
        const QRect inner = rect().adjusted(16, 16, -16, -16);
        const QStringList lines = elidedLines(bold, m_title, inner.width(), 4);
        const int lineHeight = QFontMetrics(bold).height();
        int y = inner.top() + (inner.height() - lineHeight * int(lines.size())) / 2;
        for (const QString& line : lines) {
            p.drawText(QRect(inner.left(), y, inner.width(), lineHeight), Qt::AlignCenter, line);
            y += lineHeight;
        }
    }

private:
    QString m_title;
    QColor m_fill;
    QColor m_text;
};
} // namespace

ActiveTimelineDetailPage::ActiveTimelineDetailPage(Registry& registry, ActiveTimeline timeline, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_timeline(std::move(timeline)) {
    setObjectName(QStringLiteral("ActiveTimelineDetailPage"));
    setAutoFillBackground(true);
    const TimerDetailColors colors = TimerDetailColors::current(registry);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_topBar = new TimerDetailTopBar(m_timeline.title, colors, this);
    column->addWidget(m_topBar);
    connect(m_topBar, &TimerDetailTopBar::backRequested, this, &ActiveTimelineDetailPage::close);
    column->addStretch(1);
    column->addWidget(new TitleTile(m_timeline.title, colors.panel, colors.text, this), 0, Qt::AlignHCenter);
    const QString elapsed =
        formatDuration(TimerRules::elapsedSince(m_timeline.startTime, Clock::current().now()))
            .replace(QLatin1Char(':'), QStringLiteral(" : "));
    m_elapsed = new QLabel(elapsed, this);
    QFont mono = m_elapsed->font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(28);
    m_elapsed->setFont(mono);
    m_elapsed->setAlignment(Qt::AlignCenter);
    QPalette pal = m_elapsed->palette();
    pal.setColor(QPalette::WindowText, colors.text);
    m_elapsed->setPalette(pal);
    column->addSpacing(16);
    column->addWidget(m_elapsed);
    column->addSpacing(16);
    m_detach = new QPushButton(this);
    m_detach->setObjectName(QStringLiteral("detachButton"));
    m_detach->setCursor(Qt::PointingHandCursor);
    m_detach->setAccessibleName(t().delete_());
    m_detach->setToolTip(t().delete_());
    m_detach->setFixedSize(64, 64);
    m_detach->setStyleSheet(QStringLiteral("QPushButton { background: #D32F2F; border: none; border-radius: 32px; }"
                                           "QPushButton:hover { background: #E53935; }"
                                           "QPushButton:focus { border: 2px solid palette(window-text); }"));
    auto* detachRow = new QHBoxLayout(m_detach);
    detachRow->setContentsMargins(0, 0, 0, 0);
    const ColorOverrides white{{QStringLiteral("color-text-primary"), QStringLiteral("#FFFFFF")},
                               {QStringLiteral("color-primary-700"), QStringLiteral("#FFFFFF")}};
    auto* icon = new ThemedSvgIcon(registry, QStringLiteral("assets/icons/ui-multi/icon-trashcan.svg"), 30, white,
                                   std::nullopt, m_detach);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    detachRow->addWidget(icon, 0, Qt::AlignCenter);
    column->addWidget(m_detach, 0, Qt::AlignHCenter);
    column->addStretch(2);
    connect(m_detach, &QPushButton::clicked, this, &ActiveTimelineDetailPage::detach);
}

void ActiveTimelineDetailPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    QTimer::singleShot(0, this, [this] {
        PageTitle::bind(m_registry, this, [] { return QStringLiteral("Active Timeline"); })->refresh();
    });
}

void ActiveTimelineDetailPage::detach() {
    const std::optional<QString> workspace = m_registry.read(selectedWorkspaceIdProvider)->state();
    if (!workspace)
        return;
    try {
        m_registry.read(timerProvider)->removeActiveTimeline(*workspace, m_timeline.id);
    } catch (const std::exception&) {
        // Already gone (a reload of the timer drops every attachment): nothing is left to detach.
    }
    Q_EMIT closed();
    RootNavigator* navigator = RootNavigator::of(this);
    if (!navigator)
        return;
    if (navigator->canPop())
        navigator->pop();
    else
        navigator->go(RoutePaths::workspace(*workspace));
}

void ActiveTimelineDetailPage::close() {
    Q_EMIT closed();
    if (RootNavigator* navigator = RootNavigator::of(this); navigator && navigator->currentPage() == this)
        navigator->pop();
}
