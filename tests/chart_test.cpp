// The picture of a game: parsed by a real XML parser, rendered by a real renderer into pixels
// that show every panel, small and with its peaks for a long game; and the file it goes to.
#include "show/chart.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rendered_chart.h"
#include "subprocess.h"
#include "temp_folder.h"
#include "trace.h"

namespace {

// Where the page puts its panels: the score, the highest tile, the effort, the time.
constexpr int plot_left = 100;
constexpr int plot_right = 1164;
constexpr int panel_top[] = {104, 322, 540, 758};
constexpr int panel_height = 178;

// A game shaped like the program's own: each tile value first reached at about twice its turn
// number, the score climbing with jumps at the merges into a new tile, an effort spread over
// three decades and times with spikes.
GameFigures synthetic_game(std::int32_t turns) {
    GameFigures game;
    game.seed = 7;
    game.stopped = true;
    std::uint32_t state = 12345;
    auto draw = [&state](std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::uint32_t>((std::uint64_t{state} * n) >> 32);
    };
    std::int64_t score = 4;
    std::int32_t tile = 4;
    for (std::int32_t t = 1; t <= turns; ++t) {
        while (tile * 2 <= 2 * t && tile < 32768) {
            tile *= 2;
            score += tile;
        }
        score += draw(40);
        TurnFigures turn;
        turn.turn = t;
        turn.score = score;
        turn.highest_tile = tile;
        turn.moves_tried = std::uint64_t{1000} << draw(14);
        turn.slowest_ms = draw(10) == 0 ? 50 + draw(400) : draw(20);
        game.turns.push_back(turn);
    }
    game.final_score = score;
    game.highest_tile = tile;
    return game;
}

// The points of every polyline in document order: the score, the effort, the time.
std::vector<std::vector<std::pair<double, double>>> polylines(const std::string& svg) {
    std::vector<std::vector<std::pair<double, double>>> all;
    const std::string key = "points=\"";
    for (std::size_t at = svg.find(key); at != std::string::npos; at = svg.find(key, at)) {
        at += key.size();
        std::istringstream in(svg.substr(at, svg.find('"', at) - at));
        std::vector<std::pair<double, double>> points;
        double x = 0;
        double y = 0;
        char comma = 0;
        while (in >> x >> comma >> y) points.emplace_back(x, y);
        all.push_back(points);
    }
    return all;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

TEST_F(RenderedChart, EveryShapeOfGameIsWellFormedAndDrawnInEachPanel) {
    GameFigures zero_effort = synthetic_game(50);
    for (TurnFigures& t : zero_effort.turns) t.moves_tried = 0;
    struct Case {
        const char* name;
        GameFigures game;
    };
    const Case cases[] = {
        {"no turn", {.seed = 3, .turns = {}, .final_score = 4, .highest_tile = 4}},
        {"one turn", synthetic_game(1)},
        {"no move tried", zero_effort},
        {"a thousand turns", synthetic_game(1000)},
        {"a whole long game", synthetic_game(70000)},
    };
    // The series colours of the four panels.
    const int colours[4][3] = {{31, 78, 156}, {178, 24, 43}, {27, 120, 55}, {106, 61, 154}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pixels png = parse_and_render(chart_svg(c.game));
        ASSERT_EQ(png.width, 1200);
        ASSERT_EQ(png.height, 1000);
        EXPECT_GT(png.not_white(plot_left, 0, plot_right, panel_top[0] - 30), 1000) << "title";
        for (int p = 0; p < 4; ++p) {
            const int top = panel_top[p];
            const int bottom = top + panel_height;
            // Axes, ticks and grid, or the note that no turn was played.
            EXPECT_GT(png.not_white(plot_left - 60, top, plot_right, bottom), 2000) << p;
            const auto [r, g, b] = colours[p];
            const int series =
                png.matching(plot_left - 4, top - 4, plot_right + 4, bottom + 4, r, g, b);
            if (c.game.turns.empty()) {
                EXPECT_EQ(series, 0) << p;
            } else {
                EXPECT_GT(series, c.game.turns.size() == 1 ? 10 : 300) << p;
            }
        }
    }
}

TEST(Chart, TitleNamesTheSeedTheFinalScoreAndTheHighestTile) {
    GameFigures game = synthetic_game(1);
    game.seed = 18446744073709551615u;
    game.final_score = 123456;
    game.highest_tile = 8192;
    const std::string stopped = chart_svg(game);
    EXPECT_NE(stopped.find("<title>tilemind, seed 18446744073709551615: final score 123456, "
                           "highest tile 8192</title>"),
              std::string::npos);
    EXPECT_NE(stopped.find(">stopped after 1 turn<"), std::string::npos);
    game.stopped = false;
    game.turns = synthetic_game(3).turns;
    EXPECT_NE(chart_svg(game).find(">3 turns, played to the end<"), std::string::npos);
}

// A label for every new highest tile, at the turn of its first appearance, and no other.
TEST(Chart, EachNewHighestTileIsLabelledAtItsFirstTurn) {
    GameFigures game = synthetic_game(1000);
    // A tile that falls back and returns is not new the second time.
    game.turns[600].highest_tile = 256;
    const std::string svg = chart_svg(game);
    const char* labels[] = {"4 at turn 1",     "8 at turn 4",     "16 at turn 8",
                            "32 at turn 16",   "64 at turn 32",   "128 at turn 64",
                            "256 at turn 128", "512 at turn 256", "1024 at turn 512"};
    for (const char* label : labels) {
        EXPECT_EQ(count(svg, std::string(">") + label + "<"), 1u) << label;
    }
    EXPECT_EQ(count(svg, " at turn "), std::size(labels));
}

TEST(Chart, TicksAreRoundNumbers) {
    GameFigures game = synthetic_game(1000);
    game.turns.back().score = 20924;
    for (TurnFigures& t : game.turns) {
        t.score = std::min<std::int64_t>(t.score, 20924);
        t.slowest_ms = std::min<std::uint32_t>(t.slowest_ms, 240);
        t.moves_tried = std::max<std::uint64_t>(t.moves_tried, 11732);
    }
    game.turns[500].moves_tried = 16000000;
    const std::string svg = chart_svg(game);
    // Score 0..25k by 5k, time 0..250 by 50, effort 10k..100M by decades, turns by 100.
    for (const char* tick : {">0<", ">5k<", ">20k<", ">25k<", ">50<", ">250<", ">10k<", ">100M<",
                             ">100<", ">900<", ">1000<"}) {
        EXPECT_NE(svg.find(tick), std::string::npos) << tick;
    }
    for (const char* tick : {">30k<", ">1k<", ">1G<", ">1100<"}) {
        EXPECT_EQ(svg.find(tick), std::string::npos) << tick;
    }
    // Score 0..1.5M by 0.5M, turns by 10k.
    const std::string long_game = chart_svg(synthetic_game(70000));
    for (const char* tick : {">0.5M<", ">1M<", ">1.5M<", ">10k<", ">70k<"}) {
        EXPECT_NE(long_game.find(tick), std::string::npos) << tick;
    }
}

// A long game is drawn with at most two points per pixel column, and its single highest turn
// still reaches the top of its panel.
TEST(Chart, LongGameStaysSmallAndKeepsItsPeaks) {
    GameFigures game = synthetic_game(70000);
    for (TurnFigures& t : game.turns) {
        t.moves_tried = std::min<std::uint64_t>(t.moves_tried, 10000000);
        t.slowest_ms = std::min<std::uint32_t>(t.slowest_ms, 100);
    }
    game.turns[40000].moves_tried = 1000000000;  // the only 10^9: the top of the log axis
    game.turns[33333].slowest_ms = 5000;         // the only 5000: the top of the time axis
    const std::string svg = chart_svg(game);
    EXPECT_LT(svg.size(), 300000u);
    const auto lines = polylines(svg);
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& points : lines) EXPECT_LE(points.size(), 2u * (plot_right - plot_left));
    auto top_of = [](const std::vector<std::pair<double, double>>& points) {
        double y = 1e9;
        for (const auto& p : points) y = std::min(y, p.second);
        return y;
    };
    EXPECT_EQ(top_of(lines[1]), panel_top[2]);
    EXPECT_EQ(top_of(lines[2]), panel_top[3]);
}

// Turns without a move tried lie on the floor of the log scale, which is then 1, and the
// heading says so.
TEST(Chart, NoMoveTriedLiesOnTheFloorOfTheLogScale) {
    GameFigures game = synthetic_game(50);
    for (TurnFigures& t : game.turns) t.moves_tried = 0;
    const std::string svg = chart_svg(game);
    EXPECT_NE(svg.find("a turn with none is drawn at 1"), std::string::npos);
    EXPECT_NE(svg.find(">1<"), std::string::npos);
    const auto lines = polylines(svg);
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(lines[1].size(), 50u);
    for (const auto& p : lines[1]) EXPECT_EQ(p.second, panel_top[2] + panel_height);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
}

// The program itself, standard input empty, in the C locale.
RunResult run_game(std::vector<std::string> args) {
    return run_process(TILEMIND_BINARY, {.args = std::move(args),
                                         .stdin_file = "/dev/null",
                                         .set_env = {{"LC_ALL", "C"}},
                                         .unset_env = {"LC_NUMERIC", "LANG"}});
}

std::string masked(const std::string& trace) {
    return mask_json_milliseconds(mask_milliseconds(trace));
}

// The picture of a real game, text or JSON trace, waiting for Enter or not: the trace is the
// same as without it, and the picture is that of this game, written before the wait.
TEST_F(RenderedChart, TheGameDrawsItsPictureAfterAnUnchangedTrace) {
    const std::string path = dir_ / "game.svg";
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{"--no-wait"}, std::vector<std::string>{"--json"}}) {
        std::vector<std::string> args{"--seed", "7", "--turns", "40"};
        args.insert(args.end(), mode.begin(), mode.end());
        SCOPED_TRACE(mode.front());
        const RunResult plain = run_game(args);
        args.insert(args.end(), {"--chart", path});
        const RunResult charted = run_game(args);
        EXPECT_EQ(charted.exit_code, 0) << charted.err;
        EXPECT_EQ(charted.err, "");
        EXPECT_EQ(masked(charted.out), masked(plain.out));

        std::ifstream in(path, std::ios::binary);
        const std::string svg(std::istreambuf_iterator<char>(in), {});
        // The game's last line: "Stopped after 40 turns. Your score is S. The hightest rank
        // you achieved was R." or {"result":"stopped","turns":40,"score":S,"highest_rank":R,
        const std::string out = plain.out;
        const bool json = mode.front() == "--json";
        const std::string score_key = json ? "\"score\":" : "Your score is ";
        const std::string rank_key = json ? "\"highest_rank\":" : "achieved was ";
        const std::size_t score_at = out.rfind(score_key) + score_key.size();
        const std::size_t rank_at = out.rfind(rank_key) + rank_key.size();
        const std::string score =
            out.substr(score_at, out.find_first_not_of("0123456789", score_at) - score_at);
        const int rank = std::stoi(out.substr(rank_at));
        EXPECT_NE(svg.find("<title>tilemind, seed 7: final score " + score + ", highest tile " +
                           std::to_string(1 << rank) + "</title>"),
                  std::string::npos)
            << svg.substr(0, 600);
        EXPECT_NE(svg.find(">stopped after 40 turns<"), std::string::npos);
        // One point per turn in the score, effort and time series.
        const auto lines = polylines(svg);
        ASSERT_EQ(lines.size(), 3u);
        for (const auto& line : lines) EXPECT_EQ(line.size(), 40u);
        const Pixels png = parse_and_render(svg);
        EXPECT_GT(png.matching(plot_left - 4, panel_top[0] - 4, plot_right + 4,
                               panel_top[0] + panel_height + 4, 31, 78, 156),
                  300);
    }
}

