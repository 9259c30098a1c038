// ScoreCache: the transposition cache of one move rating, a hash map from Board to float.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "board/board.h"

// Open addressing with linear probing. clear() empties the map in constant time by moving to a
// new generation, so one map's memory can serve rating after rating while each starts empty.
class ScoreCache {
  public:
    ScoreCache() = default;  // no capacity until the first entry

    // The value held for the Board, or nullptr when it is absent.
    const float* find(Board b) const {
        if (capacity_ == 0) return nullptr;
        for (std::size_t i = slot_of(b);; i = (i + 1) & (capacity_ - 1)) {
            const Slot& s = slots_[i];
            if (s.stamp != generation_) return nullptr;
            if (s.key == b) return &s.value;
        }
    }

    // Inserts the Board with its value, or replaces the value when the Board is present.
    void put(Board b, float value) {
        if ((count_ + 1) * 2 > capacity_) grow();
        for (std::size_t i = slot_of(b);; i = (i + 1) & (capacity_ - 1)) {
            Slot& s = slots_[i];
            if (s.stamp != generation_) {
                s = Slot{b, value, generation_};
                ++count_;
                return;
            }
            if (s.key == b) {
                s.value = value;
                return;
            }
        }
    }

    void prefetch(Board b) const {
        if (capacity_ != 0) __builtin_prefetch(&slots_[slot_of(b)]);
    }

    void clear();
    std::size_t size() const { return count_; }

  private:
    struct Slot {
        Board key;
        float value;
        std::uint32_t stamp;  // the generation that wrote the slot; other stamps are empty
    };

    // Raw Boards have very regular low bits: the top bits of a product depend on all of them.
    std::size_t slot_of(Board b) const {
        return static_cast<std::size_t>((b * 0xD6E8FEB86659FD93ULL) >> shift_);
    }

    void grow();

    std::unique_ptr<Slot[]> slots_;
    std::size_t capacity_ = 0;  // a power of two, or 0
    int shift_ = 64;            // 64 - log2(capacity_)
    std::size_t count_ = 0;
    std::uint32_t generation_ = 1;
};
