// The table of many games: the figures that games are compared by (mean and median score, the
// share of games reaching each large tile, speed), as text lines and as JSON.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/figures.h"
#include "runtime/statistics.h"

// The tiles whose share of games the table gives; a game reaches a tile when its highest tile
// is at least that tile.
inline constexpr std::array<std::int32_t, 5> tally_tiles = {2048, 4096, 8192, 16384, 32768};

struct Tally {
    std::int64_t games = 0;
    std::int64_t score_sum = 0;
    // Twice the median score: the middle score doubled for an odd count, the sum of the two
    // middle scores for an even count (whose median is their mean).
    std::int64_t median_twice = 0;
    std::int64_t max_score = 0;
    Moments scores;                                          // for the mean's standard error
    std::array<std::int64_t, tally_tiles.size()> reached{};  // games, per tile of tally_tiles
    std::int64_t turns = 0;
    std::uint64_t moves_tried = 0;
    // The wall time of the whole run, not the games' seconds added up: games played at the
    // same time overlap, and the speed is that of the run.
    double wall_seconds = 0;
};

Tally tally_games(const std::vector<GameResult>& results, double wall_seconds);

// The figures of the table; 0 where no game or no time makes them meaningless (the text and
// JSON forms then say "-" and null).
double mean_score(const Tally& tally);
double median_score(const Tally& tally);
double reached_percent(const Tally& tally, std::size_t tile_index);
double turns_per_second(const Tally& tally);
double moves_tried_per_second(const Tally& tally);

// The 95% interval of the share of games reaching tally_tiles[tile_index], in percent; the
// standard error of the mean score. Both 0 without games.
Interval reached_interval_percent(const Tally& tally, std::size_t tile_index);
double mean_score_standard_error(const Tally& tally);

// The column heads over the per-game lines, and one game's line: seed, score, highest tile,
// turns and seconds, right-aligned under the heads. The text forms write `separator` for the
// decimal point: the locale's, as the game's text does.
std::string game_line_heads();
std::string game_line(const GameResult& result, std::string_view separator);

// The table as text lines, one figure a line.
std::vector<std::string> tally_lines(const Tally& tally, std::string_view separator);

// One-line JSON objects with a fixed key order, numbers written the same under every locale.
std::string game_json(const GameResult& result);
std::string tally_json(const Tally& tally);
