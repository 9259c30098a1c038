#include "search/searcher.h"

#include "search/search.h"
#include "search/tick.h"

Rating rate_move_timed(Searcher& searcher, MoveCode move, Board board,
                       const std::atomic<bool>* abandon) {
    searcher.cache.clear();
    SearchState state{searcher.cache};
    state.memo = &searcher.memo;
    state.abandon = abandon;
    const std::uint32_t t0 = tick_count();
    const float value = rate_move(state, move, board);
    const std::uint32_t t1 = tick_count();
    return Rating{value, state.moves_tried, state.cache_hits, elapsed_ms(t0, t1)};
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
