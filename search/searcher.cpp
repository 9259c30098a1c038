#include "search/searcher.h"

#include "search/search.h"
#include "search/shared_rating.h"
#include "search/tick.h"

namespace {

// A state for the settings in force, with the searcher's cache and memo. A memo filled under
// other settings (a test's) is dropped: its values below the cache depend on them.
SearchState state_of(Searcher& searcher) {
    const SearchSettings& settings = search_settings();
    if (searcher.memo_settings != settings) {
        searcher.memo = SearchMemo{};
        searcher.memo_settings = settings;
    }
    SearchState state{searcher.cache};
    state.settings = settings;
    state.memo = &searcher.memo;
    return state;
}

}  // namespace

Rating rate_move_timed(Searcher& searcher, MoveCode move, Board board,
                       const std::atomic<bool>* abandon, SharedRating* shared,
                       Foresight* foresight) {
    searcher.cache.clear();
    SearchState state = state_of(searcher);
    state.abandon = abandon;
    state.shared = shared;
    if (foresight != nullptr) foresight->values = Guess{};
    state.foresight = foresight;
    const std::uint32_t t0 = tick_count();
    const float value = rate_move(state, move, board);
    const std::uint32_t t1 = tick_count();
    return Rating{value, state.moves_tried, state.cache_hits, elapsed_ms(t0, t1)};
}

void scout_rating(Searcher& searcher, SharedRating& shared, MoveCode move, Board board) {
    // The scout's cache holds no value worth having, only which Boards the rating's own cache
    // holds at the same point of the walk.
    searcher.cache.clear();
    SearchState state = state_of(searcher);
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
    // Each listed subtree starts at the first depth below the cache, with the rating's floor.
    SearchState start = state_of(searcher);
    start.prob_floor = start.settings.min_probability;
    start.depth = start.settings.cache_depth;
    auto rate = [&](Board board, float probability) {
        SearchState state = start;
        const float value = player_node(state, board, probability);
        return SharedRating::Result{value, state.moves_tried};
    };
    shared.help(rate);
}

Guess guess_ratings(Searcher& searcher, Board board, std::int32_t depth,
                    const std::atomic<bool>* abandon) {
    // The memo's entries depend on the floor alone, not on the depth: the subtrees it keeps are
    // two levels below the cache at every depth (search/settings.h). So the guess shares it.
    SearchState start = state_of(searcher);
    start.settings.depth = depth;
    start.settings.cache_depth = cache_depth_for(depth);
    start.abandon = abandon;
    Guess guess;
    for (MoveCode move = 0; move < 4; ++move) {
        searcher.cache.clear();
        SearchState state = start;
        guess[move] = rate_move(state, move, board);
    }
    return guess;
}

std::int32_t guessed_move(const Guess& guess, const std::array<bool, 4>& playable) {
    float best = 0.0f;
    std::int32_t code = -1;
    for (MoveCode move = 0; move < 4; ++move) {
        // Strict: a tie keeps the lower code, and a value that is not a number never wins.
        if (playable[move] && guess[move] > best) {
            best = guess[move];
            code = move;
        }
    }
    return code;
}

std::int32_t best_move(const TurnRatings& ratings) {
    Guess values;
    for (MoveCode move = 0; move < 4; ++move) values[move] = ratings[move].value;
    return guessed_move(values, {true, true, true, true});
}
