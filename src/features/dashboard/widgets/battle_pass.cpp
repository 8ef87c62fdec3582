#include "features/dashboard/widgets/battle_pass.h"

#include "features/home/models/home_rules.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/key_activation.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kItemWidth = 50;
constexpr int kItemHeight = 96;
constexpr int kCircle = 36;
} // namespace

BattlePassDay::BattlePassDay(const DayActivity& day, const QColor& text, QWidget* parent)
    : QWidget(parent)
    , m_day(day)
    , m_text(text)
    , m_today(day.isToday()) {
    setFixedSize(kItemWidth, kItemHeight);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(HomeRules::formatDateKey(day.date) + QLatin1Char(' ') + day.timeFormatted());
    KeyActivation::install(this, [this] { Q_EMIT activated(m_day); });
}

QColor BattlePassDay::circleFill() const {
    if (m_today)
        return QColor::fromRgba(kAccent);
    QColor c = QColor::fromRgba(m_day.seconds > 0 ? kGreen : kGrey);
    c.setAlphaF(0.25);
    return c;
}

void BattlePassDay::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT activated(m_day);
    QWidget::mouseReleaseEvent(event);
}

void BattlePassDay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_today) {
        QColor bg = QColor::fromRgba(kAccent);
        bg.setAlphaF(0.15);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 0, -2, 0), 12, 12);
    }
    const QRectF circle((width() - kCircle) / 2.0, 6, kCircle, kCircle);
    QPen border;
    if (m_today)
        border = QPen(Qt::white, 2);
    else if (m_day.seconds > 0)
        border = QPen(QColor::fromRgba(kGreen), 2);
    else
        border = QPen(QColor::fromRgba(kGrey), 1);
    p.setPen(border);
    p.setBrush(circleFill());
    p.drawEllipse(circle);
    QFont number = font();
    number.setBold(m_today);
    p.setFont(number);
    p.setPen(m_today ? QColor(Qt::white) : m_text);
    p.drawText(circle, Qt::AlignCenter, QString::number(m_day.date.date().day()));
    QFont small = font();
    small.setPointSizeF(std::max(7.0, small.pointSizeF() * 0.85));
    p.setFont(small);
    p.setPen(m_text);
    p.drawText(QRectF(0, circle.bottom() + 4, width(), 20), Qt::AlignHCenter | Qt::AlignTop, m_day.timeFormatted());
    p.drawText(QRectF(0, circle.bottom() + 24, width(), 20), Qt::AlignHCenter | Qt::AlignTop, m_day.dayShort());
}

BattlePass::BattlePass(QWidget* parent)
    : DashboardCard(parent)
    , m_title(new QLabel(this))
    , m_empty(new QLabel(this))
    , m_scroll(new QScrollArea(this))
    , m_row(new QWidget)
    , m_rowLayout(new QHBoxLayout(m_row)) {
    setObjectName(QStringLiteral("BattlePass"));
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    m_title->setFont(bold);
    m_empty->setAlignment(Qt::AlignCenter);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(2);
    m_scroll->setWidget(m_row);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFixedHeight(kItemHeight + 16);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    body()->addWidget(m_title);
    body()->addWidget(m_empty);
    body()->addWidget(m_scroll);
    retranslate();
}

void BattlePass::setDays(const QList<DayActivity>& days, const QColor& text, const QColor& stripTint) {
    setTint(stripTint);
    setTextColor(m_title, text);
    setTextColor(m_empty, text);
    const QList<DayActivity> kept = days.size() > kMaxDays ? days.mid(days.size() - kMaxDays) : days;
    if (kept == m_days && text == m_text && !m_items.isEmpty())
        return;
    m_days = kept;
    m_text = text;
    qDeleteAll(m_items);
    m_items.clear();
    while (QLayoutItem* item = m_rowLayout->takeAt(0))
        delete item;
    for (const DayActivity& day : std::as_const(m_days)) {
        auto* item = new BattlePassDay(day, text, m_row);
        connect(item, &BattlePassDay::activated, this, [this](const DayActivity& d) {
            if (m_onTap)
                m_onTap(HomeActivity{HomeRules::formatDateKey(d.date), d.seconds});
        });
        m_rowLayout->addWidget(item);
        m_items << item;
    }
    m_rowLayout->addStretch(1);
    const bool empty = m_days.isEmpty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    // Today sits at the end of the row: keep it in view.
    QTimer::singleShot(0, this, [this] {
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        bar->setValue(layoutDirection() == Qt::RightToLeft ? bar->minimum() : bar->maximum());
    });
}

void BattlePass::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    DashboardCard::changeEvent(event);
}

void BattlePass::retranslate() {
    m_title->setText(t().activityStreak());
    m_empty->setText(t().noActivityData());
}
