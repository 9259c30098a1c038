// The bounds and weights of the expectimax search.
#pragma once

#include <cstdint>

#include "search/arith.h"

constexpr std::int32_t depth_bound = 8;        // a player node at this depth is a leaf
constexpr std::int32_t cache_depth_bound = 6;  // only player nodes below it use the cache
constexpr float min_probability = 0.0001f;
// The weights are the 80-bit values nearest to 0.9, 0.1 and 0.000001 (none of them a double).
constexpr Extended rank1_weight = extended_value(0xE666666666666666, -64);   // 0.9: a new 2
constexpr Extended rank2_weight = extended_value(0xCCCCCCCCCCCCCCCD, -67);   // 0.1: a new 4
constexpr Extended rating_offset = extended_value(0x8637BD05AF6C69B6, -83);  // 0.000001

// The memo of the search tells the first depth without the cache from the last one above the
// depth bound.
static_assert(cache_depth_bound < depth_bound - 1);
