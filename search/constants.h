// The bounds and weights of the expectimax search.
#pragma once

#include <cstdint>

#include "search/arith.h"

constexpr std::int32_t depth_bound = 8;        // a player node at this depth is a leaf
constexpr std::int32_t cache_depth_bound = 6;  // only player nodes below it use the cache
constexpr float min_probability = 0.0001f;
constexpr Extended rank1_weight = 0.9L;  // a new 2
constexpr Extended rank2_weight = 0.1L;  // a new 4
constexpr Extended rating_offset = 0.000001L;

// The memo of the search tells the first depth without the cache from the last one above the
// depth bound.
static_assert(cache_depth_bound < depth_bound - 1);
