// The rating scheduler: any number of workers, workers that cannot start, the floating-point
// state the workers search in, and the search threads the process may use.
#include "search/rating_scheduler.h"

#include <fenv.h>
#include <gtest/gtest.h>
#include <sched.h>
#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

#include "board/eval.h"
#include "board/moves.h"
#include "runtime/fpu.h"
#include "search/choose.h"
#include "search/look_ahead.h"

namespace {

// Named for the ThreadSanitizer preset, which runs the ChooseMove tests.
class ChooseMoveScheduler : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        init_fpu();
        build_move_tables();
        build_eval_tables();
    }
};

constexpr unsigned most_workers = 5;

// Workers from this number on fail to start, as a thread does when the system refuses.
unsigned first_failing_worker = most_workers;

void fail_from_first_failing(unsigned worker) {
    if (worker >= first_failing_worker) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
}

// A tile source for the plans: a new 2 in the first empty cell, on every turn.
Board first_empty_peek(Board moved, int) {
    const Board empty = empty_nibbles(moved);
    return moved | (empty & (0 - empty));
}

// The four ratings of each Board, in the order of the plan, as the workers deliver them.
void collect(RatingScheduler& s, std::span<const Board> boards, TurnRatings* out) {
    s.plan(boards);
    std::uint64_t seen = 0;
    for (std::size_t b = 0; b < boards.size(); ++b) {
        for (MoveCode move = 0; move < 4; ++move) {
            std::optional<Rating> r;
            while (!(r = s.result(boards[b], move))) seen = s.wait_for_more(seen);
            out[b][move] = *r;
        }
    }
}

TEST_F(ChooseMoveScheduler, EveryNumberOfWorkersGivesTheRatingsInTurn) {
    const Board boards[] = {0x10002, 0x10000110447b, 0x1212212112122121};
    TurnRatings in_turn[std::size(boards)];
    Searcher searcher;
    for (std::size_t b = 0; b < std::size(boards); ++b) {
        for (MoveCode move = 0; move < 4; ++move) {
            in_turn[b][move] = rate_move_timed(searcher, move, boards[b]);
        }
    }
    for (unsigned threads = 1; threads <= most_workers; ++threads) {
        for (unsigned failing = 0; failing <= most_workers; ++failing) {
            first_failing_worker = failing;
            RatingScheduler s(threads, {.before_start = fail_from_first_failing});
            const unsigned expected = std::min(threads, failing);
            ASSERT_EQ(s.workers(), expected) << threads << " asked, from " << failing << " failing";
            if (expected == 0) continue;  // the chooser rates in turn itself
            TurnRatings got[std::size(boards)];
            collect(s, boards, got);
            for (std::size_t b = 0; b < std::size(boards); ++b) {
                for (MoveCode move = 0; move < 4; ++move) {
                    const Rating& r = got[b][move];
                    const Rating& want = in_turn[b][move];
                    EXPECT_EQ(r.value, want.value) << threads << " " << failing << " move " << move;
                    EXPECT_EQ(r.moves_tried, want.moves_tried);
                    EXPECT_EQ(r.cache_hits, want.cache_hits);
                }
            }
        }
    }
    first_failing_worker = most_workers;
}

// A plan that changes while ratings run: those dropped are given up, those kept or named anew
// come out as in turn.
TEST_F(ChooseMoveScheduler, APlanThatChangesKeepsWhatItStillNames) {
    const Board slow = 0x3434434334343403, quick = 0x10002;
    Searcher searcher;
    TurnRatings want;
    for (MoveCode move = 0; move < 4; ++move) want[move] = rate_move_timed(searcher, move, quick);
    RatingScheduler s(2);
    const Board first[] = {slow};
    s.plan(first);
    const Board second[] = {quick};
    TurnRatings got[1];
    collect(s, second, got);
    for (MoveCode move = 0; move < 4; ++move) {
        EXPECT_EQ(got[0][move].value, want[move].value) << move;
        EXPECT_EQ(got[0][move].moves_tried, want[move].moves_tried) << move;
        EXPECT_FALSE(s.result(slow, move)) << "dropped from the plan";
    }
}

// The plan's next Boards come likeliest first, by the heuristic value of where each move leads,
// while the Board's ratings are not done; once they are, the Board of the move chosen is the only
// one left, as the others can no longer be played. On this Board the chosen move is neither
// the best heuristic value's nor the first move.
TEST_F(ChooseMoveScheduler, ThePlanPutsTheLikeliestNextBoardsFirstAndDropsThoseRuledOut) {
    const Board board = 0x10000110447b;
    const TilePeek peek = first_empty_peek;
    const auto next = [&](MoveCode move) { return peek(apply_move(board, move), 0); };
    RatingScheduler s(1);
    const MoveCode by_heuristic[] = {2, 3, 0, 1};
    std::vector<Board> plan = plan_ahead(s, board, peek).boards;
    ASSERT_EQ(plan.size(), 5u);
    EXPECT_EQ(plan[0], board);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(plan[i + 1], next(by_heuristic[i])) << "place " << i;
        if (i == 0) continue;
        EXPECT_LT(board_heur(next(by_heuristic[i])), board_heur(next(by_heuristic[i - 1])));
    }
    TurnRatings ratings;
    collect(s, std::span(&board, 1), &ratings);
    ASSERT_EQ(best_move(ratings), 0);
    plan = plan_ahead(s, board, peek).boards;
    EXPECT_EQ(plan, (std::vector<Board>{board, next(0)}));
}

