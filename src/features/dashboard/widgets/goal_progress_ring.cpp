/*
 * Draws a goal card with its progress ring. setProgress hands the ratio to the ring and the counts
 * to the labels, choosing the text colours against fill(), the same colour paintEvent lays down as
 * the frame. A language change runs retranslate again, which rebuilds the counts line from the
 * stored numbers, so they must be stored before it is called.
 */
#include "features/dashboard/widgets/goal_progress_ring.h"

#include "core/utils/color_utils.h"
#include "features/dashboard/widgets/dashboard_card.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

ProgressRing::ProgressRing(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(84, 84);
}

QString ProgressRing::percentText(double ratio) {
    // Truncation keeps an unfinished goal from reading 100%: 0.999 gives 99%. The tiny addend
    // makes up for floating-point loss, as 0.29 x 100 comes out just under 29 and would otherwise
    // show as 28%.
    return QString::number(qint64(std::trunc(ratio * 100.0 + 1e-9))) + QLatin1Char('%');
}

void ProgressRing::setValue(double ratio, const QColor& arc, const QColor& text) {
    _ratio = ratio;
    _arc = arc;
    _text = text;
    update();
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double stroke = 8;
    // The pen is centred on the ellipse, so the inset is half the stroke plus a 1 px gap, 5 px on
    // each side; the 84 px widget gets a 74 px ring.
    const QRectF ring =
        QRectF(rect()).adjusted(stroke / 2 + 1, stroke / 2 + 1, -stroke / 2 - 1, -stroke / 2 - 1);
    QColor track = _arc;
    track.setAlphaF(0.2);
    p.setPen(QPen(track, stroke));
    p.drawEllipse(ring);
    const double clamped = std::clamp(_ratio, 0.0, 1.0);
    // At zero the arc is skipped, since the round caps could leave a dot on the empty track.
    if (clamped > 0) {
        // Angles are in sixteenths of a degree and positive ones run counter-clockwise, hence the
        // minus: a ratio of 0.25 gives a span of -1440.
        p.setPen(QPen(_arc, stroke, Qt::SolidLine, Qt::RoundCap));
        // From the top, clockwise.
        p.drawArc(ring, 90 * 16, -int(std::round(clamped * 360 * 16)));
    }
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    p.setFont(bold);
    p.setPen(_text);
    // The text takes the unclamped ratio: 1.2 reads 120% inside a full ring.
    p.drawText(rect(), Qt::AlignCenter, percentText(_ratio));
}

GoalProgressRing::GoalProgressRing(QWidget* parent)
    : QFrame(parent)
    , _ring(new ProgressRing(this))
    , _title(new QLabel(this))
    , _counts(new QLabel(this))
    , _allDone(new QLabel(this)) {
    setObjectName(QStringLiteral("GoalProgressRing"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(16);
    row->addWidget(_ring, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    QFont bold = _title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    _title->setFont(bold);
    _counts->setWordWrap(true);
    _allDone->setWordWrap(true);
    column->addStretch(1);
    column->addWidget(_title);
    column->addWidget(_counts);
    column->addWidget(_allDone);
    column->addStretch(1);
    row->addLayout(column, 1);
    retranslate();
}

void GoalProgressRing::setProgress(double ratio, int totalGoals, int completedGoals, const QColor& success,
                                   const QColor& text) {
    _ratio = ratio;
    _total = totalGoals;
    _completed = completedGoals;
    // Everything is read on the frame's own fill.
    const QColor ground = fill();
    _ring->setValue(ratio, success, readableOn(ground, text));
    setTextColor(_title, ground, text);
    setTextColor(_counts, ground, text);
    setTextColor(_allDone, ground, success);
    _allDone->setVisible(ratio >= 1.0);
    retranslate();
}

void GoalProgressRing::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void GoalProgressRing::retranslate() {
    _title->setText(t().goalProgress());
    _counts->setText(t().completedOutOfTotal(_completed, _total));
    _allDone->setText(t().allGoalsCompleted());
}

QColor GoalProgressRing::fill() const {
    // Lightness runs from 0 to 255; a page below the middle counts as dark.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    return dark ? QColor(0x424242) : QColor(0xF5F5F5);
}

void GoalProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill());
    p.drawRoundedRect(QRectF(rect()), 14, 14);
}
