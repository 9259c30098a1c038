// The game loop: one game from the opening to the end, with moves from a chooser.
#pragma once

#include <cstdint>

#include "board/board.h"

// Returns the MoveCode to play (0..3), or a negative value to end the game. May write.
using MoveChooser = std::int32_t (*)(Board);

// Told, before the chooser is asked, the Board of the turn and how to foresee the tiles that
// later turns will place (the tile draws do not depend on the moves chosen); and once more when
// the game is over, with no peek: nothing ahead is wanted any more.
using TilePeek = Board (*)(Board moved, int turns_later);
using LookAhead = void (*)(Board board, TilePeek peek);

// Plays one game: a turn line before every move, the final grid and the game-over line at the
// end. A code whose move changes nothing, or that is above 3, gets "Illegal move!".
void run_game(MoveChooser chooser, LookAhead ahead = nullptr);