// Once a Board's choice is guessed, the plan follows the guessed move's line of play past the
// next turn, before its ratings are done; the Boards beyond the queued ones keep their work.
// On this Board and the next the guess, the ratings and the foresight name the same move, so the
// plan follows that line whatever the workers have done by the time it is made.
TEST_F(ChooseMoveScheduler, ThePlanFollowsTheGuessedLineBeyondTheNextBoard) {
    const Board board = 0x10140026025a027b;
    const TilePeek peek = first_empty_peek;
    RatingScheduler s(4);
    const auto guessed = [&](Board b) {
        std::uint64_t seen = 0;
        s.plan(std::span(&b, 1), true);
        std::optional<Guess> g;
        while (!(g = s.guess(b))) seen = s.wait_for_more(seen);
        return guessed_move(*g, {true, true, true, true});
    };
    const std::int32_t first = guessed(board);
    ASSERT_GE(first, 0);
    const Board next = peek(apply_move(board, first), 0);
    const std::int32_t second = guessed(next);
    ASSERT_GE(second, 0);
    const Board after = peek(apply_move(next, second), 1);
    // Both with their guesses: the first Board's is worked out again, as planning `next` alone
    // dropped it.
    const Board both[] = {board, next};
    s.plan(both, true);
    while (!s.guess(board) || !s.guess(next)) std::this_thread::yield();
    const Plan plan = plan_ahead(s, board, peek);
    ASSERT_GE(plan.boards.size(), 3u);
    EXPECT_EQ(plan.boards[0], board);
    EXPECT_EQ(plan.boards[1], next);
    EXPECT_NE(std::find(plan.boards.begin(), plan.boards.end(), after), plan.boards.end());
    EXPECT_LE(plan.queued, guessed_plan_boards);
}

// A rating foresees the Board its move leads to on the next turn; the foresight outlives the
// rating once the game moves on, and that Board needs no guess.
TEST_F(ChooseMoveScheduler, ARatingsForesightOutlivesItAndSparesTheNextBoardsGuess) {
    const Board board = 0x10000110447b;
    const TilePeek peek = first_empty_peek;
    RatingScheduler s(1);
    const Plan p = plan_ahead(s, board, peek);
    ASSERT_EQ(p.next.size(), p.boards.size());
    s.plan(std::span(&board, 1), false, 1, std::span(p.next).first(1));
    TurnRatings ratings;
    collect(s, std::span(&board, 1), &ratings);
    Searcher searcher;
    for (MoveCode move = 0; move < 4; ++move) {
        const Board moved = apply_move(board, move);
        const Board next = moved == board ? 0 : peek(moved, 0);
        EXPECT_EQ(p.next[0][move], next);
        if (next == 0) continue;
        Foresight f{next};
        rate_move_timed(searcher, move, board, nullptr, nullptr, &f);
        EXPECT_EQ(s.foreseen(next), std::optional<Guess>(f.values)) << "move " << move;
    }
    const std::int32_t best = best_move(ratings);
    ASSERT_GE(best, 0);
    const Board next = p.next[0][best];
    s.plan(std::span(&next, 1), true);
    ASSERT_TRUE(s.foreseen(next).has_value());
    std::uint64_t seen = 0;
    for (MoveCode move = 0; move < 4; ++move) {
        while (!s.result(next, move)) seen = s.wait_for_more(seen);
    }
    // One worker takes the jobs in order, a guess before the ratings: none was queued.
    EXPECT_FALSE(s.guess(next).has_value());
}

// A Board planned only to keep its work: its rating under way goes on to the end, and nothing
// new is queued for it.
std::atomic<int> ratings_begun{0};

