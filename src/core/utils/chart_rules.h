#pragma once

#include <QList>
#include <QPointF>
#include <QString>

// Scaling, grid and smoothing rules of the application's bar and line charts. Values are in the
// chart's own unit (seconds for tracked time, counts for activity).
namespace ChartRules {

struct Scale {
    double minY = 0;
    double maxY = 1;
    // Distance between two horizontal grid lines (and left-axis labels).
    double step = 1;
    friend bool operator==(const Scale&, const Scale&) = default;
};

// Bar chart of tracked seconds: top is the largest value (1 when there is none or it is not
// above 0); the axis runs from 0 to 1.2 x top with a grid every top / 4, at least 0.1.
Scale weeklyBarScale(const QList<double>& values);
// Line chart of tracked seconds: from 0.8 x the smallest value (0 when that is not above 0) to
// 1.2 x the largest, a grid every largest / 4 (1 when the largest is not above 0).
Scale lineScale(const QList<double>& values);
// Bar chart of counts: 0 to the largest count, or to 1 when every count is 0 or there is none;
// labels on whole numbers.
Scale countBarScale(const QList<double>& values);

// The grid values of a scale: the multiples of its step inside [minY, maxY].
QList<double> gridValues(const Scale& scale);

// Pixel y of a value on a plot whose top edge is top and bottom edge is bottom. A scale with no
// height puts every value on the bottom edge.
double yFor(const Scale& scale, double value, double top, double bottom);

// Left-axis texts, with the interface language's units.
QString hoursLabel(double seconds);     // "2h": whole hours, truncated
QString durationLabel(double seconds);  // "1h 30m" / "45m" of the whole seconds
QString wholeNumberLabel(double value); // "3"

// One cubic piece of a smoothed line: from the previous end through two control points.
struct CubicSegment {
    QPointF control1;
    QPointF control2;
    QPointF end;
    friend bool operator==(const CubicSegment&, const CubicSegment&) = default;
};
// A curve through the points, each piece bent by its neighbours (smoothness 0 gives straight
// lines). The control points' y is kept between the two ends of the piece, so the curve never
// overshoots a point's value.
QList<CubicSegment> smoothCurve(const QList<QPointF>& points, double smoothness);

} // namespace ChartRules
