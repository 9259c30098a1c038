// Searcher and Rating: what one searching thread owns, and the timed rating of one move.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "search/score_cache.h"
#include "search/search.h"
#include "search/search_memo.h"
#include "search/settings.h"

// What one searcher keeps from one rating to the next: the cache's memory (emptied before
// every rating) and the memo of pure subresults, with the settings it was filled under. It
// belongs to one thread.
struct Searcher {
    ScoreCache cache;
    SearchMemo memo;
    SearchSettings memo_settings = default_search_settings;
};

struct Rating {
    float value = 0;
    std::int32_t moves_tried = 0;
    std::int32_t cache_hits = 0;
    std::uint32_t ms = 0;  // the time of the search alone
};

using TurnRatings = std::array<Rating, 4>;

// The ratings below search with the settings in force (search/settings.h).

using Guess = std::array<float, 4>;

// Rates one move with an empty cache and fresh counters, timing the search alone. Once
// `abandon` is set, gives up by throwing RatingAbandoned. With `shared`, open, helpers may rate
// its subtrees below the cache's depths (search/shared_rating.h); the caller closes it after.
// With `foresight`, fills in its values.
Rating rate_move_timed(Searcher& searcher, MoveCode move, Board board,
                       const std::atomic<bool>* abandon = nullptr, SharedRating* shared = nullptr,
                       Foresight* foresight = nullptr);

// The scout of a shared rating of the move on the Board: lists its subtrees for the helpers,
// from the top of its tree, until it has listed all or is told to stop.
void scout_rating(Searcher& searcher, SharedRating& shared, MoveCode move, Board board);

// A helper of a shared rating: rates listed subtrees until it is told to leave.
void help_rating(Searcher& searcher, SharedRating& shared);

// A guess of the move the chooser will play on a Board, long before its ratings are done: the
// four moves rated by a search only a few levels deep (measured over the standard game): 2 levels
// cost about a five-hundredth of the ratings and name the chooser's move 70% of the time, 3 levels
// a thirtieth and 79%, 4 levels a seventh and 89%. The misses cost ratings ahead that the game
// does not reach, and these grow with the workers: up to 4, 2 levels lose no more of them than 3
// and the game is quicker; with more, 3 levels; 4 made the game slower on 4, 7 and 15 CPUs.
constexpr std::int32_t guess_depth(unsigned workers) {
    return workers <= 4 ? 2 : 3;
}
// Gives up by throwing RatingAbandoned once `abandon` is set.
Guess guess_ratings(Searcher& searcher, Board board, std::int32_t depth,
                    const std::atomic<bool>* abandon);
// The move with the highest guessed value among those `playable` allows, the lower code on a tie;
// -1 if none is above 0.
std::int32_t guessed_move(const Guess& guess, const std::array<bool, 4>& playable);

// The code with the strictly highest rating, the lower code on a tie; -1 if none is above 0.
std::int32_t best_move(const TurnRatings& ratings);
