// A position of a game played move by move (by a person, or replayed from a record): the Board,
// the counts the turn line shows and the random source's state, so that a move taken back
// rewinds the tiles too.
#pragma once

#include <cstdint>
#include <optional>

#include "board/board.h"

struct Position {
    Board board = 0;
    std::int32_t moves = 0;  // played so far; the turn line shows moves + 1
    std::int32_t spawn_penalty = 0;
    std::uint32_t seed = 0;  // the generator's state before the next tile's draws
};

// The opening of the game of a seed, as the game loop deals it.
Position opening_position(std::uint32_t seed);

// The position after the move and the tile it draws, or nothing when the move changes nothing
// (no tile is drawn then). Uses this thread's generator and leaves it as it found it.
std::optional<Position> play_move(const Position& position, MoveCode move);

// Whether any move changes the Board.
bool has_move(Board board);

// The score that the turn line shows.
double shown_score(const Position& position);
