/*
 * Turns chart values into axis ranges, grid lines, pixel heights, labels and curve pieces. One of
 * the three scale functions builds a Scale from the values; gridValues and yFor then read that
 * same Scale, which keeps lines and data aligned. Results depend on the arguments alone, as no
 * state is kept between calls.
 */
#include "core/utils/chart_rules.h"

#include "core/utils/duration_text.h"

#include <algorithm>
#include <cmath>

namespace ChartRules {

namespace {
// Grid values are multiples of a step that need not be exact in binary; this keeps the last
// line when rounding puts it a hair above the range.
constexpr double kTolerance = 1e-9;
} // namespace

Scale weeklyBarScale(const QList<double>& values) {
    double top = values.isEmpty() ? 1.0 : *std::max_element(values.begin(), values.end());
    // Written as a negation so that NaN falls back to 1 as well.
    if (!(top > 0))
        top = 1.0;
    // A largest value of 7200 gives an axis up to 8640 with lines every 1800.
    return Scale{0.0, 1.2 * top, std::max(top / 4.0, 0.1)};
}

Scale lineScale(const QList<double>& values) {
    double top = 1.0;
    double bottom = 0.0;
    if (!values.isEmpty()) {
        top = *std::max_element(values.begin(), values.end());
        bottom = *std::min_element(values.begin(), values.end());
    }
    const double step = top > 0 ? top / 4.0 : 1.0;
    // Values from 3600 to 7200 start the axis at 2880, so it need not begin at 0.
    const double low = bottom > 0 ? 0.8 * bottom : 0.0;
    return Scale{low, 1.2 * top, step};
}

Scale countBarScale(const QList<double>& values) {
    double top = values.isEmpty() ? 0.0 : *std::max_element(values.begin(), values.end());
    if (!(top > 0))
        top = 1.0;
    // About five labelled lines, on whole numbers.
    const double step = std::max(1.0, std::ceil(top / 5.0));
    return Scale{0.0, top, step};
}

QList<double> gridValues(const Scale& scale) {
    QList<double> out;
    if (!(scale.step > 0) || scale.maxY < scale.minY)
        return out;
    const double span = scale.maxY - scale.minY;
    // The first multiple at or above minY: 2880 / 1800 = 1.6 rounds up to 2, so 3600. Taking the
    // tolerance off first keeps a quotient a hair above a whole number from skipping its line.
    const double first = std::ceil(scale.minY / scale.step - kTolerance) * scale.step;
    const double tolerance = std::max(span, scale.step) * kTolerance;
    for (int k = 0;; ++k) {
        // Multiplied afresh each time, so rounding errors do not add up along the axis.
        const double v = first + k * scale.step;
        // The cap on k ends the loop even when the step is tiny against the range.
        if (v > scale.maxY + tolerance || k > 1000)
            break;
        out << v;
    }
    return out;
}

double yFor(const Scale& scale, double value, double top, double bottom) {
    const double span = scale.maxY - scale.minY;
    if (!(span > 0))
        return bottom;
    const double clamped = std::clamp(value, scale.minY, scale.maxY);
    // Pixel y grows downwards, hence the subtraction: 50 on a 0 to 100 scale between top 10 and
    // bottom 210 lands on 110.
    return bottom - (clamped - scale.minY) / span * (bottom - top);
}

QString hoursLabel(double seconds) {
    return UnitText::hours(qint64(std::trunc(seconds / 3600.0)));
}

QString durationLabel(double seconds) {
    return UnitText::hoursAndMinutes(qint64(std::trunc(seconds)));
}

QString wholeNumberLabel(double value) {
    return QString::number(qint64(std::llround(value)));
}

QList<CubicSegment> smoothCurve(const QList<QPointF>& points, double smoothness) {
    QList<CubicSegment> out;
    if (points.size() < 2)
        return out;
    // The tangent at a point follows the line between its neighbours; an end point has no
    // bend of its own.
    const auto tangent = [&](int i) {
        const QPointF prev = points.at(std::max(0, i - 1));
        // At either end the index is held in range, so the point stands in for its missing
        // neighbour.
        const QPointF next = points.at(std::min(int(points.size()) - 1, i + 1));
        return (next - prev) / 2.0 * smoothness;
    };
    for (int i = 1; i < points.size(); ++i) {
        const QPointF from = points.at(i - 1);
        const QPointF to = points.at(i);
        QPointF c1 = from + tangent(i - 1);
        QPointF c2 = to - tangent(i);
        const double lo = std::min(from.y(), to.y());
        const double hi = std::max(from.y(), to.y());
        c1.setY(std::clamp(c1.y(), lo, hi));
        c2.setY(std::clamp(c2.y(), lo, hi));
        // The start point is not stored: n points give n - 1 pieces, and drawing must begin at the
        // first point.
        out << CubicSegment{c1, c2, to};
    }
    return out;
}

} // namespace ChartRules
