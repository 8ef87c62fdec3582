#pragma once

#include <QDateTime>
#include <QString>

// How long ago a moment was, for lists, in the interface language: "Just now" under a minute
// (and for a moment ahead of now, a clock a little fast), "5m ago", "3h ago", "6d ago" under a
// week, else the local calendar day "27/2/2026". The distance is taken between the two instants,
// so it does not depend on the time zone either value carries nor on a midnight in between.
QString relativeDate(const QDateTime& at, const QDateTime& now);
