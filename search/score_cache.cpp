/*
 * Slots count as filled only while their stamp equals the current generation, so clearing just
 * advances it and growing reinserts just the matching slots.
 */
#include "search/score_cache.h"

#include <bit>

void ScoreCache::clear() {
    count_ = 0;
    if (++generation_ == 0) {
        // After 2^32 clears the stamps could match again: wipe them once.
        for (std::size_t i = 0; i < capacity_; ++i) slots_[i].stamp = 0;
        generation_ = 1;
    }
}

void ScoreCache::grow() {
    const std::size_t old_capacity = capacity_;
    std::unique_ptr<Slot[]> old = std::move(slots_);
    capacity_ = old_capacity == 0 ? 4096 : old_capacity * 2;
    // 4096 slots give a shift of 52, leaving a 12-bit index.
    shift_ = 64 - std::countr_zero(capacity_);
    slots_ = std::make_unique<Slot[]>(capacity_);
    const std::uint32_t old_generation = generation_;
    generation_ = 1;
    count_ = 0;
    for (std::size_t i = 0; i < old_capacity; ++i) {
        if (old[i].stamp == old_generation) put(old[i].key, old[i].value);
    }
}