// The whole trace is out first, then the failed write of the picture is the I/O error report.
TEST(Chart, AFailedWriteOfTheGamesPictureComesAfterTheWholeTrace) {
    for (const char* mode : {"--no-wait", "--json"}) {
        std::vector<std::string> args{"--turns", "5", "--no-wait", mode};
        const RunResult plain = run_game(args);
        args.insert(args.end(), {"--chart", "/dev/full"});
        const RunResult r = run_game(args);
        EXPECT_EQ(r.exit_code, 1) << mode;
        EXPECT_EQ(masked(r.out), masked(plain.out)) << mode;
        EXPECT_TRUE(r.err.starts_with("Exception IOError in module tilemind at ")) << r.err;
        EXPECT_TRUE(r.err.ends_with("\nDisk full writing /dev/full.\n")) << r.err;
    }
}

// The game's picture in a folder of its own, which the test looks into afterwards.
class ChartPath : public TempFolderTest {
  protected:
    // The tests make the folder and its files read-only: give them back before removing them.
    void TearDown() override {
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add);
        }
        TempFolderTest::TearDown();
    }
};

// The chart sent where the trace goes comes after the trace's last byte, never inside it or
// over it: through a pipe, or into the very file that standard output writes.
TEST_F(ChartPath, ThePictureOnStandardOutputFollowsTheWholeTrace) {
    const std::string out_file = dir_ / "out.txt";
    const struct {
        const char* name;
        std::string chart;
        bool to_file;
    } cases[] = {{"--chart /dev/stdout | cat", "/dev/stdout", false},
                 {"--chart /dev/stdout > f", "/dev/stdout", true},
                 {"--chart f > f", out_file, true}};
    for (const char* mode : {"--no-wait", "--json"}) {
        const std::vector<std::string> args{"--turns", "3", "--no-wait", mode};
        const RunResult plain = run_game(args);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(mode) + " " + c.name);
            std::filesystem::remove(out_file);
            std::vector<std::string> charted_args = args;
            charted_args.insert(charted_args.end(), {"--chart", c.chart});
            RunOptions options{.args = charted_args,
                               .stdin_file = "/dev/null",
                               .set_env = {{"LC_ALL", "C"}},
                               .unset_env = {"LC_NUMERIC", "LANG"}};
            if (c.to_file) options.stdout_file = out_file;
            const RunResult charted = run_process(TILEMIND_BINARY, options);
            EXPECT_EQ(charted.exit_code, 0) << charted.err;
            const std::string out = c.to_file ? read(out_file) : charted.out;
            const std::size_t svg_at = out.find("<?xml ");
            ASSERT_NE(svg_at, std::string::npos);
            EXPECT_EQ(masked(out.substr(0, svg_at)), masked(plain.out));
            EXPECT_TRUE(out.ends_with("</svg>\n"));
            EXPECT_EQ(names(),
                      c.to_file ? std::set<std::string>{"out.txt"} : std::set<std::string>{});
        }
    }
}