TEST_F(ChooseMoveScheduler, ABoardKeptButNotQueuedFinishesItsRatingAndStartsNoOther) {
    const Board slow = 0x3434434334343403, quick = 0x10002;
    Searcher searcher;
    const Rating want = rate_move_timed(searcher, 0, slow);
    ratings_begun = 0;
    RatingScheduler s(1, {.rating_started = [](unsigned) { ++ratings_begun; }});
    s.plan(std::span(&slow, 1));
    while (ratings_begun == 0) std::this_thread::yield();  // the only worker is at move 0
    const Board both[] = {quick, slow};
    s.plan(both, false, 1);
    std::uint64_t seen = 0;
    for (MoveCode move = 0; move < 4; ++move) {
        while (!s.result(quick, move)) seen = s.wait_for_more(seen);
    }
    // One worker: it finished the rating of `slow` before it took the first of `quick`.
    const std::optional<Rating> r = s.result(slow, 0);
    ASSERT_TRUE(r) << "the kept rating was given up";
    EXPECT_EQ(r->value, want.value);
    EXPECT_EQ(r->moves_tried, want.moves_tried);
    EXPECT_EQ(ratings_begun, 5) << "a rating was started for the kept Board";
    EXPECT_FALSE(s.result(slow, 1));
}

// What a thread searches with: whether it rounds to nearest (in SSE on x86-64, where the
// search computes; glibc's fegetround reads the x87 unit there) and whether the three traps
// are on.
struct ControlState {
    bool nearest = false;
    bool traps = false;
};

ControlState read_control_state() {
#if defined(__x86_64__)
    return {(_mm_getcsr() & 0x6000) == 0, fpu_traps_enabled()};
#else
    return {std::fegetround() == FE_TONEAREST, fpu_traps_enabled()};
#endif
}

ControlState worker_states[most_workers];

void record_worker_state(unsigned worker) {
    worker_states[worker] = read_control_state();
}

TEST_F(ChooseMoveScheduler, WorkersSearchInTheirOwnFloatingPointState) {
    const ControlState own = read_control_state();
    EXPECT_TRUE(own.nearest);
    // A new thread inherits its creator's state: start the workers from a thread in another
    // one (rounding toward zero, every trap masked), so that only their own set-up can give
    // them the right one.
    std::fesetround(FE_TOWARDZERO);
    ::fedisableexcept(FE_ALL_EXCEPT);
    unsigned started;
    {
        RatingScheduler s(most_workers, {.worker_ready = record_worker_state});
        std::fesetround(FE_TONEAREST);  // the x87 unit too, which the tests' reference uses
        init_fpu();
        started = s.workers();
    }  // the workers have ended, their states are recorded
    EXPECT_TRUE(read_control_state().nearest);
    ASSERT_EQ(started, most_workers);
    for (unsigned w = 0; w < started; ++w) {
        EXPECT_TRUE(worker_states[w].nearest) << "worker " << w;
        EXPECT_EQ(worker_states[w].traps, own.traps) << "worker " << w;
    }
}

// Ratings started, and whether one of them waited in vain for every worker to be at work: each
// started rating waits until as many ratings have started as there are workers, or a generous
// deadline has passed (which no working scheduler comes near).
std::mutex started_mutex;
std::condition_variable started_changed;
unsigned ratings_started = 0;
bool waited_in_vain = false;
std::atomic<unsigned> workers_that_waited{0};  // one bit each

void count_wait(unsigned worker) {
    workers_that_waited |= 1u << worker;
}

void wait_for_all_workers(unsigned) {
    std::unique_lock lock(started_mutex);
    ++ratings_started;
    started_changed.notify_all();
    if (waited_in_vain) return;
    waited_in_vain = !started_changed.wait_for(lock, std::chrono::seconds(20),
                                               [] { return ratings_started >= most_workers; });
}

// The plan wakes one worker and each worker woken wakes the next: once a plan has enough
// ratings, every worker is at work, not only the first.
TEST_F(ChooseMoveScheduler, APlanWithEnoughWorkSetsEveryWorkerToIt) {
    const Board boards[] = {0x10002, 0x10000110447b, 0x1212212112122121};
    RatingScheduler s(most_workers,
                      {.worker_waits = count_wait, .rating_started = wait_for_all_workers});
    ASSERT_EQ(s.workers(), most_workers);
    // Every worker asleep first: a worker still starting up would find the work by itself.
    while (workers_that_waited.load() != (1u << most_workers) - 1) std::this_thread::yield();
    TurnRatings got[std::size(boards)];
    collect(s, boards, got);
    const std::lock_guard lock(started_mutex);
    EXPECT_FALSE(waited_in_vain) << "fewer than " << most_workers << " workers at work at once";
}

// The CPUs of the process's affinity, not of the machine.
TEST(SearchThreads, AreTheCpusTheProcessMayRunOn) {
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    set_search_threads(0);  // not set: the affinity decides
    EXPECT_EQ(search_threads(), static_cast<unsigned>(CPU_COUNT(&all)));
    for (int wanted : {1, 2}) {
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&some) < wanted; ++cpu) {
            if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &some);
        }
        if (CPU_COUNT(&some) < wanted) continue;
        ASSERT_EQ(::sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(search_threads(), static_cast<unsigned>(wanted));
        ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
    }
    set_search_threads(3);
    EXPECT_EQ(search_threads(), 3u) << "a number set is kept";
    set_search_threads(0);
}

}  // namespace
