#include "shared/widgets/time_picker.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace TimePickerRules;

namespace {
QLabel* makeLabel(int pixelSize, bool mono, qreal opacity, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    QFont font = mono ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    // Fainter neighbours: the window text at reduced strength, following the palette.
    if (opacity < 1.0) {
        QPalette p = label->palette();
        QColor c = p.color(QPalette::WindowText);
        c.setAlphaF(static_cast<float>(opacity));
        p.setColor(QPalette::WindowText, c);
        label->setPalette(p);
    }
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

TimePickerColumn::TimePickerColumn(std::function<void()> onIncrement, std::function<void()> onDecrement,
                                   QWidget* parent)
    : QWidget(parent)
    , m_onIncrement(std::move(onIncrement))
    , m_onDecrement(std::move(onDecrement))
    , m_next(makeLabel(16, false, 0.45, this))
    , m_value(makeLabel(32, true, 1.0, this))
    , m_previous(makeLabel(16, false, 0.45, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(4);
    column->addWidget(m_next);
    column->addWidget(m_value);
    column->addWidget(m_previous);
    setCursor(Qt::SizeVerCursor);
    m_clock.start();
}

void TimePickerColumn::setValues(const QString& value, const QString& nextValue,
                                 const QString& previousValue) {
    m_value->setText(value);
    m_next->setText(nextValue);
    m_previous->setText(previousValue);
}

QString TimePickerColumn::value() const {
    return m_value->text();
}

void TimePickerColumn::run(int step) {
    if (step > 0)
        m_onIncrement();
    else if (step < 0)
        m_onDecrement();
}

void TimePickerColumn::mousePressEvent(QMouseEvent* event) {
    m_sampleY = event->position().y();
    m_sampleMs = m_clock.elapsed();
    m_velocity = 0;
}

void TimePickerColumn::mouseMoveEvent(QMouseEvent* event) {
    const qint64 now = m_clock.elapsed();
    const qint64 dt = now - m_sampleMs;
    if (dt <= 0)
        return;
    m_velocity = (event->position().y() - m_sampleY) * 1000.0 / static_cast<double>(dt);
    m_sampleY = event->position().y();
    m_sampleMs = now;
}

void TimePickerColumn::mouseReleaseEvent(QMouseEvent*) {
    // A finger held still before lifting ends a swipe with no speed.
    const double velocity = m_clock.elapsed() - m_sampleMs > 100 ? 0.0 : m_velocity;
    m_velocity = 0;
    run(dragStep(velocity));
}

void TimePickerColumn::wheelEvent(QWheelEvent* event) {
    // Qt counts a turn away from the user as positive; the picker steps up for it.
    const QPoint pixels = event->pixelDelta();
    const double delta = !pixels.isNull() ? -pixels.y() : -event->angleDelta().y();
    run(wheelStep(delta));
    event->accept();
}

TimePicker::TimePicker(const QString& initialValue, std::function<void(const QString&)> onChanged,
                       QWidget* parent)
    : QWidget(parent)
    , m_onChanged(std::move(onChanged)) {
    const Hms start = parse(initialValue);
    _hours = start.hours;
    _minutes = start.minutes;
    _seconds = start.seconds;
    m_hoursColumn =
        new TimePickerColumn([this] { _update(Unit::Hours, 1); }, [this] { _update(Unit::Hours, -1); }, this);
    m_minutesColumn = new TimePickerColumn([this] { _update(Unit::Minutes, 1); },
                                           [this] { _update(Unit::Minutes, -1); }, this);
    m_secondsColumn = new TimePickerColumn([this] { _update(Unit::Seconds, 1); },
                                           [this] { _update(Unit::Seconds, -1); }, this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const auto colon = [this] { return makeLabel(28, true, 1.0, this); };
    row->addStretch();
    row->addWidget(m_hoursColumn);
    row->addStretch();
    auto* c1 = colon();
    c1->setText(QStringLiteral(":"));
    row->addWidget(c1);
    row->addStretch();
    row->addWidget(m_minutesColumn);
    row->addStretch();
    auto* c2 = colon();
    c2->setText(QStringLiteral(":"));
    row->addWidget(c2);
    row->addStretch();
    row->addWidget(m_secondsColumn);
    row->addStretch();
    refresh();
}

void TimePicker::refresh() {
    m_hoursColumn->setValues(twoDigits(_hours), twoDigits(wrap(_hours + 1, 24)),
                             twoDigits(wrap(_hours + 23, 24)));
    m_minutesColumn->setValues(twoDigits(_minutes), twoDigits(wrap(_minutes + 1, 60)),
                               twoDigits(wrap(_minutes + 59, 60)));
    m_secondsColumn->setValues(twoDigits(_seconds), twoDigits(wrap(_seconds + 1, 60)),
                               twoDigits(wrap(_seconds + 59, 60)));
}

void TimePicker::_update(Unit unit, int step) {
    const Hms next = TimePickerRules::step({_hours, _minutes, _seconds}, unit, step);
    _hours = next.hours;
    _minutes = next.minutes;
    _seconds = next.seconds;
    refresh();
    _emit();
}

void TimePicker::_emit() {
    if (m_onChanged)
        m_onChanged(text());
}
