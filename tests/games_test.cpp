// `tilemind games` run as a subprocess: each game's result against the one game of its seed, the
// table of those results, the same output with any number of threads, JSON, Ctrl+C.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>
#include <vector>

#include "study/tally.h"
#include "subprocess.h"
#include "trace.h"

namespace {

RunResult run(std::vector<std::string> args) {
    return run_process(TILEMIND_BINARY, {.args = std::move(args),
                                         .stdin_file = "/dev/null",
                                         .set_env = {{"LC_ALL", "C"}},
                                         .unset_env = {"LC_NUMERIC", "LANG"}});
}

// The one game of a seed, played with its trace: its result as the last line and the report
// lines give it (seconds left 0).
GameResult single_game(std::uint32_t seed, int turns) {
    const RunResult r = run({"--seed", std::to_string(seed), "--turns", std::to_string(turns),
                             "--no-wait", "--threads", "1"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    GameResult g;
    g.seed = seed;
    std::smatch m;
    const std::regex last(
        "Stopped after (\\d+) turns?\\. Your score is (\\d+)\\. The hightest rank you achieved "
        "was (\\d+)\\.\r\n$");
    EXPECT_TRUE(std::regex_search(r.out, m, last)) << r.out.substr(r.out.size() - 200);
    if (m.empty()) return g;
    g.turns = std::stoi(m[1]);
    g.score = std::stoll(m[2]);
    g.highest_tile = 1 << std::stoi(m[3]);
    const std::regex report(": eval (\\d+) moves\\.");
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), report);
         it != std::sregex_iterator(); ++it) {
        g.moves_tried += std::stoull((*it)[1]);
    }
    return g;
}

std::string lines(const std::vector<std::string>& texts) {
    std::string s;
    for (const std::string& t : texts) s += t + "\r\n";
    return s;
}

std::vector<GameResult> single_games(std::uint32_t first, int count, int turns) {
    std::vector<GameResult> games;
    for (int i = 0; i < count; ++i) games.push_back(single_game(first + i, turns));
    return games;
}

// What `games` must write for these results, the times masked.
std::string expected_text(const std::vector<GameResult>& games) {
    std::vector<std::string> out{game_line_heads()};
    for (const GameResult& g : games) out.push_back(game_line(g, "."));
    out.emplace_back();
    for (const std::string& l : tally_lines(tally_games(games, 1), ".")) out.push_back(l);
    return mask_times(lines(out));
}

std::string expected_json(const std::vector<GameResult>& games, bool interrupted) {
    std::vector<std::string> out;
    for (const GameResult& g : games) out.push_back(game_json(g));
    out.push_back("{\"table\":" + tally_json(tally_games(games, 1)) +
                  ",\"interrupted\":" + (interrupted ? "true" : "false") + "}");
    return mask_times(lines(out));
}

// More games than threads, of different lengths, so that they finish out of seed order and
// the lines must be put back in it.
TEST(GamesCommand, EachGameIsTheOneGameOfItsSeedWithAnyNumberOfThreads) {
    const std::vector<GameResult> singles = single_games(5, 8, 30);
    const std::string text = expected_text(singles);
    const std::string json = expected_json(singles, false);
    for (const char* threads : {"1", "2", "3", "8"}) {
        const RunResult r =
            run({"games", "8", "--seed", "5", "--turns", "30", "--threads", threads});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(mask_times(r.out), text) << "--threads " << threads;

        const RunResult j =
            run({"--json", "--threads", threads, "games", "8", "--turns", "30", "--seed", "5"});
        EXPECT_EQ(j.exit_code, 0) << j.err;
        EXPECT_EQ(mask_times(j.out), json) << "--threads " << threads;
    }
}

