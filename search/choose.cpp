#include "search/choose.h"

#include <sched.h>

#include "board/eval.h"
#include "board/view.h"
#include "runtime/console.h"
#include "search/rating_pool.h"

namespace {

Searcher& main_searcher() {
    static Searcher searcher;
    return searcher;
}

RatingPool& pool() {
    static RatingPool workers(search_threads());
    return workers;
}

}  // namespace

namespace {

unsigned thread_limit = 0;  // 0: not set, the machine decides

}  // namespace

void set_search_threads(unsigned n) {
    thread_limit = n;
}

unsigned search_threads() {
    if (thread_limit != 0) return thread_limit;
    // The CPUs this process may run on, which taskset or a container may make fewer than the
    // machine's.
    cpu_set_t cpus;
    if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
    const int count = CPU_COUNT(&cpus);
    return count > 0 ? static_cast<unsigned>(count) : 1;
}

bool rate_at_once() {
    return search_threads() > 1;
}

void rate_all(Board board, bool at_once, TurnRatings& ratings, RatingReport report) {
    if (at_once) pool().start(board);
    for (MoveCode move = 0; move < 4; ++move) {
        ratings[move] = at_once ? pool().wait(move) : rate_move_timed(main_searcher(), move, board);
        if (report != nullptr) report(move, ratings[move]);
    }
}

std::string report_line(MoveCode move, const Rating& r) {
    return format_text("Move %d: result %f: eval %d moves. (%d Cache hits)",
                       {move, r.value, r.moves_tried, r.cache_hits}) +
           "in " + std::to_string(r.ms) + " ms";
}

std::int32_t best_move(const TurnRatings& ratings) {
    float best = 0.0f;
    std::int32_t code = -1;
    for (MoveCode move = 0; move < 4; ++move) {
        // Strict: a tie keeps the lower code, and a rating that is not a number never wins.
        if (ratings[move].value > best) {
            best = ratings[move].value;
            code = move;
        }
    }
    return code;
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

std::int32_t choose_move_rated(Board board, bool at_once) {
    show_board(board);
    write_line(format_text("Current scores: heur %.0f, actual %.0f",
                           {board_heur(board), board_score(board)}));
    TurnRatings ratings;
    rate_all(board, at_once, ratings, write_report);
    return best_move(ratings);
}
