// The plan of the ratings worth making now: the current turn's, then those of the turns that it
// may lead to.
#pragma once

#include <array>
#include <vector>

#include "board/board.h"
#include "search/rating_scheduler.h"

// Foresees the Board that a moved Board becomes with the new tile of a later turn (0: this turn).
using TilePeek = Board (*)(Board moved, int turns_later);

// Whether the plan guesses the choices ahead (searcher.h): not under settings too shallow for a
// guess to cost less than the ratings, nor with one worker, which rates nothing ahead. On 2 CPUs
// the guesses take under 1% of the CPU time and save more than that in ratings given up.
bool guesses_pay(const RatingScheduler& scheduler);

// How many Boards the plan holds, with guesses and without, and how many turns past the current
// one it reaches at most.
constexpr std::size_t guessed_plan_boards = 16;
constexpr std::size_t plain_plan_boards = 9;
constexpr int max_plan_turns = 16;
constexpr std::size_t kept_plan_boards = 64;

// The Boards whose ratings are wanted, the most urgent first: the Board itself, then the Boards
// the game may reach from it, the likeliest first by the odds of the choices on the way: certain
// once a Board's four ratings are done; before, from the foresight of the rating that led there
// (search/search.h) or else from the Board's guess; and from the heuristic value of where its moves
// lead for the Board itself while it has neither. A move that the ratings done rule out leads
// nowhere. Without a peek, the Board alone. The Boards from `queued` on are reachable still but
// less likely: the work under way or done for them is kept, none is started.
struct Plan {
    std::vector<Board> boards;
    std::size_t queued;
    bool guess;  // guesses wanted for the queued Boards
    // For each Board, the Boards its moves lead to on the next turn (0 where a move changes
    // nothing), for its ratings to foresee.
    std::vector<std::array<Board, 4>> next;
};
Plan plan_ahead(RatingScheduler& scheduler, Board board, TilePeek peek);
