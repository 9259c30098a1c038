/*
 * Two functions call each other down the tree: a player node takes the best of its moves, a spawn
 * node the weighted average over its empty cells. The caller's state carries the depth, the counts
 * and the cache through the recursion. reference_rate_move sets the probability floor before it
 * descends.
 */
#include "search/reference_search.h"

#include "board/eval.h"
#include "board/moves.h"
#include "search/constants.h"

namespace {

float player_node(ReferenceState& s, Board board, float probability);

float spawn_node(ReferenceState& s, Board board, float probability) {
    const int count = empty_cell_count(board);
    // With probability 1 and 4 empty cells, each cell's share is 0.25, which the weights then
    // scale for each rank.
    const float share = div_rounded(probability, count);
    float sum = 0.0f;
    for (int i = 0; i < 16; ++i) {
        if (rank_at(board, i) != 0) continue;
        float p = mul_rounded(share, rank1_weight);
        float v = player_node(s, with_rank(board, i, 1), p);
        sum = add_product_rounded(sum, v, rank1_weight);
        p = mul_rounded(share, rank2_weight);
        v = player_node(s, with_rank(board, i, 2), p);
        sum = add_product_rounded(sum, v, rank2_weight);
    }
    return div_rounded(sum, count);
}

float player_node(ReferenceState& s, Board board, float probability) {
    // Leaves return before the cache is asked, so their values never enter it.
    if (probability < s.prob_floor || s.depth >= s.settings.depth) return board_heur(board);
    if (s.depth < s.settings.cache_depth && s.cache.count(board) != 0) {
        ++s.cache_hits;
        return s.cache.at(board);
    }
    float best = 0.0f;
    ++s.depth;
    for (MoveCode code = 0; code < 4; ++code) {
        const Board moved = apply_move(board, code);
        ++s.moves_tried;
        if (moved != board) {
            const float v = spawn_node(s, moved, probability);
            if (v > best) best = v;
        }
    }
    --s.depth;
    // The depth is back to its value at the lookup, so both use the same bound.
    if (s.depth < s.settings.cache_depth) {
        if (s.cache.count(board) != 0) {
            s.cache.at(board) = best;
        } else {
            s.cache.emplace(board, best);
        }
    }
    return best;
}

}  // namespace

float reference_rate_move(ReferenceState& s, MoveCode move, Board board) {
    const Board moved = apply_move(board, move);
    if (moved == board) return 0.0f;
    s.prob_floor = s.settings.min_probability;
    const float v = spawn_node(s, moved, 1.0f);
    return add_rounded(v, rating_offset);
}