// A chart that cannot be written whole leaves the file that was there as it was, and no
// temporary file beside it; the report, after the whole trace, names the chart.
TEST_F(ChartPath, AFailedReplacementKeepsTheOldFileWholeAndNamesIt) {
    const std::string path = dir_ / "old.svg";
    const std::string old_chart = chart_svg(synthetic_game(10));
    std::ofstream(path) << old_chart;
    const std::vector<std::string> args{"--turns", "30", "--no-wait"};
    const RunResult plain = run_game(args);
    std::vector<std::string> charted_args = args;
    charted_args.insert(charted_args.end(), {"--chart", path});
    // As `ulimit -f 4` sets it: a chart of 30 turns does not fit in 4 KiB.
    const RunResult r = run_process(TILEMIND_BINARY, {.args = charted_args,
                                                      .stdin_file = "/dev/null",
                                                      .set_env = {{"LC_ALL", "C"}},
                                                      .unset_env = {"LC_NUMERIC", "LANG"},
                                                      .file_size = 4096});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(masked(r.out), masked(plain.out));
    EXPECT_TRUE(r.err.starts_with("Exception IOError in module tilemind at ")) << r.err;
    EXPECT_TRUE(r.err.ends_with("\nI/O error 27 writing " + path + ".\n")) << r.err;
    EXPECT_EQ(read(path), old_chart);
    EXPECT_EQ(names(), std::set<std::string>{"old.svg"});
}

