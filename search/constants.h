// The weights of the expectimax search (its bounds are settings: search/settings.h).
#pragma once

#include "search/arith.h"

// The weights are the 80-bit values nearest to 0.9, 0.1 and 0.000001 (none of them a double).
constexpr Extended rank1_weight = extended_value(0xE666666666666666, -64);   // 0.9: a new 2
constexpr Extended rank2_weight = extended_value(0xCCCCCCCCCCCCCCCD, -67);   // 0.1: a new 4
constexpr Extended rating_offset = extended_value(0x8637BD05AF6C69B6, -83);  // 0.000001
