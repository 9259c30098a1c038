#include "search/choose.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "board/eval.h"
#include "board/moves.h"
#include "capture.h"
#include "game/game.h"
#include "game/position.h"
#include "game/random.h"
#include "runtime/fpu.h"
#include "search/tick.h"
#include "subprocess.h"
#include "trace.h"

namespace {

TurnRatings with_values(float a, float b, float c, float d) {
    TurnRatings r;
    r[0].value = a;
    r[1].value = b;
    r[2].value = c;
    r[3].value = d;
    return r;
}

TEST(BestMove, StrictlyHighestWinsTheLowerCodeOnATieAndNoneAboveZeroIsMinusOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        TurnRatings ratings;
        std::int32_t code;
    } cases[] = {
        {with_values(0, 491947.65625f, 0, 496241.90625f), 3},
        {with_values(0, 5, 5, 1), 1},  // a tie keeps the lower code
        {with_values(7, 7, 7, 7), 0},
        {with_values(0, 0, 0, 0), -1},         // nothing to play
        {with_values(-1, -2, 0, -0.5f), -1},   // nothing above 0
        {with_values(nan, nan, 2, nan), 2},    // not a number never wins
        {with_values(0, 0, 0, 0.000001f), 3},  // the smallest rating of a legal move
    };
    for (const auto& c : cases) EXPECT_EQ(best_move(c.ratings), c.code);
}

TEST(Tick, ElapsedTimeIsRightAcrossAWrapOfTheCounter) {
    EXPECT_EQ(elapsed_ms(100, 250), 150u);
    EXPECT_EQ(elapsed_ms(0xFFFFFFF0u, 0x10u), 0x20u);
    EXPECT_EQ(elapsed_ms(0xFFFFFFFFu, 0), 1u);
    EXPECT_EQ(elapsed_ms(42, 42), 0u);
}

// The counter is the monotonic clock in milliseconds: a reading lies between two readings of
// that clock taken just before and just after it, whatever the time in between.
TEST(Tick, CountsMillisecondsOfTheMonotonicClock) {
    const auto clock_ms = [] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    };
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t before = clock_ms();
        const std::uint32_t tick = tick_count();
        const std::uint32_t after = clock_ms();
        EXPECT_LE(elapsed_ms(before, tick), elapsed_ms(before, after))
            << before << " " << tick << " " << after;
    }
}

TEST(ReportLine, NoBlankBeforeTheTimeAndPlainDigits) {
    EXPECT_EQ(report_line(1, Rating{491947.65625f, 6088, 8962, 4000000000u}),
              "Move 1: result 491947.66: eval 6088 moves. (8962 Cache hits)in 4000000000 ms");
    EXPECT_EQ(report_line(0, Rating{}), "Move 0: result 0.00: eval 0 moves. (0 Cache hits)in 0 ms");
}

class ChooseMove : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        init_fpu();
        build_move_tables();
        build_eval_tables();
    }
};

int turns_left = 0;

template <bool at_once>
std::int32_t limited_chooser(Board board) {
    if (turns_left-- == 0) return -1;
    return choose_move_rated(board, at_once);
}

std::string game_prefix(MoveChooser chooser, int turns, LookAhead ahead = nullptr) {
    OutputCapture capture;
    generator_seed = 0;
    turns_left = turns;
    run_game(chooser, no_turn_limit, ahead);
    return mask_milliseconds(capture.text());
}

TEST_F(ChooseMove, RatingsAtOnceWriteTheSameTraceAsRatingsInTurn) {
    const std::string in_turn = game_prefix(limited_chooser<false>, 40);
    const std::string at_once = game_prefix(limited_chooser<true>, 40);
    stop_search_workers();  // later suites build the tables again
    EXPECT_NE(in_turn.find("Move 40 ,"), std::string::npos);
    EXPECT_NE(in_turn.find("Game Over."), std::string::npos);
    EXPECT_EQ(at_once, in_turn);
}

// Rating ahead changes who rates what and when, never a figure of the trace: the same with any
// number of threads, and the same as without it.
TEST_F(ChooseMove, RatingsAheadWriteTheSameTraceWithAnyNumberOfThreads) {
    const std::string in_turn = game_prefix(limited_chooser<false>, 40);
    for (const unsigned threads : {1u, 2u, 4u, std::thread::hardware_concurrency()}) {
        set_search_threads(threads);
        EXPECT_EQ(game_prefix(limited_chooser<true>, 40, rate_ahead), in_turn) << threads;
    }
    set_search_threads(0);
    stop_search_workers();
}

// Many Boards rated at once give each Board the ratings and counters of its rating in turn,
// in the order asked, with any number of threads; the caller hears of them first to last.
TEST_F(ChooseMove, ManyBoardsAtOnceGetTheRatingsOfEachInTurn) {
    std::vector<Board> boards;
    std::vector<TurnRatings> in_turn;
    Position p = opening_position(11);
    for (int turn = 0; turn < 30; ++turn) {
        TurnRatings r;
        rate_all(p.board, false, r);
        boards.push_back(p.board);
        in_turn.push_back(r);
        p = *play_move(p, best_move(r));
    }
    for (const unsigned threads : {1u, 2u, 4u, std::thread::hardware_concurrency()}) {
        SCOPED_TRACE(threads);
        set_search_threads(threads);
        std::vector<TurnRatings> ratings(boards.size());
        std::vector<std::size_t> heard;
        rate_boards(boards, ratings, [&](std::size_t done) { heard.push_back(done); });
        ASSERT_EQ(heard.size(), boards.size());
        for (std::size_t i = 0; i < boards.size(); ++i) {
            EXPECT_EQ(heard[i], i + 1);
            for (MoveCode m = 0; m < 4; ++m) {
                EXPECT_EQ(ratings[i][m].value, in_turn[i][m].value) << i << " " << m;
                EXPECT_EQ(ratings[i][m].moves_tried, in_turn[i][m].moves_tried) << i << " " << m;
                EXPECT_EQ(ratings[i][m].cache_hits, in_turn[i][m].cache_hits) << i << " " << m;
            }
        }
        rate_boards({}, {}, [&](std::size_t) { ADD_FAILURE() << "no Board to hear of"; });
    }
    set_search_threads(0);
    stop_search_workers();
}

