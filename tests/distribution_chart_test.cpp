// The picture of many games: parsed and rendered by the real tools, its steps and bars where
// the games put them, small for many games; and `tally --chart` as a person runs it.
#include "show/distribution_chart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "rendered_chart.h"
#include "runtime/statistics.h"
#include "subprocess.h"
#include "trace.h"

namespace {

// Where the page puts its two panels: the scores, then the highest tiles.
constexpr double plot_left = 100;
constexpr double plot_right = 1164;
constexpr double score_top = 104;
constexpr double tile_top = 386;
constexpr double panel_height = 178;
constexpr int page_height = 628;

GameResult game(std::uint64_t seed, std::int64_t score, std::int32_t tile) {
    return {.seed = seed, .score = score, .highest_tile = tile, .turns = 300};
}

// Games from seed 1 on, their scores spread over a few thousand, their highest tiles drawn from
// 256 to 2048 with the larger tiles rarer.
std::vector<GameResult> synthetic_games(std::size_t n) {
    std::vector<GameResult> games;
    std::uint32_t state = 2024;
    auto draw = [&state](std::uint32_t k) {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::uint32_t>((std::uint64_t{state} * k) >> 32);
    };
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t t = draw(10);
        const std::int32_t tile = t < 2 ? 256 : t < 7 ? 512 : t < 9 ? 1024 : 2048;
        games.push_back(game(i + 1, 2000 + 2 * tile + draw(3000), tile));
    }
    return games;
}

// The numbers of an attribute of every element of a kind, in document order.
std::vector<double> attribute_of(const std::string& svg, const std::string& element,
                                 const std::string& attribute) {
    std::vector<double> values;
    for (std::size_t at = svg.find("<" + element + " "); at != std::string::npos;
         at = svg.find("<" + element + " ", at + 1)) {
        const std::size_t end = svg.find('>', at);
        const std::size_t key = svg.find(" " + attribute + "=\"", at);
        if (key == std::string::npos || key > end) continue;
        values.push_back(std::stod(svg.substr(key + attribute.size() + 3)));
    }
    return values;
}

