/*
 * Paints a rounded tile with a timeline's title above its total time. The setters store a value
 * and ask for a repaint only when it differs from the held one; paintEvent then reads both values
 * afresh. The title is also the accessible name, so the constructor and setTimeline both set it.
 */
#include "features/timelines/widgets/timeline_card.h"

#include "core/utils/color_utils.h"
#include "core/utils/duration_text.h"
#include "shared/widgets/elided_text.h"

#include <QPainter>

TimelineCard::TimelineCard(const TimelineModel& timeline, bool isSelected, const Colors& colors,
                           QWidget* parent)
    : ColoredCard(isSelected, colors, parent)
    , _timeline(timeline) {
    setAccessibleName(timeline.title);
}

void TimelineCard::setTimeline(const TimelineModel& timeline) {
    if (timeline == _timeline)
        return;
    _timeline = timeline;
    setAccessibleName(timeline.title);
    update();
}

void TimelineCard::setTotalSeconds(std::optional<qint64> seconds) {
    if (seconds == _total)
        return;
    _total = seconds;
    update();
}

QString TimelineCard::totalText() const {
    return formatDuration(_total.value_or(0));
}

void TimelineCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 4-pixel margin leaves room for the dashed focus outline, half of which falls outside the
    // box.
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    p.setPen(hasFocus() ? QPen(colors().text, 2, Qt::DashLine) : Qt::NoPen);
    p.setBrush(backgroundColor());
    p.drawRoundedRect(box, 14, 14);

    QFont title = font();
    title.setBold(true);
    // The font follows the tile width within limits: a box 180 wide gives 16 pixels here and 20
    // for the time below.
    title.setPixelSize(qBound(13, int(box.width() / 11), 20));
    p.setFont(title);
    p.setPen(colors().text);
    const QRect inner = box.toRect().adjusted(12, 12, -12, -12);
    const QStringList lines = elidedLines(title, _timeline.title, inner.width(), 2);
    const int lineHeight = QFontMetrics(title).height();
    int y = inner.top();
    for (const QString& line : lines) {
        p.drawText(QRect(inner.left(), y, inner.width(), lineHeight), Qt::AlignCenter, line);
        y += lineHeight;
    }
    QFont mono = font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(qBound(14, int(box.width() / 9), 26));
    p.setFont(mono);
    // y now lies below the last title line, so a two-line title leaves the time less height to
    // centre in.
    p.drawText(QRect(inner.left(), y, inner.width(), inner.bottom() - y), Qt::AlignCenter, totalText());
}