TEST_F(ChooseMove, ABoardWithoutAMoveRatesAllFourZeroAndGivesMinusOne) {
    OutputCapture capture;
    EXPECT_EQ(choose_move_rated(0x1212212112122121, false), -1);
    const std::string text = mask_milliseconds(capture.text());
    EXPECT_NE(text.find("Move 3: result 0.00: eval 0 moves. (0 Cache hits)in # ms\r\n"),
              std::string::npos);
}

// 64-bit FNV-1a: a digest that any change to the play shows in.
std::uint64_t digest(const std::string& s) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const unsigned char c : s) h = (h ^ c) * 0x100000001b3ULL;
    return h;
}

// The real program's first 100 turns under the given address-space limit (0: none): every
// rating, counter and move of them.
void expect_first_turns(std::size_t address_space, std::size_t stdout_limit) {
    const RunResult r = run_process(TILEMIND_BINARY, {.stdin_file = "/dev/null",
                                                      .set_env = {{"LC_ALL", "C"}},
                                                      .unset_env = {"LC_NUMERIC", "LANG"},
                                                      .stdout_limit = stdout_limit,
                                                      .address_space = address_space});
    const std::size_t end = r.out.find("Move 101 ,");
    ASSERT_NE(end, std::string::npos) << r.out.size() << " bytes\n" << r.err;
    const std::string prefix = mask_milliseconds(r.out.substr(0, end));
    EXPECT_EQ(digest(prefix), 16825404921912620797u) << prefix.substr(prefix.size() - 600);
    EXPECT_EQ(r.err, "");
}

TEST(RealGame, FirstTurnsAreTheSameOnEveryRun) {
    expect_first_turns(0, 160000);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TILEMIND_NO_ADDRESS_LIMIT 1
#endif

// Too little address space for a worker's stack: no worker starts, the moves are rated one
// after another in the main thread, and the trace is the same.
TEST(RealGame, WorkersThatCannotStartLeaveTheSameTrace) {
#ifdef TILEMIND_NO_ADDRESS_LIMIT
    GTEST_SKIP() << "a sanitizer's shadow memory cannot run under an address-space limit";
#endif
    expect_first_turns(std::size_t{16} << 20, 60000);
}

// The workers' memory takes address space in proportion to its use: a limit far above it,
// below what a private allocator arena for every worker would reserve, is enough.
TEST(RealGame, AddressSpaceInProportionToTheUse) {
#ifdef TILEMIND_NO_ADDRESS_LIMIT
    GTEST_SKIP() << "a sanitizer's shadow memory cannot run under an address-space limit";
#endif
    const RunResult r = run_process(TILEMIND_BINARY, {.stdin_file = "/dev/null",
                                                      .set_env = {{"LC_ALL", "C"}},
                                                      .unset_env = {"LC_NUMERIC", "LANG"},
                                                      .stdout_limit = 160000,
                                                      .address_space = std::size_t{120} << 20});
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("Move 340 ,"), std::string::npos) << r.out.size() << " bytes";
}

// The count of where the workers' CPU time goes, asked for by its variable: one line on
// standard error as the workers stop, and the trace as it is without it (named for the
// ThreadSanitizer preset, which runs the ChooseMove tests: the count is read across threads).
TEST(ChooseMoveCpuTally, OneLineOnStandardErrorAndTheSameTrace) {
    const auto game = [](bool tally) {
        RunOptions options{.args = {"--turns", "60", "--threads", "4", "--no-wait"},
                           .stdin_file = "/dev/null",
                           .set_env = {{"LC_ALL", "C"}},
                           .unset_env = {"LC_NUMERIC", "LANG", "TILEMIND_CPU_TALLY"}};
        if (tally) options.set_env["TILEMIND_CPU_TALLY"] = "1";
        return run_process(TILEMIND_BINARY, options);
    };
    const RunResult plain = game(false);
    const RunResult tallied = game(true);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(tallied.exit_code, 0);
    EXPECT_EQ(mask_milliseconds(tallied.out), mask_milliseconds(plain.out));
    // Each figure a run of digits and points, the rest as written.
    std::string shape;
    for (const char c : tallied.err) {
        const bool figure = (c >= '0' && c <= '9') || c == '.';
        if (!figure) {
            shape += c;
        } else if (shape.empty() || shape.back() != '#') {
            shape += '#';
        }
    }
    EXPECT_EQ(shape,
              "cpu seconds: ratings used #, done and unused #, given up #; guesses #; scouts #; "
              "helpers #, of "
              "which idle #; ratings waiting for helpers #; the whole process #\n")
        << tallied.err;
}

}  // namespace