// The d attribute of the score's steps: its H and V commands in order.
std::vector<std::pair<char, double>> score_steps(const std::string& svg) {
    const std::size_t at = svg.find("<path fill=\"none\" stroke=\"#1f4e9c\"");
    if (at == std::string::npos) return {};
    const std::size_t d = svg.find(" d=\"", at) + 4;
    std::istringstream in(svg.substr(d, svg.find('"', d) - d));
    std::vector<std::pair<char, double>> commands;
    char c = 0;
    double v = 0;
    double ignored = 0;
    in >> c >> v >> ignored;  // M x y
    while (in >> c >> v) commands.emplace_back(c, v);
    return commands;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

double tile_py(double percent) {
    return tile_top + panel_height - percent / 100 * panel_height;
}

double score_py(double percent) {
    return score_top + panel_height - percent / 100 * panel_height;
}

TEST_F(RenderedChart, EveryShapeOfTallyIsWellFormedAndDrawnInBothPanels) {
    std::vector<GameResult> every_tile;
    for (std::int32_t tile = 2; tile <= 32768; tile *= 2) {
        every_tile.push_back(game(every_tile.size() * 3 + 1, tile * 10, tile));
    }
    const struct {
        const char* name;
        std::vector<GameResult> games;
    } cases[] = {
        {"no games", {}},
        {"one game", {game(5, 4532, 512)}},
        {"two games of one score", {game(1, 900, 128), game(2, 900, 128)}},
        {"a tile from 2 to 32768 each, seeds with gaps", every_tile},
        {"200 games", synthetic_games(200)},
        {"10,000 games", synthetic_games(10000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string svg = distribution_chart_svg(c.games, 300);
        EXPECT_EQ(svg.find("nan"), std::string::npos);
        EXPECT_EQ(svg.find("inf"), std::string::npos);
        const Pixels png = parse_and_render(svg);
        ASSERT_EQ(png.width, 1200);
        ASSERT_EQ(png.height, page_height);
        EXPECT_GT(png.not_white(100, 0, 1164, 74), 1000) << "title";
        const int tops[] = {static_cast<int>(score_top), static_cast<int>(tile_top)};
        // The steps in the score's blue, the bars in the highest tile's red.
        const int colours[2][3] = {{31, 78, 156}, {178, 24, 43}};
        for (int p = 0; p < 2; ++p) {
            const int top = tops[p];
            const int bottom = top + static_cast<int>(panel_height);
            EXPECT_GT(png.not_white(40, top, 1164, bottom), 2000) << p;
            const auto [r, g, b] = colours[p];
            const int series = png.matching(96, top - 4, 1168, bottom + 4, r, g, b);
            if (c.games.empty()) {
                EXPECT_EQ(series, 0) << p;
            } else {
                EXPECT_GT(series, 300) << p;
            }
        }
        if (c.games.empty()) {
            // A note in each panel instead of steps and bars.
            EXPECT_EQ(count_of(svg, ">no games<"), 2u);
            EXPECT_EQ(attribute_of(svg, "rect", "x").size(), 1u);
        }
    }
}

// Each bar stands as high as its share of the games, its share and count under it; the dot and
// error bar of each tile are the share reaching it and the table's 95% interval.
TEST_F(RenderedChart, BarsStandAsHighAsTheirShares) {
    std::vector<GameResult> games;
    // 1 of 20 ends with 256, 5 with 512, 12 with 1024, 2 with 4096: no 2048.
    for (int i = 0; i < 20; ++i) {
        games.push_back(game(i + 1, 1000 + i, i < 1 ? 256 : i < 6 ? 512 : i < 18 ? 1024 : 4096));
    }
    const std::string svg = distribution_chart_svg(games, 300);
    // The page's white, then a bar per tile that a game ended with.
    const std::vector<double> heights = attribute_of(svg, "rect", "height");
    const std::vector<double> ys = attribute_of(svg, "rect", "y");
    const std::vector<double> xs = attribute_of(svg, "rect", "x");
    const std::vector<double> widths = attribute_of(svg, "rect", "width");
    const double shares[] = {5, 25, 60, 10};
    ASSERT_EQ(heights.size(), 1 + std::size(shares));
    for (std::size_t i = 0; i < std::size(shares); ++i) {
        EXPECT_NEAR(heights[i + 1], shares[i] / 100 * panel_height, 0.051) << i;
        EXPECT_NEAR(ys[i + 1] + heights[i + 1], tile_top + panel_height, 0.051) << i;
    }
    // 256 to 32768: eight slots, the bars in those of 256, 512, 1024 and 4096.
    const double slot = (plot_right - plot_left) / 8;
    const int slot_of[] = {0, 1, 2, 4};
    for (std::size_t i = 0; i < std::size(shares); ++i) {
        EXPECT_NEAR(xs[i + 1] + widths[i + 1] / 2, plot_left + (slot_of[i] + 0.5) * slot, 0.051);
    }
    for (const char* text :
         {">256<", ">32768<", ">5.0%<", ">25.0%<", ">60.0%<", ">0.0%<", ">10.0%<", ">12<",
          ">tilemind, 20 games of at most 300 turns, seeds 1 "
          "to 20: mean score 1009.5<"}) {
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    }

    // The rendered bars: the top of each in its slot, left of the dot and the error bar.
    const Pixels png = parse_and_render(svg);
    for (std::size_t i = 0; i < std::size(shares); ++i) {
        const int x = static_cast<int>(xs[i + 1]) + 4;
        int top = -1;
        for (int y = static_cast<int>(tile_top) - 2; y <= tile_top + panel_height + 2; ++y) {
            if (png.matching(x, y, x + 1, y + 1, 178, 24, 43, 30) == 1) {
                top = y;
                break;
            }
        }
        EXPECT_NEAR(top, tile_py(shares[i]), 1.0) << i;
    }

    // The error bars: a vertical line per slot from the interval's low end to its high end.
    const std::int64_t reaching[] = {20, 19, 14, 2, 2, 0, 0, 0};
    const std::vector<double> x1 = attribute_of(svg, "line", "x1");
    const std::vector<double> x2 = attribute_of(svg, "line", "x2");
    const std::vector<double> y1 = attribute_of(svg, "line", "y1");
    const std::vector<double> y2 = attribute_of(svg, "line", "y2");
    for (std::size_t s = 0; s < 8; ++s) {
        const Interval in = wilson_interval(reaching[s], 20);
        const double x = plot_left + (s + 0.5) * slot;
        bool found = false;
        for (std::size_t l = 0; l < x1.size(); ++l) {
            found = found || (std::abs(x1[l] - x) < 0.051 && std::abs(x2[l] - x) < 0.051 &&
                              std::abs(y1[l] - tile_py(100 * in.low)) < 0.051 &&
                              std::abs(y2[l] - tile_py(100 * in.high)) < 0.051);
        }
        EXPECT_TRUE(found) << "slot " << s;
    }
}

// The steps rise by 1/N at each game's score, the games of one score together.
TEST(DistributionChart, TheStepsRiseAtEachScore) {
    const std::string svg =
        distribution_chart_svg({game(1, 40, 4), game(2, 20, 4), game(3, 10, 4), game(4, 20, 8)}, 9);
    // The score axis 10 to 40 by 10.
    const auto px = [](double score) { return plot_left + (score - 10) / 30 * 1064; };
    const std::vector<std::pair<char, double>> expected = {
        {'H', px(10)}, {'V', score_py(25)},  {'H', px(20)}, {'V', score_py(75)},
        {'H', px(40)}, {'V', score_py(100)}, {'H', px(40)}};
    const auto steps = score_steps(svg);
    ASSERT_EQ(steps.size(), expected.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].first, expected[i].first) << i;
        EXPECT_NEAR(steps[i].second, expected[i].second, 0.051) << i;
    }
}

// Ten thousand games of as many scores take no more steps than the plot has pixel columns, and
// still rise from 0 to 100% through every column's level.
TEST(DistributionChart, ManyGamesStaySmall) {
    std::vector<GameResult> games = synthetic_games(10000);
    for (std::size_t i = 0; i < games.size(); ++i) games[i].score = 1000 + 7 * i;
    const std::string svg = distribution_chart_svg(games, no_turn_limit);
    EXPECT_LT(svg.size(), 100000u);
    const auto steps = score_steps(svg);
    EXPECT_LE(steps.size(), 2 * (plot_right - plot_left) + 1);
    double level = score_py(0);
    double x = plot_left;
    for (const auto& [command, v] : steps) {
        if (command == 'V') {
            EXPECT_LT(v, level);  // up the page, a rise
            level = v;
        } else {
            EXPECT_GE(v, x);
            x = v;
        }
    }
    EXPECT_EQ(level, score_py(100));
    EXPECT_NE(svg.find("<title>tilemind, 10000 whole games, seeds 1 to 10000: mean score "
                       "35996.5</title>"),
              std::string::npos);
}

// The title names the games, their seeds, the turn limit and the mean score, as the table
// rounds it (half away from zero).
TEST(DistributionChart, TitleNamesTheGamesTheirSeedsTheLimitAndTheMean) {
    const struct {
        std::vector<GameResult> games;
        std::int32_t turn_limit;
        std::string title;
    } cases[] = {
        {{game(1, 1, 8), game(2, 1, 8), game(3, 1, 8), game(4, 2, 8)},
         300,
         "tilemind, 4 games of at most 300 turns, seeds 1 to 4: mean score 1.3"},
        {{game(7, 10, 8), game(9, 20, 16)},
         no_turn_limit,
         "tilemind, 2 whole games, seeds 7 to 9 with gaps: mean score 15.0"},
        {{game(4294967295u, 156308, 8192)},
         1,
         "tilemind, 1 game of at most 1 turn, seed 4294967295: final score 156308"},
        {{}, 0, "tilemind, no games"},
    };
    for (const auto& c : cases) {
        const std::string svg = distribution_chart_svg(c.games, c.turn_limit);
        EXPECT_NE(svg.find("<title>" + c.title + "</title>"), std::string::npos)
            << svg.substr(0, 500);
    }
}

// `tally` with --chart, the real program in the C locale.
class TallyChart : public RenderedChart {
  protected:
    RunResult run(std::vector<std::string> args) {
        return run_process(TILEMIND_BINARY, {.args = std::move(args),
                                             .stdin_file = "/dev/null",
                                             .set_env = {{"LC_ALL", "C"}},
                                             .unset_env = {"LC_NUMERIC", "LANG"}});
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string text(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::set<std::string> names() const {
        std::set<std::string> all;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            all.insert(e.path().filename().string());
        }
        return all;
    }
    // Six short games of seeds 3 to 8 in a record file.
    std::string records() {
        const std::string file = path("games.jsonl");
        if (!std::filesystem::exists(file)) {
            const RunResult r = run({"games", "6", "--seed", "3", "--turns", "12", "--out", file});
            EXPECT_EQ(r.exit_code, 0) << r.err;
        }
        return file;
    }
};

// The table is the same with and without the chart, which is written after it: into a file, or
// after the table's last byte where the table goes.
TEST_F(TallyChart, TheChartFollowsAnUnchangedTable) {
    const std::string file = records();
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "text");
        std::vector<std::string> args{"tally", file};
        if (json) args.push_back("--json");
        const RunResult plain = run(args);
        ASSERT_EQ(plain.exit_code, 0) << plain.err;

        std::vector<std::string> charted = args;
        charted.insert(charted.end(), {"--chart", path("tally.svg")});
        const RunResult r = run(charted);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, plain.out);
        const std::string svg = text(path("tally.svg"));
        EXPECT_NE(svg.find("<title>tilemind, 6 games of at most 12 turns, seeds 3 to 8: mean "
                           "score "),
                  std::string::npos)
            << svg.substr(0, 500);
        const Pixels png = parse_and_render(svg);
        EXPECT_EQ(png.height, page_height);

        std::vector<std::string> to_stdout = args;
        to_stdout.insert(to_stdout.end(), {"--chart", "/dev/stdout"});
        const RunResult both = run(to_stdout);
        EXPECT_EQ(both.exit_code, 0) << both.err;
        EXPECT_EQ(both.out, plain.out + svg);
    }
}