// A chart that cannot be written is known before the first turn: the report names it, and
// nothing is played.
TEST_F(ChartPath, ABadPathEndsTheRunBeforeTheFirstTurn) {
    const std::string dir = dir_;
    std::ofstream(dir + "/file") << "a file, not a folder\n";
    std::filesystem::create_directory(dir + "/locked");
    ::chmod((dir + "/locked").c_str(), 0555);
    std::ofstream(dir + "/read-only.svg") << "<svg/>\n";
    ::chmod((dir + "/read-only.svg").c_str(), 0444);
    const struct {
        std::string path;
        std::string message;
        bool as_root;  // the case holds for root too, whom no permission stops
    } cases[] = {
        {"/nonexistent-dir/game.svg", "The specified file was not found", true},
        {dir + "/file/game.svg", "I/O error 20", true},
        {dir, "I/O error 21", true},
        {dir + "/locked/game.svg", "File access denied", false},
        {dir + "/read-only.svg", "File access denied", false},
    };
    for (const char* mode : {"--no-wait", "--json"}) {
        for (const auto& c : cases) {
            if (!c.as_root && ::geteuid() == 0) continue;
            SCOPED_TRACE(std::string(mode) + " " + c.path);
            const RunResult r = run_game({"--turns", "100", mode, "--chart", c.path});
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(r.err.starts_with("Exception IOError in module tilemind at ")) << r.err;
            EXPECT_TRUE(r.err.ends_with("\n" + c.message + " writing " + c.path + ".\n")) << r.err;
            EXPECT_EQ(names(), (std::set<std::string>{"file", "locked", "read-only.svg"}));
            EXPECT_EQ(read(dir + "/read-only.svg"), "<svg/>\n");
        }
    }
}

// A game that ends before its chart is written, by Ctrl+C, SIGTERM or a failed write of its
// trace, ends as it would have and leaves the old chart and no temporary file.
TEST_F(ChartPath, AGameEndedEarlyLeavesNoTemporaryFile) {
    const std::string path = dir_ / "old.svg";
    std::ofstream(path) << "<svg/>\n";
    const struct {
        const char* name;
        int signal;
        std::optional<std::string> stdout_file;
    } cases[] = {{"Ctrl+C", SIGINT, {}}, {"SIGTERM", SIGTERM, {}}, {"stdout full", 0, "/dev/full"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r =
            run_process(TILEMIND_BINARY, {.args = {"--turns", "2000", "--no-wait", "--chart", path},
                                          .stdin_file = "/dev/null",
                                          .stdout_file = c.stdout_file,
                                          .signal = c.signal,
                                          .signal_after = "Move 3 ,"});
        if (c.signal != 0) {
            EXPECT_EQ(r.signal, c.signal);
        } else {
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_TRUE(r.err.ends_with("\nDisk full.\n")) << r.err;
        }
        EXPECT_EQ(read(path), "<svg/>\n");
        EXPECT_EQ(names(), std::set<std::string>{"old.svg"});
    }
}

}  // namespace
