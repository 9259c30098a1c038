// `games N`: many games at once, one per worker thread and without their trace, a line for each
// in seed order as soon as it is known, then the table of them all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/figures.h"

class AppendFile;

struct GamesRun {
    std::uint32_t first_seed = 1;
    std::uint32_t count = 0;  // the games, seeds first_seed to first_seed + count - 1
    std::int32_t turn_limit;  // for every game, as in the one game
    unsigned workers = 1;     // the most games at once
    bool json = false;        // the lines and the table as JSON lines
    // When given, each game's record is appended to it as soon as the game is finished.
    AppendFile* records = nullptr;
    std::string records_path{};  // for the report of a failed write
    // Games of the range that an earlier run finished: not played again, but in the lines and
    // the table as if they had just been played.
    std::vector<GameResult> held{};
};

// Plays the games and writes their lines and the table; on a terminal and in text, a progress
// line too, cut to the window's width and redrawn in place. Each game rates its moves in turn in
// its own thread (the calling thread when no other can start), from its own seed, so its result
// does not depend on the number of workers. Returns 0. After Ctrl+C, if games are left unplayed,
// writes the table of the games finished so far, closes standard output and ends the process at
// once with exit code 130, without waiting for the games under way; a second Ctrl+C ends it at
// once, even while a write blocks.
int run_games(const GamesRun& run);

// The table of the results (as `games` ends with it): text lines, or one JSON object with
// "interrupted". `count` is the games that the run was asked for.
void write_games_table(const std::vector<GameResult>& results, double wall_seconds, bool json,
                       bool stopped, std::uint32_t count);

// The heads of the text lines, and one game's line or JSON object.
void write_games_heads(bool json);
void write_game(const GameResult& result, bool json);
