// The picture of one game: a standalone SVG document drawn from its per-turn figures, and the
// file it is written to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The figures of one turn, as its turn line and report lines give them.
struct ChartTurn {
    std::int32_t turn = 0;          // the move number of the turn line, from 1
    std::int64_t score = 0;         // the score that the turn line shows
    std::int32_t highest_tile = 0;  // the value (not the rank) of the largest tile, e.g. 2048
    std::uint64_t moves_tried = 0;  // the moves tried by the four ratings together
    std::uint32_t slowest_ms = 0;   // the milliseconds of the turn's slowest rating
};

struct ChartGame {
    std::uint64_t seed = 0;
    std::vector<ChartTurn> turns;  // in turn order
    std::int64_t final_score = 0;
    std::int32_t highest_tile = 0;  // the value of the largest tile at the end
    bool stopped = false;           // stopped after its turns rather than played to the end
};

// Four panels over a shared turn axis: the shown score; the highest tile as steps, each new
// highest tile marked and labelled at its first turn; the moves tried on a log scale; the
// slowest rating's milliseconds. A long game is thinned to the lowest and highest value of
// each pixel column, so peaks stay visible and the document stays small.
std::string chart_svg(const ChartGame& game);

// Writes the text to the file at `path`, created or truncated. A failed open, write or close
// is an unhandled error (the I/O error report, exit code 1).
void write_chart(const std::string& path, std::string_view text);
