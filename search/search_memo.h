// SearchMemo: results that depend only on their Board (and probability), kept across ratings.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "board/board.h"

// A direct-mapped table from Board to float: a newer Board simply takes the slot of an older
// one, so it never grows and never needs clearing. Its size is fixed when it is compiled, so
// that the slot of a key is a product and a constant shift.
template <int Log2Size>
class PureMemo {
  public:
    PureMemo() : slots_(std::make_unique<Slot[]>(std::size_t{1} << Log2Size)) {}

    const float* find(Board b) const {
        const Slot& s = slots_[slot_of(b)];
        return s.key == b ? &s.value : nullptr;
    }

    void put(Board b, float value) { slots_[slot_of(b)] = Slot{b, value}; }

    void prefetch(Board b) const { __builtin_prefetch(&slots_[slot_of(b)]); }

  private:
    struct Slot {
        Board key = 0;  // the empty Board is never searched, so 0 marks an unused slot
        float value = 0;
    };

    // The top bits of the product depend on every bit of the Board: they index the table.
    static std::size_t slot_of(Board b) {
        return static_cast<std::size_t>((b * 0x9E3779B97F4A7C15ULL) >> (64 - Log2Size));
    }

    std::unique_ptr<Slot[]> slots_;
};

// A direct-mapped table from a Board and a probability to a value and a count of moves tried.
template <int Log2Size>
class ProbabilityMemo {
  public:
    struct Entry {
        Board key = 0;
        float probability = 0;
        float value = 0;
        std::int32_t moves_tried = 0;
    };

    ProbabilityMemo() : slots_(std::make_unique<Entry[]>(std::size_t{1} << Log2Size)) {}

    const Entry* find(Board b, float probability) const {
        const Entry& e = slots_[slot_of(b, probability)];
        return e.key == b && e.probability == probability ? &e : nullptr;
    }

    void put(Board b, float probability, float value, std::int32_t moves_tried) {
        slots_[slot_of(b, probability)] = Entry{b, probability, value, moves_tried};
    }

  private:
    static std::size_t slot_of(Board b, float probability) {
        const std::uint64_t h =
            (b ^ (std::uint64_t{std::bit_cast<std::uint32_t>(probability)} << 32)) *
            0x9E3779B97F4A7C15ULL;
        return static_cast<std::size_t>(h >> (64 - Log2Size));
    }

    std::unique_ptr<Entry[]> slots_;
};

// The probabilities of a chance node's children.
struct Shares {
    float p1;  // a new tile of rank 1
    float p2;  // of rank 2
};

// The shares depend only on the node's probability and its number of empty cells: worked out
// once, they are read back instead of divided and multiplied again at every chance node.
template <int Log2Size>
class ShareMemo {
  public:
    ShareMemo() : slots_(std::make_unique<Slot[]>(std::size_t{1} << Log2Size)) {}

    const Shares* find(float probability, int count) const {
        const std::uint64_t k = key(probability, count);
        const Slot& s = slots_[slot_of(k)];
        return s.key == k ? &s.shares : nullptr;
    }

    void put(float probability, int count, Shares shares) {
        const std::uint64_t k = key(probability, count);
        slots_[slot_of(k)] = Slot{k, shares};
    }

  private:
    struct Slot {
        std::uint64_t key = ~std::uint64_t{0};  // no probability and count give this key
        Shares shares{};
    };

    static std::uint64_t key(float probability, int count) {
        return (std::uint64_t{std::bit_cast<std::uint32_t>(probability)} << 8) |
               static_cast<std::uint8_t>(count);
    }

    static std::size_t slot_of(std::uint64_t k) {
        return static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ULL) >> (64 - Log2Size));
    }

    std::unique_ptr<Slot[]> slots_;
};

// None of the entries has side effects on the counters or the cache beyond what the search
// adds by rule when it uses them:
// - leaf_spawn: the value of a chance node all of whose children are leaves (by depth or by
//   probability). Such a node counts nothing and touches no cache, and its value depends on
//   its Board alone.
// - frontier: the value of a player node expanded one level above the depth bound. Its
//   children are such chance nodes, it lies below the cache's depths, and it always tries
//   exactly four moves, so its value depends on its Board alone.
// - below_cache: the value and the moves tried of a player node expanded at the first depth
//   that does not use the cache. Nothing in its subtree reads or writes the cache, so both
//   depend only on its Board and its probability (the floor being the same in every rating).
// - shares: the children's probabilities of a chance node (its parent's probability and its
//   number of empty cells give them), the same numbers the division and products would give.
// The tables are small on purpose: an entry is worth keeping only while a probe stays in the
// core's own cache. Measured, 4096 entries each beat 65536 and more, which miss to memory.
struct SearchMemo {
    PureMemo<12> leaf_spawn;
    PureMemo<12> frontier;
    ProbabilityMemo<12> below_cache;
    ShareMemo<10> shares;
};
