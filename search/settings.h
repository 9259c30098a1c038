// The search's settings: how deep it looks, the cache's depth that follows from it, and the
// probability below which a line of play is no longer followed. Chosen once at start-up, before
// any rating; the searching threads read them and never write them.
#pragma once

#include <cstdint>

struct SearchSettings {
    std::int32_t depth = 8;        // a player node at this depth is a leaf
    std::int32_t cache_depth = 6;  // only player nodes above it use the cache
    float min_probability = 0.0001f;

    friend bool operator==(const SearchSettings&, const SearchSettings&) = default;
};

// The ranges of the settings. Below depth 2 the cache would lie above the root. The work of a
// rating grows with the depth and as the floor falls: at depth 10 and a floor of 0.000001 a
// rating of a crowded Board takes seconds and tries some 300 million moves, within the 32-bit
// counters; deeper or lower it soon takes minutes and its counters may overflow.
constexpr std::int32_t min_search_depth = 2;
constexpr std::int32_t max_search_depth = 10;
constexpr float min_probability_floor = 0.000001f;  // the float nearest it

// Two levels below the cache: the subtrees that helpers rate (search/shared_rating.h) and the
// memo's entries below the cache are two levels deep at every depth, as at the default 8 -> 6.
constexpr std::int32_t cache_depth_for(std::int32_t depth) {
    return depth - 2;
}

// The settings of a depth from min_search_depth to max_search_depth and a floor in (0, 1].
constexpr SearchSettings search_settings_for(std::int32_t depth, float min_probability) {
    return SearchSettings{depth, cache_depth_for(depth), min_probability};
}

constexpr SearchSettings default_search_settings{};
static_assert(default_search_settings == search_settings_for(8, 0.0001f));

// The settings in force: the defaults until set. Set before the first rating, never after.
void set_search_settings(const SearchSettings& settings);
const SearchSettings& search_settings();
