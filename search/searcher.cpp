#include "search/searcher.h"

#include "search/constants.h"
#include "search/search.h"
#include "search/shared_rating.h"
#include "search/tick.h"

Rating rate_move_timed(Searcher& searcher, MoveCode move, Board board,
                       const std::atomic<bool>* abandon, SharedRating* shared) {
    searcher.cache.clear();
    SearchState state{searcher.cache};
    state.memo = &searcher.memo;
    state.abandon = abandon;
    state.shared = shared;
    const std::uint32_t t0 = tick_count();
    const float value = rate_move(state, move, board);
    const std::uint32_t t1 = tick_count();
    return Rating{value, state.moves_tried, state.cache_hits, elapsed_ms(t0, t1)};
}

void scout_rating(Searcher& searcher, SharedRating& shared, MoveCode move, Board board) {
    // The scout's cache holds no value worth having, only which Boards the rating's own cache
    // holds at the same point of the walk.
    searcher.cache.clear();
    SearchState state{searcher.cache};
    state.memo = &searcher.memo;
    state.abandon = &shared.leave();
    state.shared = &shared;
    state.scout = true;
    shared.start_listing();
    try {
        rate_move(state, move, board);
    } catch (const RatingAbandoned&) {
        shared.release_scout();
        return;
    }
    shared.listed_all();
}

void help_rating(Searcher& searcher, SharedRating& shared) {
    auto rate = [&](Board board, float probability) {
        SearchState state{searcher.cache};
        state.memo = &searcher.memo;
        state.prob_floor = min_probability;
        state.depth = cache_depth_bound;
        const float value = player_node(state, board, probability);
        return SharedRating::Result{value, state.moves_tried};
    };
    shared.help(rate);
}

std::int32_t best_move(const TurnRatings& ratings) {
    float best = 0.0f;
    std::int32_t code = -1;
    for (MoveCode move = 0; move < 4; ++move) {
        // Strict: a tie keeps the lower code, and a rating that is not a number never wins.
        if (ratings[move].value > best) {
            best = ratings[move].value;
            code = move;
        }
    }
    return code;
}
