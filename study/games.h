// `games N`: many games at once, one per worker thread and without their trace, a line for each
// in seed order as soon as it is known, then the table of them all.
#pragma once

#include <cstdint>

struct GamesRun {
    std::uint32_t first_seed = 1;
    std::uint32_t count = 0;  // the games, seeds first_seed to first_seed + count - 1
    std::int32_t turn_limit;  // for every game, as in the one game
    unsigned workers = 1;     // the most games at once
    bool json = false;        // the lines and the table as JSON lines
};

// Plays the games and writes their lines and the table; on a terminal and in text, a progress
// line too, cut to the window's width and redrawn in place. Each game rates its moves in turn in
// its own thread (the calling thread when no other can start), from its own seed, so its result
// does not depend on the number of workers. Returns 0. After Ctrl+C, if games are left unplayed,
// writes the table of the games finished so far, closes standard output and ends the process at
// once with exit code 130, without waiting for the games under way; a second Ctrl+C ends it at
// once, even while a write blocks.
int run_games(const GamesRun& run);
