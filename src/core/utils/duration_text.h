#pragma once

#include <QString>

// "HH:MM:SS" of a number of whole seconds. Hours are not wrapped at 24 and may have more than
// two digits (360000 s is "100:00:00"); a negative count is shown as zero.
QString formatDuration(qint64 seconds);
