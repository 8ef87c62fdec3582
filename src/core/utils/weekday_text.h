#pragma once

#include <QString>

// Weekday names in the language the application shows (the default locale follows it).
// Days are numbered as QDate::dayOfWeek(): 1 Monday to 7 Sunday; other numbers give "".
namespace WeekdayText {
// "Tue", "Di.", "الثلاثاء", "周二".
QString shortName(int isoDay);
// The narrowest name that stays readable: two letters in English ("Tu"), else the short name.
QString compactName(int isoDay);
} // namespace WeekdayText
