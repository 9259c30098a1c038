// The millisecond tick counter: an unsigned 32-bit reading of a monotonic clock that wraps.
#pragma once

#include <chrono>
#include <cstdint>

inline std::uint32_t tick_count() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Taken modulo 2^32, so a wrap of the counter between the readings still gives the true time.
constexpr std::uint32_t elapsed_ms(std::uint32_t t0, std::uint32_t t1) {
    return t1 - t0;
}
