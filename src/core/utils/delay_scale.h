#pragma once

#include <chrono>

// Every wait, back-off and polling period in the application reads its length through here.
// Tests set the scale to milliseconds so that a "300 s" back-off passes in 300 ms, or lower.
namespace DelayScale {
// Length of one nominal second, in milliseconds (1000 in the application).
void setMsPerSecond(double ms);
double msPerSecond();
// A nominal duration in seconds, scaled, as milliseconds for timers.
std::chrono::milliseconds seconds(double s);
std::chrono::milliseconds millis(double ms);
} // namespace DelayScale
