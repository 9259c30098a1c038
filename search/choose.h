// Move selection: the four ratings of a turn, their report lines and the choice of the move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "board/board.h"
#include "search/look_ahead.h"
#include "search/searcher.h"

// "Move %d: result %f: eval %d moves. (%d Cache hits)in N ms"
std::string report_line(MoveCode move, const Rating& rating);

// The four ratings of a Board: at the same time on a pool of workers, or one after another.
// The ratings and counters are the same either way; only the milliseconds differ.
// When given, `report` is called for each move in move order as soon as that rating and those
// before it are done.
using RatingReport = void (*)(MoveCode move, const Rating& rating);
void rate_all(Board board, bool at_once, TurnRatings& ratings, RatingReport report = nullptr);

// The threads that the ratings of a turn may use; 1 rates them one after another in the
// calling thread. Set between turns; by default the CPUs the process may use.
void set_search_threads(unsigned n);
unsigned search_threads();

// Starts the ratings of the Boards that this turn and the next ones may lead to while this
// turn's own run: the next turns find them done or under way. Without a peek, drops them all.
// Does nothing when rating in turn.
void rate_ahead(Board board, TilePeek peek);

// Ends the workers, after the ratings they have under way (they start again at the next rating
// at once): for a caller that is about to rewrite what they read, as a test's start-up does.
void stop_search_workers();

// Whether choose_move rates at the same time: when more than one search thread is allowed.
bool rate_at_once();

// Rates one move, writes its report line and returns the rating.
float rate_move_reported(MoveCode move, Board board);

// The chooser of the game: the grid, both scores, the four report lines, the best move. The
// ratings run at the same time on the workers, one per search thread, when more than one is
// allowed.
std::int32_t choose_move(Board board);

// choose_move with the ratings at the same time or one after another, as asked.
std::int32_t choose_move_rated(Board board, bool at_once);

// choose_move, handing back the four ratings it chose by as well: for a record of the game.
std::int32_t choose_move_keeping_ratings(Board board, TurnRatings& ratings);

// The chooser's ratings and move for a Board, with nothing written: for the JSON lines, which
// write them in a form of their own.
std::int32_t rate_board(Board board, TurnRatings& ratings);

// The ratings of many Boards, each Board's four as rate_board gives them: with more than one
// search thread allowed, several Boards at once on the workers, the earlier Boards first; else
// one after another in the calling thread. The Boards are distinct; `ratings` holds one entry
// per Board. When given, `done` is told in the calling thread how many Boards, from the first,
// have all their ratings.
void rate_boards(std::span<const Board> boards, std::span<TurnRatings> ratings,
                 const std::function<void(std::size_t)>& done = {});
