#include "shared/widgets/time_picker.h"

#include "core/utils/color_utils.h"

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
    // Fainter neighbours: the window text at reduced strength, following the palette, as far as
    // it still reads on the window's colour under it.
    if (opacity < 1.0) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText,
                   readableOn(p.color(QPalette::Window), withOpacity(p.color(QPalette::WindowText), opacity),
                              smallTextRatio));
        label->setPalette(p);
    }
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

TimePickerColumn::TimePickerColumn(std::function<void()> onIncrement, std::function<void()> onDecrement,
                                   QWidget* parent)
    : QWidget(parent)
    , _onIncrement(std::move(onIncrement))
    , _onDecrement(std::move(onDecrement))
    , _next(makeLabel(16, false, 0.45, this))
    , _value(makeLabel(32, true, 1.0, this))
    , _previous(makeLabel(16, false, 0.45, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(4);
    column->addWidget(_next);
    column->addWidget(_value);
    column->addWidget(_previous);
    setCursor(Qt::SizeVerCursor);
    _clock.start();
}

void TimePickerColumn::setValues(const QString& value, const QString& nextValue,
                                 const QString& previousValue) {
    _value->setText(value);
    _next->setText(nextValue);
    _previous->setText(previousValue);
}

QString TimePickerColumn::value() const {
    return _value->text();
}

void TimePickerColumn::run(int step) {
    if (step > 0)
        _onIncrement();
    else if (step < 0)
        _onDecrement();
}

void TimePickerColumn::mousePressEvent(QMouseEvent* event) {
    _sampleY = event->position().y();
    _sampleMs = _clock.elapsed();
    _velocity = 0;
}

void TimePickerColumn::mouseMoveEvent(QMouseEvent* event) {
    const qint64 now = _clock.elapsed();
    const qint64 dt = now - _sampleMs;
    if (dt <= 0)
        return;
    _velocity = (event->position().y() - _sampleY) * 1000.0 / static_cast<double>(dt);
    _sampleY = event->position().y();
    _sampleMs = now;
}

void TimePickerColumn::mouseReleaseEvent(QMouseEvent*) {
    // A finger held still before lifting ends a swipe with no speed.
    const double velocity = _clock.elapsed() - _sampleMs > 100 ? 0.0 : _velocity;
    _velocity = 0;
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
    , _onChanged(std::move(onChanged)) {
    const Hms start = parse(initialValue);
    _hours = start.hours;
    _minutes = start.minutes;
    _seconds = start.seconds;
    _hoursColumn =
        new TimePickerColumn([this] { _update(Unit::Hours, 1); }, [this] { _update(Unit::Hours, -1); }, this);
    _minutesColumn = new TimePickerColumn([this] { _update(Unit::Minutes, 1); },
                                          [this] { _update(Unit::Minutes, -1); }, this);
    _secondsColumn = new TimePickerColumn([this] { _update(Unit::Seconds, 1); },
                                          [this] { _update(Unit::Seconds, -1); }, this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const auto colon = [this] { return makeLabel(28, true, 1.0, this); };
    row->addStretch();
    row->addWidget(_hoursColumn);
    row->addStretch();
    auto* c1 = colon();
    c1->setText(QStringLiteral(":"));
    row->addWidget(c1);
    row->addStretch();
    row->addWidget(_minutesColumn);
    row->addStretch();
    auto* c2 = colon();
    c2->setText(QStringLiteral(":"));
    row->addWidget(c2);
    row->addStretch();
    row->addWidget(_secondsColumn);
    row->addStretch();
    refresh();
}

void TimePicker::setText(const QString& value) {
    const Hms shown = parse(value);
    _hours = shown.hours;
    _minutes = shown.minutes;
    _seconds = shown.seconds;
    refresh();
}

void TimePicker::refresh() {
    _hoursColumn->setValues(twoDigits(_hours), twoDigits(wrap(_hours + 1, 24)),
                            twoDigits(wrap(_hours + 23, 24)));
    _minutesColumn->setValues(twoDigits(_minutes), twoDigits(wrap(_minutes + 1, 60)),
                              twoDigits(wrap(_minutes + 59, 60)));
    _secondsColumn->setValues(twoDigits(_seconds), twoDigits(wrap(_seconds + 1, 60)),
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
    if (_onChanged)
        _onChanged(text());
}