// A chart that cannot be written is known before any record is read: the report names it, with
// exit code 1, even where the records would be refused. Records refused after the chart's file
// is opened leave the old chart as it was, and no temporary file.
TEST_F(TallyChart, ABadChartFailsFirstAndRefusedRecordsLeaveTheOldChart) {
    const std::string file = records();
    const RunResult missing_folder =
        run({"tally", path("missing.jsonl"), "--chart", "/nonexistent-dir/tally.svg"});
    EXPECT_EQ(missing_folder.exit_code, 1);
    EXPECT_EQ(missing_folder.out, "");
    EXPECT_TRUE(missing_folder.err.starts_with("Exception IOError in module tilemind at "))
        << missing_folder.err;
    EXPECT_TRUE(missing_folder.err.ends_with(
        "\nThe specified file was not found writing /nonexistent-dir/tally.svg.\n"))
        << missing_folder.err;

    const std::string old_chart = path("old.svg");
    std::ofstream(old_chart) << "<svg/>\n";
    std::ofstream(path("bad.jsonl")) << "{\"seed\":1}\n";
    const std::set<std::string> before = names();
    for (const std::string& records_given : {path("missing.jsonl"), path("bad.jsonl")}) {
        SCOPED_TRACE(records_given);
        const RunResult r = run({"tally", file, records_given, "--chart", old_chart});
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("tilemind: tally: " + records_given + ": ")) << r.err;
        EXPECT_EQ(text(old_chart), "<svg/>\n");
        EXPECT_EQ(names(), before);
    }
}

}  // namespace
