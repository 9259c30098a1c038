// The game loop: one game from the opening to the end, with moves from a chooser.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"

// Returns the MoveCode to play (0..3), or a negative value to end the game. May write.
using MoveChooser = std::int32_t (*)(Board);

// Told, before the chooser is asked, the Board that each move would lead to with its new tile
// (0 for a move that changes nothing): the tile draws do not depend on the move chosen.
using LookAhead = void (*)(Board board, const std::array<Board, 4>& next);

// Plays one game: a turn line before every move, the final grid and the game-over line at the
// end. A code whose move changes nothing, or that is above 3, gets "Illegal move!".
void run_game(MoveChooser chooser, LookAhead ahead = nullptr);