// Without --seed the games start at seed 1; without --turns they go to the end (a game of a
// handful of turns is out of reach, so only the seeds are checked here, on games cut short).
TEST(GamesCommand, SeedsStartAtOneByDefault) {
    const RunResult r = run({"games", "2", "--turns", "5", "--json"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(mask_times(r.out), expected_json(single_games(1, 2, 5), false));
}

// On a terminal a progress line is drawn over in place below the result lines, and cleared
// before each of them and before the table; a pipe gets none (every other test here).
TEST(GamesCommand, ATerminalGetsAProgressLineDrawnInPlace) {
    const std::vector<std::string> args{"games", "3", "--turns", "100", "--threads", "1"};
    RunOptions o{.args = args,
                 .stdin_file = "/dev/null",
                 .stdout_terminal = true,
                 .set_env = {{"LC_ALL", "C"}},
                 .unset_env = {"LC_NUMERIC", "LANG"}};
    const RunResult r = run_process(TILEMIND_BINARY, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("\r1 of 3 games done, about "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" s left"), std::string::npos) << r.out;
    static const std::regex progress("\r\\d+ of 3 games done[^\r]*");
    static const std::regex cleared("\r +\r");
    const std::string rest =
        std::regex_replace(std::regex_replace(r.out, progress, ""), cleared, "");
    EXPECT_EQ(mask_times(rest), mask_times(run(args).out));
}

// The games finished so far, then their table; the game under way is given up.
TEST(GamesCommand, CtrlCWritesTheTableOfTheGamesFinishedAndExitsWith130) {
    const std::vector<GameResult> first = single_games(1, 1, 100);
    for (const bool json : {false, true}) {
        RunOptions o{.args = {"games", "2", "--turns", "100", "--threads", "1"},
                     .stdin_file = "/dev/null",
                     .set_env = {{"LC_ALL", "C"}},
                     .unset_env = {"LC_NUMERIC", "LANG"},
                     .signal = SIGINT,
                     .signal_after = json ? game_json(first[0]).substr(0, 10) : "\r\n         1 "};
        if (json) o.args.push_back("--json");
        RunResult r = run_process(TILEMIND_BINARY, o);
        EXPECT_EQ(r.exit_code, 130) << r.err << r.out;
        EXPECT_EQ(r.err, "");
        if (json) {
            EXPECT_EQ(mask_times(r.out), expected_json(first, true));
            continue;
        }
        std::string text = expected_text(first);
        const std::string table = "\r\ngames ";
        text.insert(text.find(table) + 2,
                    "Interrupted: the table of the 1 of 2 games finished.\r\n");
        EXPECT_EQ(mask_times(r.out), text);
    }
}

// A window too narrow for the progress line: it is cut to the window, one column left free, so
// that it never wraps and its redraws never stack up.
TEST(GamesCommand, TheProgressLineIsCutToTheWindow) {
    const std::vector<std::string> args{"games", "3", "--turns", "100", "--threads", "1"};
    RunOptions o{.args = args,
                 .stdin_file = "/dev/null",
                 .stdout_terminal = true,
                 .terminal_columns = 24,
                 .set_env = {{"LC_ALL", "C"}},
                 .unset_env = {"LC_NUMERIC", "LANG"}};
    const RunResult r = run_process(TILEMIND_BINARY, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("\r1 of 3 games done, abou\r"), std::string::npos) << r.out;
    // Every redraw, and every blank that clears one, fills at most 23 columns.
    static const std::regex drawn("\r(\\d+ of 3 games[^\r]*|[ ]+)(?=\r)");
    int draws = 0;
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), drawn);
         it != std::sregex_iterator(); ++it, ++draws) {
        EXPECT_LE((*it)[1].length(), 23) << "\"" << (*it)[1] << "\"";
    }
    EXPECT_GT(draws, 0) << r.out;
}

