#include "search/choose.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "board/eval.h"
#include "board/view.h"
#include "runtime/console.h"
#include "search/rating_scheduler.h"

namespace {

// Each thread that rates in turn has its own: games played at the same time rate in threads of
// their own.
Searcher& main_searcher() {
    thread_local Searcher searcher;
    return searcher;
}

unsigned thread_limit = 0;  // 0: not set, the machine decides

// The workers, started at the first rating at once and again when the number of threads
// changes.
std::unique_ptr<RatingScheduler> pool;

RatingScheduler& scheduler() {
    const unsigned wanted = workers_that_fit(search_threads());
    if (pool == nullptr || pool->threads() != wanted) {
        pool.reset();  // its workers end before the new ones start
        // The count of where the workers' time goes, for measures only: never in the trace.
        const bool count_cpu = std::getenv("TILEMIND_CPU_TALLY") != nullptr;
        pool = std::make_unique<RatingScheduler>(wanted, SchedulerHooks{}, count_cpu);
    }
    return *pool;
}

}  // namespace

void set_search_threads(unsigned n) {
    thread_limit = n;
}

unsigned search_threads() {
    if (thread_limit != 0) return thread_limit;
#if !defined(__EMSCRIPTEN__)  // WebAssembly has no affinity: the count of CPUs is all it knows
    // The CPUs this process may run on, not those of the machine: under taskset the workers
    // would share a few CPUs and every millisecond figure would grow.
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
#endif
    const unsigned cpus = std::thread::hardware_concurrency();
    return cpus == 0 ? 1 : cpus;
}

void stop_search_workers() {
    pool.reset();
}

bool rate_at_once() {
    return search_threads() > 1;
}

namespace {

// The Board of the turn under way and how to foresee the tiles after it.
struct Turn {
    Board board = 0;
    TilePeek peek = nullptr;
};
Turn turn;

}  // namespace

void rate_ahead(Board board, TilePeek peek) {
    if (!rate_at_once()) return;
    turn = Turn{board, peek};
    // Without a peek the game is over: nothing is wanted, and every worker gives up its rating.
    if (peek == nullptr) {
        scheduler().plan({});
        return;
    }
    const Plan p = plan_ahead(scheduler(), board, peek);
    scheduler().plan(p.boards, p.guess, p.queued, p.next);
}

void rate_all(Board board, bool at_once, TurnRatings& ratings, RatingReport report) {
    RatingScheduler* workers = at_once ? &scheduler() : nullptr;
    if (workers != nullptr && workers->workers() == 0) workers = nullptr;
    if (workers == nullptr) {
        for (MoveCode move = 0; move < 4; ++move) {
            ratings[move] = rate_move_timed(main_searcher(), move, board);
            if (report != nullptr) report(move, ratings[move]);
        }
        return;
    }
    if (turn.board != board) turn = Turn{board, nullptr};
    std::uint64_t seen = 0;
    const auto replan = [&] {
        const Plan p = plan_ahead(*workers, board, turn.peek);
        workers->plan(p.boards, p.guess, p.queued, p.next);
    };
    replan();
    for (MoveCode move = 0; move < 4; ++move) {
        for (;;) {
            if (const std::optional<Rating> r = workers->use(board, move)) {
                ratings[move] = *r;
                break;
            }
            // Every rating done may make a line of play ahead known one turn further.
            seen = workers->wait_for_more(seen);
            replan();
        }
        if (report != nullptr) report(move, ratings[move]);
    }
}

std::string report_line(MoveCode move, const Rating& r) {
    return format_text("Move %d: result %f: eval %d moves. (%d Cache hits)",
                       {move, r.value, r.moves_tried, r.cache_hits}) +
           "in " + std::to_string(r.ms) + " ms";
}

namespace {

void write_report(MoveCode move, const Rating& rating) {
    write_line(report_line(move, rating));
}

}  // namespace

float rate_move_reported(MoveCode move, Board board) {
    const Rating r = rate_move_timed(main_searcher(), move, board);
    write_report(move, r);
    return r.value;
}

std::int32_t choose_move(Board board) {
    return choose_move_rated(board, rate_at_once());
}

namespace {

std::int32_t choose_reported(Board board, bool at_once, TurnRatings& ratings) {
    show_board(board);
    write_line(format_text("Current scores: heur %.0f, actual %.0f",
                           {board_heur(board), board_score(board)}));
    rate_all(board, at_once, ratings, write_report);
    return best_move(ratings);
}

}  // namespace

std::int32_t choose_move_rated(Board board, bool at_once) {
    TurnRatings ratings;
    return choose_reported(board, at_once, ratings);
}

std::int32_t choose_move_keeping_ratings(Board board, TurnRatings& ratings) {
    return choose_reported(board, rate_at_once(), ratings);
}

std::int32_t rate_board(Board board, TurnRatings& ratings) {
    rate_all(board, rate_at_once(), ratings);
    return best_move(ratings);
}

void rate_boards(std::span<const Board> boards, std::span<TurnRatings> ratings,
                 const std::function<void(std::size_t)>& done) {
    RatingScheduler* workers = rate_at_once() ? &scheduler() : nullptr;
    if (workers != nullptr && workers->workers() == 0) workers = nullptr;
    if (workers == nullptr) {
        for (std::size_t i = 0; i < boards.size(); ++i) {
            rate_all(boards[i], false, ratings[i]);
            if (done) done(i + 1);
        }
        return;
    }
    // Twice as many Boards as workers in the plan: every worker finds a rating to start while
    // the first Board's last ratings are under way.
    const std::size_t window = 2 * std::size_t{workers->workers()};
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < boards.size(); ++i) {
        workers->plan(boards.subspan(i, std::min(window, boards.size() - i)));
        for (MoveCode move = 0; move < 4; ++move) {
            for (;;) {
                if (const std::optional<Rating> r = workers->use(boards[i], move)) {
                    ratings[i][move] = *r;
                    break;
                }
                seen = workers->wait_for_more(seen);
            }
        }
        if (done) done(i + 1);
    }
    workers->plan({});
}
