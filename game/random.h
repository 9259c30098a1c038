// The program's random source (a seed-0 linear congruential generator) and tile placement.
#pragma once

#include <cstdint>

#include "board/board.h"

// The generator seed: 0 at start. Each thread has its own, so that games played at the same
// time in threads of their own each draw from theirs; the thread sets it before the opening.
extern constinit thread_local std::uint32_t generator_seed;

// A value in 0..n-1: the seed advances once, then the top 32 bits of seed * n.
std::uint32_t random_below(std::uint32_t n);

// Rank 2 (a 4) with probability 1/9, rank 1 (a 2) otherwise.
int random_tile_rank();

// Places the tile in the (n+1)-th empty cell in cell-index order, n drawn from the number of
// empty cells. A full Board is returned unchanged with a message, and nothing is drawn.
Board insert_tile_rand(std::int32_t rank, Board board);

// The empty Board with two random tiles.
Board opening_board();

// The Board with the tile that insert_tile_rand would place on it after the given number of
// further turns (0: this turn's tile), the seed left as it is: every turn draws twice, a rank
// and a cell, whatever move it plays.
Board peek_tile(Board moved, int turns_later);
