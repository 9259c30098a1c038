// What a game leaves behind besides its trace: the figures of each turn, for a picture of the
// game, and its result, for a table of many games.
#pragma once

#include <cstdint>
#include <vector>

// The figures of one turn, as its turn line and report lines give them.
struct TurnFigures {
    std::int32_t turn = 0;          // the move number of the turn line, from 1
    std::int64_t score = 0;         // the score that the turn line shows
    std::int32_t highest_tile = 0;  // the value (not the rank) of the largest tile, e.g. 2048
    std::uint64_t moves_tried = 0;  // the moves tried by the four ratings together
    std::uint32_t slowest_ms = 0;   // the milliseconds of the turn's slowest rating
};

struct GameFigures {
    std::uint64_t seed = 0;
    std::vector<TurnFigures> turns;  // in turn order
    std::int64_t final_score = 0;
    std::int32_t highest_tile = 0;  // the value of the largest tile at the end
    bool stopped = false;           // stopped after its turns rather than played to the end
};

// One game's result.
struct GameResult {
    std::uint64_t seed = 0;
    std::int64_t score = 0;         // the final shown score
    std::int32_t highest_tile = 0;  // the value (not the rank) of the largest tile, e.g. 2048
    std::int32_t turns = 0;         // the moves played
    double seconds = 0;             // the game's own wall time
    std::uint64_t moves_tried = 0;  // by every rating of the game together
};
