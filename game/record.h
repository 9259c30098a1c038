// The record of a game, played by the program or by a person: JSON Lines in the form of the
// game's JSON trace. A first object names the seed and the settings, then one object per turn
// (the Board, the move played and who chose it, the ratings where they were computed), then,
// once the game is over or stopped, the result. The seed and the moves fix the whole game, so a
// reader replays it and checks every recorded Board against the replay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/position.h"
#include "search/searcher.h"
#include "search/settings.h"

enum class Chooser { engine, person };

// The settings that decide a game's figures (those in force unless given), as the members of a
// JSON object:
// "version":"1.0.0","depth":8,"cache_depth":6,"probability_floor":9.99999975e-05
std::string settings_members(const SearchSettings& settings = search_settings());

// The first of those settings that the object lacks or gives otherwise than this program, or ""
// when it agrees on all.
struct JsonValue;
std::string differing_setting(const JsonValue& object);

// The search settings that the object names, a setting left out being the default's; or why
// this program cannot search with them (a depth out of range, a cache depth that does not
// follow the depth, a floor out of range).
std::string read_settings(const JsonValue& object, SearchSettings& settings);

// {"record":"tilemind", the settings (those in force unless given), "seed":0}
std::string record_start_json(std::uint32_t seed,
                              const SearchSettings& settings = search_settings());

// The turn's object: {"turn","score","penalty","board"}, the fields of the analysis when the
// ratings are given ("heur","actual","ratings","best"), then "move" and "by".
std::string record_turn_json(const Position& before, MoveCode move, Chooser by,
                             const TurnRatings* ratings);

// The last object of a game that is over or stopped (json_result of the trace).
std::string record_end_json(const Position& last, bool stopped);

// The four ratings of a "ratings" array, as a turn of a record or `analyse --json` writes them;
// nothing when the value is not that.
std::optional<TurnRatings> read_ratings(const JsonValue* ratings);

struct RecordTurn {
    std::uint64_t offset =
        0;            // where its line starts in the text: a writer taking it back cuts there
    Position before;  // as the replay gives it
    MoveCode move = 0;
    Chooser by = Chooser::engine;
    std::optional<TurnRatings> ratings;
};

struct Record {
    std::uint32_t seed = 0;
    // Its first line's search settings; a setting it leaves out is the default's.
    SearchSettings settings = default_search_settings;
    std::vector<RecordTurn> turns;
    Position last;                    // after every turn
    std::optional<bool> stopped;      // set when the record ends with its result: stopped or over
    std::uint64_t result_offset = 0;  // where the result's line starts (kept_bytes without one)
    std::uint64_t kept_bytes = 0;     // the bytes of whole lines read, where a writer carries on
};

struct RecordRead {
    std::optional<Record> record;
    std::string error;    // when there is no record: the line, the turn and what disagrees
    std::string warning;  // a last line cut short (a run ended while writing it), left out
};

// Reads a record from its text: LF or CR LF line ends. The first line that disagrees with the
// replay of the seed and the moves before it is an error, never passed over.
RecordRead read_record(std::string_view text);
