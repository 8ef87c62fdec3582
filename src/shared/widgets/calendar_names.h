#pragma once

class QCalendarWidget;

// Names the parts of a month calendar for screen readers in the interface language: the arrows
// to the previous and next month and the table of days (the toolkit leaves them unnamed or
// names them in English); the week numbers are left out, so every cell of the table is a day or
// a day's name.
void nameCalendarParts(QCalendarWidget* calendar);
