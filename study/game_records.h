// The records of finished games that a study keeps: one JSON line per game with its result and
// the settings that decide it, appended as each game ends; read back to resume a run or to
// merge the shards of many machines into one table.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/figures.h"
#include "search/settings.h"

// {"seed":1,"score":196,"highest_tile":32,"turns":30,"moves_tried":1132224,"seconds":0.085,
//  "turn_limit":30, the settings of the program}; "turn_limit" is null for whole games.
std::string game_record_json(const GameResult& result, std::int32_t turn_limit);

struct GameRecords {
    std::vector<GameResult> games;  // in the file's order
    std::int32_t turn_limit = 0;    // of every game in it, when it holds any
    std::string warning;            // a last line cut short, left out
    std::string error;              // the first bad line: its number and what is wrong
    std::uint64_t kept_bytes = 0;   // the bytes of whole lines, where an appender carries on
};

// Reads the records of one file. Every line must be a game of the settings in force and of one
// turn limit; a last line without its line end that does not read is left out and said. An
// error about the settings says whose they are: `settings_owner`, "this program's" by default.
GameRecords read_game_records(std::string_view text,
                              std::string_view settings_owner = "this program's");

// The search settings of the first line of a file of records, when it names any that this
// program can search with: for a tally of records made at other settings.
std::optional<SearchSettings> first_record_settings(std::string_view text);

// The union of the records of many files, one result per seed in seed order. The same game
// found twice (in one file or two) counts once; two different results for one seed, or games of
// different turn limits, are an error that names the seed or the limits and the files.
struct MergedGames {
    std::vector<GameResult> games;
    std::int32_t turn_limit = 0;
    std::string error;
};
struct NamedRecords {
    std::string name;
    GameRecords records;
};
MergedGames merge_game_records(const std::vector<NamedRecords>& files);
