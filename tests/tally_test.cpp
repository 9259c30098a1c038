// The table of many games: its figures for odd and even counts, one game and none, the shares
// at the tile thresholds exactly; its text and JSON forms.
#include "study/tally.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds small lists of finished games, passes each list with a wall time to tally_games, and
// compares what tally_lines and tally_json write with figures worked out by hand. The games come
// from a helper that varies seed, score and highest tile and fixes 1000 turns, 2.5 s and 1000000
// moves tried, so run totals are multiples of the number of games. Expected figures are mostly
// strings as printed, which makes rounding, padding and key order part of what is checked.
// Changing a helper constant therefore changes the expected speeds and the per-game lines further
// down.
GameResult game(std::uint64_t seed, std::int64_t score, std::int32_t tile) {
    return {.seed = seed,
            .score = score,
            .highest_tile = tile,
            .turns = 1000,
            .seconds = 2.5,
            .moves_tried = 1000000};
}

TEST(Tally, FiguresForATableOfCases) {
    struct Case {
        const char* name;
        std::vector<GameResult> results;
        // Kept as printed text, not as numbers, so the rounding is tested too: the even case has a
        // mean of 105 / 4 = 26.25 and must be written "26.3".
        const char* mean;
        const char* median;
        const char* max;
        // One entry per tile of tally_tiles, in the same order. Each share counts the games whose
        // highest tile is at or above the threshold, so the figures never rise from left to right.
        std::array<const char*, 5> percents;  // 2048, 4096, 8192, 16384, 32768
    };
    const Case cases[] = {
        {"one game",
         {game(1, 36000, 2048)},
         "36000.0",
         "36000.0",
         "36000",
         {"100.0", "0.0", "0.0", "0.0", "0.0"}},
        // Unsorted input; a tile just below a threshold does not reach it.
        {"odd count",
         {game(1, 300, 4096), game(2, 100, 1024), game(3, 201, 2048)},
         "200.3",
         "201.0",
         "300",
         {"66.7", "33.3", "0.0", "0.0", "0.0"}},
        // The median of an even count is the mean of the two middle scores.
        {"even count",
         {game(1, 10, 8192), game(2, 40, 16384), game(3, 25, 32768), game(4, 30, 2048)},
         "26.3",
         "27.5",
         "40",
         {"100.0", "75.0", "75.0", "50.0", "25.0"}},
        {"equal scores",
         {game(1, 7, 512), game(2, 7, 512)},
         "7.0",
         "7.0",
         "7",
         {"0.0", "0.0", "0.0", "0.0", "0.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Tally t = tally_games(c.results, 10);
        const std::string json = tally_json(t);
        EXPECT_EQ(t.games, static_cast<std::int64_t>(c.results.size()));
        // The comma after the figure makes the match cover the whole number: without it, "7" would
        // also be found at the start of "7.5" or "70".
        EXPECT_NE(json.find(std::string("\"mean_score\":") + c.mean + ","), std::string::npos)
            << json;
        EXPECT_NE(json.find(std::string("\"median_score\":") + c.median + ","), std::string::npos)
            << json;
        EXPECT_NE(json.find(std::string("\"max_score\":") + c.max + ","), std::string::npos)
            << json;
        std::string percents;
        // The index walks tally_tiles and reads c.percents at the same place, so a tile added
        // there needs a sixth percentage in every case above.
        for (std::size_t i = 0; i < tally_tiles.size(); ++i) {
            percents +=
                (i > 0 ? ",\"" : "\"") + std::to_string(tally_tiles[i]) + "\":" + c.percents[i];
        }
        // The closing brace is part of the text searched for, so a missing, extra or reordered
        // tile fails as well as a wrong share.
        EXPECT_NE(json.find("\"reached_percent\":{" + percents + "}"), std::string::npos) << json;
    }
}

// The speed is that of the whole run: the turns and moves of all games over its wall time.
TEST(Tally, SpeedIsPerSecondOfTheWholeRun) {
    // The wall time of 4 s deliberately differs from the games' own 2.5 + 2.5 = 5 s: 2000 turns /
    // 4 s give 500, while dividing by the summed seconds would give 400.
    const Tally t = tally_games({game(1, 10, 2), game(2, 20, 4)}, 4);
    EXPECT_EQ(t.turns, 2000);
    EXPECT_EQ(t.moves_tried, 2000000u);
    EXPECT_DOUBLE_EQ(turns_per_second(t), 500);
    EXPECT_DOUBLE_EQ(moves_tried_per_second(t), 500000);
}

TEST(Tally, TextAndJsonOfATable) {
    const Tally t = tally_games(
        {game(5, 30000, 4096), game(6, 12345, 2048), game(7, 9999, 1024), game(8, 50001, 8192)},
        3.2);
    // The standard error divides the squared deviations by n - 1 = 3 and the resulting variance by
    // n = 4, whose root is 9281.946. The intervals are Wilson score intervals, which stay within 0
    // to 100% and keep a width even when no game reached the tile: for 0 of 4 the upper end is z²
    // / (4 + z²) = 3.8415 / 7.8415, or 49.0%.
    const std::vector<std::string> expected = {
        "games                   4",
        "mean score              25586.3 (standard error 9281.9)",
        "median score            21172.5 (the mean of the two middle scores)",
        "maximum score           50001",
        "reached 2048             75.0% (3 of 4; 95% interval 30.1% to 95.4%)",
        "reached 4096             50.0% (2 of 4; 95% interval 15.0% to 85.0%)",
        "reached 8192             25.0% (1 of 4; 95% interval 4.6% to 69.9%)",
        "reached 16384             0.0% (0 of 4; 95% interval 0.0% to 49.0%)",
        "reached 32768             0.0% (0 of 4; 95% interval 0.0% to 49.0%)",
        "turns per second        1250.0",
        "moves tried per second  1250000",
        "wall time               3.20 s",
    };
    // Comparing the whole vector fixes the number and order of the lines, not only their text.
    EXPECT_EQ(tally_lines(t, "."), expected);
    // The same figures at JSON's own precision: the standard error and interval ends have three
    // decimals here and one in the text, while the mean, 102345 / 4 = 25586.25, is rounded to
    // 25586.3 in both.
    EXPECT_EQ(tally_json(t),
              "{\"games\":4,\"mean_score\":25586.3,\"median_score\":21172.5,\"max_score\":50001,"
              "\"reached_percent\":{\"2048\":75.0,\"4096\":50.0,\"8192\":25.0,\"16384\":0.0,"
              "\"32768\":0.0},\"reached_games\":{\"2048\":3,\"4096\":2,\"8192\":1,\"16384\":0,"
              "\"32768\":0},\"turns\":4000,\"moves_tried\":4000000,\"wall_seconds\":3.200,"
              "\"turns_per_second\":1250.0,\"moves_tried_per_second\":1250000,"
              "\"mean_score_standard_error\":9281.946,\"reached_interval_percent\":{"
              "\"2048\":[30.064,95.441],\"4096\":[15.004,84.996],\"8192\":[4.559,69.936],"
              "\"16384\":[0.000,48.989],\"32768\":[0.000,48.989]}}");
}

// The text writes the separator it is given for the point, after the padding: a separator of
// two bytes (U+066B) keeps the figures where they are on the screen. JSON keeps the point.
TEST(Tally, TextWritesTheGivenSeparator) {
    // Two games make the figures easy to follow: the mean and the median are both 21172.5, and the
    // standard error is half the difference of the scores, 17655 / 2 = 8827.5.
    const Tally t = tally_games({game(5, 30000, 4096), game(6, 12345, 2048)}, 3.2);
    const std::string sep = "\xd9\xab";
    const std::vector<std::string> lines = tally_lines(t, sep);
    // Stops the test here if the count is wrong, since the lines below are read by fixed index.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[1],
              "mean score              21172" + sep + "5 (standard error 8827" + sep + "5)");
    EXPECT_EQ(lines[2],
              "median score            21172" + sep + "5 (the mean of the two middle scores)");
    EXPECT_EQ(lines[4], "reached 2048            100" + sep + "0% (2 of 2; 95% interval 34" + sep +
                            "2% to 100" + sep + "0%)");
    EXPECT_EQ(lines[5], "reached 4096             50" + sep + "0% (1 of 2; 95% interval 9" + sep +
                            "5% to 90" + sep + "5%)");
    EXPECT_EQ(lines[9], "turns per second        625" + sep + "0");
    // This speed is written as a whole number, 2000000 / 3.2 = 625000, so no separator appears in
    // it.
    EXPECT_EQ(lines[10], "moves tried per second  625000");
    EXPECT_EQ(lines[11], "wall time               3" + sep + "20 s");
    const GameResult r = game(42, 123456, 8192);
    EXPECT_EQ(game_line(r, ","), "        42    123456     8192    1000      2,50");
    // The same run of spaces as with the one-byte comma above: padding counted in bytes after the
    // separator went in would be one space short.
    EXPECT_EQ(game_line(r, sep), "        42    123456     8192    1000      2" + sep + "50");
    EXPECT_EQ(tally_json(t).find(sep), std::string::npos);
}

// Ctrl+C before the first game is done, or a run too short to time, still gives a table.
TEST(Tally, NoGameAndNoTimeGiveATableWithoutFigures) {
    // With no games and no time, the mean, the shares and the speeds would all divide by zero. The
    // text then writes "-" and JSON writes null, while plain counts such as games, turns and
    // reached_games stay 0.
    const Tally t = tally_games({}, 0);
    const std::vector<std::string> lines = tally_lines(t, ".");
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "games                   0");
    EXPECT_EQ(lines[1], "mean score              -");
    EXPECT_EQ(lines[2], "median score            -");
    EXPECT_EQ(lines[4], "reached 2048            -");
    EXPECT_EQ(lines[9], "turns per second        -");
    EXPECT_EQ(tally_json(t),
              "{\"games\":0,\"mean_score\":null,\"median_score\":null,\"max_score\":null,"
              "\"reached_percent\":{\"2048\":null,\"4096\":null,\"8192\":null,\"16384\":null,"
              "\"32768\":null},\"reached_games\":{\"2048\":0,\"4096\":0,\"8192\":0,\"16384\":0,"
              "\"32768\":0},\"turns\":0,\"moves_tried\":0,\"wall_seconds\":0.000,"
              "\"turns_per_second\":null,\"moves_tried_per_second\":null,"
              "\"mean_score_standard_error\":null,\"reached_interval_percent\":{\"2048\":null,"
              "\"4096\":null,\"8192\":null,\"16384\":null,\"32768\":null}}");
}

TEST(Tally, PerGameLineAndJson) {
    // The values are picked for their edges: 312.4849 s rounds to 312.48 in the text and 312.485
    // in JSON, and 9876543210 moves exceed 32 bits, so a narrower type on the way to the JSON
    // would show.
    const GameResult r{.seed = 42,
                       .score = 123456,
                       .highest_tile = 8192,
                       .turns = 5123,
                       .seconds = 312.4849,
                       .moves_tried = 9876543210};
    // The heads use the same column widths as the game line (10, 10, 9, 8 and 10 characters,
    // right-aligned), so a width changed in one must change in the other.
    EXPECT_EQ(game_line_heads(), "      seed     score  highest   turns   seconds");
    EXPECT_EQ(game_line(r, "."), "        42    123456     8192    5123    312.48");
    EXPECT_EQ(game_json(r),
              "{\"seed\":42,\"score\":123456,\"highest_tile\":8192,\"turns\":5123,"
              "\"seconds\":312.485,\"moves_tried\":9876543210}");
}

}  // namespace
