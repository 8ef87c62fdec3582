#pragma once

class QCalendarWidget;

// The toolkit's month calendar paints some of its marks in colours of its own: the weekends in
// pure red, on the days and on the row of the days' names, and the days of the months on either
// side of the one shown in the palette's colour for disabled text. Each is moved, as far as it
// must, to read on what the calendar paints under it, now and whenever its palette changes.
void keepCalendarReadable(QCalendarWidget* calendar);
