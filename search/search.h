// The expectimax search: the rating of one move by depth- and probability-bounded look-ahead.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "search/score_cache.h"
#include "search/search_memo.h"
#include "search/settings.h"

class SharedRating;

// What a rating sees of the next turn on its way: the values of the four moves on `next`, the
// Board that the rated move leads to with the tile the next turn places, as the search works
// them out (0 for a move that changes nothing, all 0 if the search never expands that Board).
// Searched nearly as deep as the ratings themselves, they name the chooser's move there more
// often than a guess does, and cost nothing. `seen`, if set, is called as soon as they are all
// worked out, long before the rating ends.
struct Foresight {
    Board next = 0;
    std::array<float, 4> values{};
    void (*seen)(Foresight&) = nullptr;
    void* context = nullptr;  // for `seen`
};

struct SearchState {
    ScoreCache& cache;  // this rating's cache, empty at the start
    // Read, never written, by the search. A memo serves the settings it was filled with only.
    SearchSettings settings = default_search_settings;
    float prob_floor = 0;    // player nodes below it are rated as leaves
    std::int32_t depth = 0;  // player nodes being expanded on the current path
    std::int32_t cache_hits = 0;
    std::int32_t moves_tried = 0;
    SearchMemo* memo = nullptr;  // optional; kept by its owner across ratings
    // The leaf tables of the arithmetic the search is built with (search/leaf_terms.h), set at
    // every entry point: fetched once, not at every leaf node. Untyped, so that the search built
    // with another arithmetic beside it (tests, benchmarks) shares this record.
    const void* leaves = nullptr;
    // Optional; once set, the search gives up by throwing RatingAbandoned.
    const std::atomic<bool>* abandon = nullptr;
    // Optional: the rating's subtrees below the cache's depths are shared with helpers
    // (search/shared_rating.h), and this search is the rating's own or, with `scout`, lists
    // them for the helpers without working out any value.
    SharedRating* shared = nullptr;
    bool scout = false;
    // Optional: written if the search expands the foresight's Board as a child of its top
    // chance node. The Board of the next turn, as the rated move leads to it, is one of those,
    // and its tiles' sum appears at no other depth of the tree.
    Foresight* foresight = nullptr;
};

// Thrown out of a search whose result is no longer wanted.
struct RatingAbandoned {};

// The expected heuristic value after the move, or exactly 0 when the move changes nothing. Sets
// the floor from the settings.
float rate_move(SearchState& state, MoveCode move, Board board);

// The chance node: the average over every empty cell and both ranks of a new tile.
float spawn_node(SearchState& state, Board board, float probability);

// The max node: the best of the four moves, or the heuristic value once cut off.
float player_node(SearchState& state, Board board, float probability);
