// CpuTally: where the search workers' CPU time went, counted only when asked for, for the
// measures of a whole game; never part of the trace.
#pragma once

#include <atomic>
#include <cstdint>

// Nanoseconds of thread CPU time, each added by the thread that spent it.
struct CpuTally {
    std::atomic<std::uint64_t> used{0};            // ratings done whose result the game read
    std::atomic<std::uint64_t> unused{0};          // ratings done that the game never read
    std::atomic<std::uint64_t> given_up{0};        // ratings abandoned under way
    std::atomic<std::uint64_t> guessing{0};        // guesses of a Board's choice
    std::atomic<std::uint64_t> scouting{0};        // scouts listing subtrees
    std::atomic<std::uint64_t> helping{0};         // helpers, idle stretches included
    std::atomic<std::uint64_t> helpers_idle{0};    // helpers finding no batch to rate
    std::atomic<std::uint64_t> raters_waiting{0};  // a rating's thread waiting for a result

    static void add(std::atomic<std::uint64_t>& counter, std::uint64_t ns) {
        counter.fetch_add(ns, std::memory_order_relaxed);
    }
};
