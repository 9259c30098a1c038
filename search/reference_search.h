// A literal transcription of the expectimax search over std::unordered_map: the baseline that
// the real search is measured and checked against.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "board/board.h"
#include "search/settings.h"

struct ReferenceState {
    std::unordered_map<Board, float>& cache;
    SearchSettings settings = default_search_settings;
    float prob_floor = 0;
    std::int32_t depth = 0;
    std::int32_t cache_hits = 0;
    std::int32_t moves_tried = 0;
};

float reference_rate_move(ReferenceState& state, MoveCode move, Board board);
