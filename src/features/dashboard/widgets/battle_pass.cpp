/*
 * Shows recent days of activity as a sideways scrolling row inside a dashboard card. setDays()
 * rebuilds the day widgets when the days or colours differ. Each widget paints itself and emits
 * its day on a click or key press, and the strip passes that on to the tap callback as a
 * HomeActivity. Text colours are chosen against the blended colour that is really behind them,
 * since the fills are partly transparent.
 */
#include "features/dashboard/widgets/battle_pass.h"

#include "core/utils/color_utils.h"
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

// Whether the day is today is asked once, here; the fill and the painting both read the stored
// answer and so agree with each other.
BattlePassDay::BattlePassDay(const DayActivity& day, const QColor& ground, const QColor& text,
                             QWidget* parent)
    : QWidget(parent)
    , _day(day)
    , _ground(ground)
    , _text(text)
    , _today(day.isToday()) {
    setFixedSize(kItemWidth, kItemHeight);
    setCursor(Qt::PointingHandCursor);
    // The texts are painted, not labels, so a screen reader has only this name to go by.
    setAccessibleName(HomeRules::formatDateKey(day.date) + QLatin1Char(' ') + day.timeFormatted());
    KeyActivation::install(this, [this] { Q_EMIT activated(_day); });
}

QColor BattlePassDay::circleFill() const {
    if (_today)
        return QColor::fromRgba(kAccent);
    QColor c = QColor::fromRgba(_day.seconds > 0 ? kGreen : kGrey);
    c.setAlphaF(0.25);
    return c;
}

void BattlePassDay::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the widget, after dragging off it, does not open the day.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT activated(_day);
    QWidget::mouseReleaseEvent(event);
}

void BattlePassDay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor today = withOpacity(QColor::fromRgba(kAccent), 0.15);
    if (_today) {
        p.setPen(Qt::NoPen);
        p.setBrush(today);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 0, -2, 0), 12, 12);
    }
    // What the texts are read on: the card (today's tinted), and the circle over it.
    const QColor under = _today ? blendColors(today, _ground, today.alphaF()) : _ground;
    // Past days have a fill at a quarter opacity, so the number's contrast is measured against the
    // fill mixed with what lies under it.
    const QColor disc = blendColors(circleFill(), under, circleFill().alphaF());
    // The circle spans 7 to 43 across and 6 to 42 down; the time then takes 46 to 66 and the
    // weekday 66 to 86, within the height of 96.
    const QRectF circle((width() - kCircle) / 2.0, 6, kCircle, kCircle);
    QPen border;
    if (_today)
        border = QPen(Qt::white, 2);
    else if (_day.seconds > 0)
        border = QPen(QColor::fromRgba(kGreen), 2);
    else
        border = QPen(QColor::fromRgba(kGrey), 1);
    p.setPen(border);
    p.setBrush(circleFill());
    p.drawEllipse(circle);
    QFont number = font();
    number.setBold(_today);
    p.setFont(number);
    p.setPen(readableOn(disc, _today ? QColor(Qt::white) : _text));
    p.drawText(circle, Qt::AlignCenter, QString::number(_day.date.date().day()));
    QFont small = font();
    // A 9 pt font becomes 7.65 pt; an 8 pt one would become 6.8 and is held at 7.
    small.setPointSizeF(std::max(7.0, small.pointSizeF() * 0.85));
    p.setFont(small);
    p.setPen(readableOn(under, _text, smallTextRatio));
    p.drawText(QRectF(0, circle.bottom() + 4, width(), 20), Qt::AlignHCenter | Qt::AlignTop,
               _day.timeFormatted());
    p.drawText(QRectF(0, circle.bottom() + 24, width(), 20), Qt::AlignHCenter | Qt::AlignTop,
               _day.dayShort());
}

BattlePass::BattlePass(QWidget* parent)
    : TitledDashboardCard(parent)
    , _scroll(new QScrollArea(this))
    , _row(new QWidget)
    , _rowLayout(new QHBoxLayout(_row)) {
    setObjectName(QStringLiteral("BattlePass"));
    _rowLayout->setContentsMargins(0, 0, 0, 0);
    _rowLayout->setSpacing(2);
    // The scroll area takes ownership of the row, which was created without a parent.
    _scroll->setWidget(_row);
    // The row fills a wide viewport but does not shrink below its items: fourteen take 14 × 50 +
    // 13 × 2 = 726 px, and a narrower card scrolls.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setFixedHeight(kItemHeight + 16);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _scroll->viewport()->setAutoFillBackground(false);
    _row->setAutoFillBackground(false);
    body()->addWidget(title());
    body()->addWidget(emptyLabel());
    body()->addWidget(_scroll);
    retranslate();
}

void BattlePass::setDays(const QList<DayActivity>& days, const QColor& text, const QColor& stripTint) {
    // Must come first: ground() is read after it, for the comparison and for the new items.
    setColors(stripTint, text);
    // Keeps the end of the list, so the days must come oldest first: of 20 days the first 6 are
    // dropped.
    const QList<DayActivity> kept = days.size() > kMaxDays ? days.mid(days.size() - kMaxDays) : days;
    // With no items the rest runs regardless, so a first call with an empty list still brings up
    // the empty label.
    if (kept == _days && text == _text && ground() == _ground && !_items.isEmpty())
        return;
    _days = kept;
    _text = text;
    _ground = ground();
    qDeleteAll(_items);
    _items.clear();
    // Deleting the widgets has already taken their entries out of the layout; this removes the
    // stretch, which would otherwise pile up with each rebuild.
    while (QLayoutItem* item = _rowLayout->takeAt(0))
        delete item;
    for (const DayActivity& day : std::as_const(_days)) {
        auto* item = new BattlePassDay(day, ground(), text, _row);
        // The callback is looked up at the tap, so it may be set before or after the days.
        connect(item, &BattlePassDay::activated, this, [this](const DayActivity& d) {
            if (_onTap)
                _onTap(HomeActivity{HomeRules::formatDateKey(d.date), d.seconds});
        });
        _rowLayout->addWidget(item);
        _items << item;
    }
    // Keeps a few days packed at the start instead of spread over the card.
    _rowLayout->addStretch(1);
    const bool empty = _days.isEmpty();
    emptyLabel()->setVisible(empty);
    _scroll->setVisible(!empty);
    // Today sits at the end of the row: keep it in view. The scroll bar counts from the row's
    // start in either direction (from its right edge in a right-to-left layout), so its end is
    // the maximum in both.
    QTimer::singleShot(0, this, [this] {
        QScrollBar* bar = _scroll->horizontalScrollBar();
        bar->setValue(bar->maximum());
    });
}

void BattlePass::retranslate() {
    title()->setText(t().activityStreak());
    // The strip scrolls sideways with the keys: named for a screen reader.
    _scroll->setAccessibleName(t().activityStreak());
    emptyLabel()->setText(t().noActivityData());
}
