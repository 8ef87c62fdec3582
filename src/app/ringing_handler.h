#pragma once

#include <QString>
#include <optional>

// Start-up's ringing callback: after the next frame, pushes the ringing page over whatever is
// shown. Dropped when there is no root navigator yet, or when it is gone by then.
void showRingingPage(const QString& payload, const std::optional<QString>& ringtonePath);
