// The plan of the ratings worth making now: the current turn's, then those of the turns that it
// may lead to.
#pragma once

#include <vector>

#include "board/board.h"
#include "search/rating_scheduler.h"

// Foresees the Board that a moved Board becomes with the new tile of a later turn (0: this turn).
using TilePeek = Board (*)(Board moved, int turns_later);

// How many turns the plan reaches past the current one.
constexpr int look_ahead_turns = 2;

// The Boards whose ratings are wanted, the most urgent first: the Board itself; the Boards its
// moves lead to, the likeliest first, but for the moves whose ratings done already rule them
// out; and, level by level, after each of those whose four
// ratings are done, the Board that its chosen move leads to. Without a peek, the Board alone.
std::vector<Board> plan_ahead(RatingScheduler& scheduler, Board board, TilePeek peek);
