// The game loop: one game from the opening to the end, with moves from a chooser, written as the
// text trace or as one JSON object per turn.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "game/figures.h"
#include "search/look_ahead.h"
#include "search/searcher.h"

// Returns the MoveCode to play (0..3), or a negative value to end the game. May write.
using MoveChooser = std::int32_t (*)(Board);

// A chooser for the JSON trace: writes nothing and hands back the four ratings it chose by.
using RatedChooser = std::int32_t (*)(Board, TurnRatings&);

// Told, before the chooser is asked, the Board of the turn and how to foresee the tiles that
// later turns will place (the tile draws do not depend on the moves chosen); and once more when
// the game is over, with no peek: nothing ahead is wanted any more.
using LookAhead = void (*)(Board board, TilePeek peek);

// No limit on the number of moves: the game goes on until no move is left.
inline constexpr std::int32_t no_turn_limit = -1;

// Plays one game: a turn line before every move, the final grid and the game-over line at the
// end. A code whose move changes nothing, or that is above 3, gets "Illegal move!". After
// `turn_limit` moves (when not negative) the game stops as if over, with a line that says so.
void run_game(MoveChooser chooser, std::int32_t turn_limit = no_turn_limit,
              LookAhead ahead = nullptr);

// run_game with a chooser that writes the same lines and hands back the four ratings as well:
// each turn's figures and the result are recorded in `chart` (its seed left as it is).
void run_game_charted(RatedChooser chooser, std::int32_t turn_limit, LookAhead ahead,
                      GameFigures& chart);

// The same game with one JSON object per turn line instead of the text (the turn, both scores,
// the four ratings, the move) and a last object with the result. When given, `chart` records
// each turn's figures and the result.
void run_game_json(RatedChooser chooser, std::int32_t turn_limit = no_turn_limit,
                   LookAhead ahead = nullptr, GameFigures* chart = nullptr);

// Plays the game of `seed` (set in this thread's generator before the opening) and writes
// nothing: its result, the moves tried by all its ratings and its own wall time.
GameResult run_game_quietly(std::uint32_t seed, RatedChooser chooser,
                            std::int32_t turn_limit = no_turn_limit);
