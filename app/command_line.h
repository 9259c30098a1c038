// The command line: what the user asked tilemind to do, checked in full before anything runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/board.h"
#include "game/game.h"
#include "search/settings.h"

enum class Command {
    play,           // the game
    analyse,        // rate the Boards given
    games,          // play many games at once and print the table
    review,         // set the moves of a record against the engine's best
    tally,          // the table of the games that record files hold
    terminal_play,  // a person plays in the terminal, with the engine's hints
    print,          // write `text` (the usage or the version) and end
    bad_usage,      // write `error` on standard error and end with exit code 2
};

struct CommandLine {
    Command command = Command::play;
    std::uint32_t seed = 0;  // the game's; games: the first game's, 1 when not given
    std::int32_t turn_limit = no_turn_limit;
    unsigned threads = 0;  // 0: not given, the search decides
    bool wait = true;      // for Enter after the game
    bool json = false;
    std::string chart{};      // the game: the file to write its picture to, when not empty
    std::uint32_t games = 0;  // games: how many
    // analyse: each Board given; an empty one stands for "-", the Boards of standard input.
    std::vector<std::optional<Board>> boards{};
    // review: the record's file, "-" for standard input; play (the terminal game): the
    // record's file, empty for none.
    std::string record{};
    bool seed_given = false;  // play: whether --seed was given, to check it against the record
    std::string out{};        // games: the file that each finished game is appended to
    bool resume = false;      // games: play only the seeds that `out` does not hold yet
    std::vector<std::string> record_files{};  // tally: the files of game records
    // The game, analyse, games: the search's settings (review: its record's, tally: none).
    SearchSettings settings = default_search_settings;
    std::string text{};
    std::string error{};  // one line, without its line break
};

// The most threads that --threads accepts.
inline constexpr unsigned max_search_threads = 1024;

// The most games that `games` plays in one run.
inline constexpr std::uint32_t max_games = 1000000;

// argv[0] is the program's name; nothing is written.
CommandLine parse_command_line(int argc, const char* const argv[]);