// JSON lines are read by programs: no progress line among them, on a terminal too.
TEST(GamesCommand, JsonOnATerminalHasNoProgressLine) {
    const std::vector<std::string> args{"--json", "games", "3", "--turns", "100", "--threads", "1"};
    RunOptions o{.args = args,
                 .stdin_file = "/dev/null",
                 .stdout_terminal = true,
                 .set_env = {{"LC_ALL", "C"}},
                 .unset_env = {"LC_NUMERIC", "LANG"}};
    const RunResult r = run_process(TILEMIND_BINARY, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(mask_times(r.out), mask_times(run(args).out));
}

// Threads that cannot start (an address-space limit, as under `ulimit -v`): fewer games at
// once, or all of them in the calling thread, with the same results; never an abort.
TEST(GamesCommand, ThreadsThatCannotStartLeaveTheSameResults) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory cannot run under an address-space limit";
#endif
    const struct {
        std::vector<std::string> args;
        std::size_t kib;  // the limit, as `ulimit -v` gives it
        std::vector<GameResult> games;
    } cases[] = {
        {{"games", "4", "--turns", "5"}, 20000, single_games(1, 4, 5)},
        {{"games", "2", "--turns", "30", "--threads", "1"}, 10000, single_games(1, 2, 30)},
        // Room for one worker of the three asked for.
        {{"games", "3", "--turns", "30", "--threads", "3", "--seed", "9"},
         36000,
         single_games(9, 3, 30)},
    };
    for (const auto& c : cases) {
        const std::string what = testing::PrintToString(c.args) + " " + std::to_string(c.kib);
        const RunResult r = run_process(TILEMIND_BINARY, {.args = c.args,
                                                          .stdin_file = "/dev/null",
                                                          .set_env = {{"LC_ALL", "C"}},
                                                          .unset_env = {"LC_NUMERIC", "LANG"},
                                                          .address_space = c.kib << 10});
        EXPECT_EQ(r.exit_code, 0) << what << "\n" << r.err;
        EXPECT_EQ(r.err, "") << what;
        EXPECT_EQ(mask_times(r.out), expected_text(c.games)) << what;
    }
    // Far more threads asked for than fit: the same lines as with a few.
    const std::vector<std::string> many{"games", "1024", "--turns", "1", "--threads", "1024"};
    const RunResult r = run_process(TILEMIND_BINARY, {.args = many,
                                                      .stdin_file = "/dev/null",
                                                      .set_env = {{"LC_ALL", "C"}},
                                                      .unset_env = {"LC_NUMERIC", "LANG"},
                                                      .address_space = std::size_t{4000000} << 10});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(mask_times(r.out),
              mask_times(run({"games", "1024", "--turns", "1", "--threads", "4"}).out));
}

// Standard output a pipe that nobody reads: the writes block, and with them the table of the
// first Ctrl+C. A second Ctrl+C ends the run at once.
TEST(GamesCommand, ASecondCtrlCEndsARunBlockedOnItsOutput) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer runs a signal's handler only once the blocked write returns";
#endif
    HeldChild child(TILEMIND_BINARY, {.args = {"games", "1000000", "--turns", "0"},
                                      .set_env = {{"LC_ALL", "C"}},
                                      .unset_env = {"LC_NUMERIC", "LANG"}});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.wait_until([&] { return child.output_blocked(); }));
    child.send(SIGINT);
    // Two signals sent before the first is handled would count as one.
    ASSERT_TRUE(child.wait_until([&] { return !child.signal_pending(SIGINT); }));
    child.send(SIGINT);
    const RunResult r = child.finish(false);
    EXPECT_EQ(r.signal, 0) << "still running after the second Ctrl+C";
    EXPECT_EQ(r.exit_code, 130);
    EXPECT_EQ(r.err, "");
}

// The threads of a run whose workers have all ended: the main thread, and ThreadSanitizer's own.
#if defined(__SANITIZE_THREAD__)
constexpr int threads_without_workers = 2;
#else
constexpr int threads_without_workers = 1;
#endif

// Ctrl+C once every game is done (the output held back meanwhile) interrupts nothing: the whole
// table, not "Interrupted", and exit code 0.
TEST(GamesCommand, CtrlCAfterTheLastGameInterruptsNothing) {
    for (const bool json : {false, true}) {
        RunOptions o{.args = {"games", "5000", "--turns", "0"},
                     .set_env = {{"LC_ALL", "C"}},
                     .unset_env = {"LC_NUMERIC", "LANG"}};
        if (json) o.args.push_back("--json");
        HeldChild child(TILEMIND_BINARY, o);
        ASSERT_TRUE(child.started());
        // The lines fill the pipe, and the workers end once the last game is done.
        ASSERT_TRUE(child.wait_until(
            [&] { return child.output_blocked() && child.threads() == threads_without_workers; }));
        child.send(SIGINT);
        ASSERT_TRUE(child.wait_until([&] { return !child.signal_pending(SIGINT); }));
        const RunResult r = child.finish(true);
        EXPECT_EQ(r.exit_code, 0) << json << r.err;
        EXPECT_EQ(r.err, "");
        const std::string expected = run(o.args).out;
        EXPECT_EQ(mask_times(r.out), mask_times(expected)) << json;
        EXPECT_EQ(r.out.find("Interrupted"), std::string::npos) << json;
    }
}

}  // namespace
