#pragma once

// Builds instrumented with AddressSanitizer (scripts/test-sanitized) run several times slower;
// tests that repeat a heavy trial many times run fewer rounds there, enough to still exercise
// every path once the sanitizers watch it.
namespace TestSupport {
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// The number of rounds of a heavy trial: `full` normally, `sanitized` under the sanitizers.
constexpr int heavyTrialCount(int full, int sanitized) {
    return kSanitized ? sanitized : full;
}

// A bound on the time (or CPU time) some work may take: `normal` normally, several times that
// under the sanitizers, whose checks slow every memory access.
constexpr long long timeBound(long long normal) {
    return kSanitized ? normal * 5 : normal;
}
} // namespace TestSupport
