// The review of a game from its record: each turn's move against the engine's best and its loss
// as a share of the best rating, the share of turns whose move was the best and the largest
// losses; written as text lines and as JSON lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/figures.h"
#include "game/record.h"
#include "search/searcher.h"

struct TurnReview {
    std::int32_t turn = 0;  // the move number of the turn line, from 1
    MoveCode move = 0;      // the move played
    Chooser by = Chooser::engine;
    std::int32_t best = -1;  // the engine's best move; -1 when no move is rated above 0
    float move_rating = 0;   // the played move's rating
    float best_rating = 0;   // the best move's rating; 0 when there is no best move
    double loss = 0;         // move_loss of the played move
    bool computed = false;   // rated by the review: the record kept no ratings of the turn
};

struct Review {
    std::uint32_t seed = 0;
    std::vector<TurnReview> turns;  // in turn order
    std::size_t best_moves = 0;     // turns whose loss is 0
    std::size_t computed = 0;       // turns rated by the review
    // The turns (indices into `turns`) of the largest losses above 0, largest first and the
    // earlier turn first on a tie; at most largest_losses_kept of them.
    std::vector<std::size_t> largest_losses;
};

inline constexpr std::size_t largest_losses_kept = 10;

// The loss of playing `move` instead of the engine's best move, as a share of the best rating:
// (best rating - move's rating) / best rating, in double from the float ratings. 0 when the
// move's rating equals the best (a tie with the best is a best move), and 0 when no move is
// rated above 0: the engine then has no best move to lose against.
double move_loss(const TurnRatings& ratings, MoveCode move);

// Every turn's four ratings: those the record keeps, as they are; the others computed to the
// figures of analyse (rate_boards: several turns at once on the search threads when more than
// one is allowed). With `progress`, a terminal shows how many of them are done, on a line drawn
// over in place and cleared at the end.
std::vector<TurnRatings> rate_turns(const Record& record, bool progress);

// The review from the record and every turn's ratings (rate_turns).
Review review_game(const Record& record, const std::vector<TurnRatings>& ratings);

// The figures of each turn for the game's chart: the score, the highest tile, the moves tried
// and slowest milliseconds of the ratings (kept or computed), and the result.
GameFigures review_figures(const Record& record, const std::vector<TurnRatings>& ratings);

// Text: the column heads, one line per turn under them, and the summary lines.
std::string review_heads();
std::string review_turn_line(const TurnReview& turn);
std::vector<std::string> review_summary_lines(const Review& review);

// JSON: one object per turn and a last one with the summary, keys in a fixed order, numbers
// written the same under every locale.
std::string review_turn_json(const TurnReview& turn);
std::string review_summary_json(const Review& review);
