/*
 * Keeps one process-wide factor, atomic so that threads may set and read it at once, and
 * multiplies nominal durations by it, rounding to whole milliseconds. A change affects later
 * conversions only.
 */
#include "core/utils/delay_scale.h"

#include <atomic>
#include <cmath>

namespace {
std::atomic<double> g_msPerSecond{1000.0};
}

void DelayScale::setMsPerSecond(double ms) {
    g_msPerSecond = ms;
}

double DelayScale::msPerSecond() {
    return g_msPerSecond;
}

std::chrono::milliseconds DelayScale::seconds(double s) {
    return std::chrono::milliseconds(static_cast<long long>(std::llround(s * g_msPerSecond)));
}

std::chrono::milliseconds DelayScale::millis(double ms) {
    return std::chrono::milliseconds(static_cast<long long>(std::llround(ms * g_msPerSecond / 1000.0)));
}
