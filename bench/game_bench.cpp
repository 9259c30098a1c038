// Plays the first N turns of the game without the trace, once with the four ratings of a turn
// one after another and once at the same time, and prints the search signature and the speed.
//   game_bench [N [in-turn|at-once|ahead|literal|arith|program|x87]]   N defaults to 300; in
//   turn, at once and ahead by default
// "ahead" also rates the Boards that each turn may lead to while it runs. "literal" rates in turn
// with the literal transcription of the search, the speed baseline.
// "arith" rates in turn with one searcher, the program's arithmetic against the same search on
// the x87 unit (x86-64), twice each in alternation, then counts how many of the arithmetic's
// steps its check passed to the exact model; "program" and "x87" play one of the two alone.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>

#include "board/eval.h"
#include "board/moves.h"
#include "game/game.h"
#include "game/random.h"
#include "runtime/console.h"
#include "runtime/fpu.h"
#include "search/choose.h"
#include "search/reference_search.h"
#include "search/search.h"

// The search compiled with other arithmetic: the x87 unit (x86-64 only), and the program's
// arithmetic counting its steps (libraries tilemind_search_x87 and tilemind_search_counted).
float x87_rate_move(SearchState& state, MoveCode move, Board board);
float counted_rate_move(SearchState& state, MoveCode move, Board board);
namespace counted_arith {
std::uint64_t checked_steps = 0;
std::uint64_t doubtful_steps = 0;
std::uint64_t exact_steps = 0;
}  // namespace counted_arith

namespace {

struct Totals {
    std::int64_t moves_tried = 0;
    std::int64_t cache_hits = 0;
    int turns = 0;
};

Totals totals;
int turn_limit = 300;
enum class Mode { in_turn, at_once, ahead, literal, program_arith, x87_arith, counted_arith };
Mode mode = Mode::in_turn;
Searcher* searcher = nullptr;  // of the arith modes, fresh for every game

using RateMove = float (*)(SearchState&, MoveCode, Board);

RateMove rate_function(Mode m) {
    switch (m) {
#if defined(__x86_64__)
        case Mode::x87_arith:
            return x87_rate_move;
#endif
        case Mode::counted_arith:
            return counted_rate_move;
        default:
            return rate_move;
    }
}

// As rate_move_timed does, with the search of the mode.
void rate_with(Board board, TurnRatings& ratings) {
    const RateMove rate = rate_function(mode);
    for (MoveCode move = 0; move < 4; ++move) {
        searcher->cache.clear();
        SearchState s{searcher->cache};
        s.memo = &searcher->memo;
        ratings[move] = Rating{rate(s, move, board), s.moves_tried, s.cache_hits, 0};
    }
}

void rate_literally(Board board, TurnRatings& ratings) {
    for (MoveCode move = 0; move < 4; ++move) {
        std::unordered_map<Board, float> cache;
        ReferenceState s{cache};
        ratings[move] = Rating{reference_rate_move(s, move, board), s.moves_tried, s.cache_hits, 0};
    }
}

std::int32_t counting_chooser(Board board) {
    if (totals.turns == turn_limit) return -1;
    TurnRatings ratings;
    if (mode == Mode::literal) {
        rate_literally(board, ratings);
    } else if (mode >= Mode::program_arith) {
        rate_with(board, ratings);
    } else {
        rate_all(board, mode != Mode::in_turn, ratings);
    }
    for (const Rating& r : ratings) {
        totals.moves_tried += r.moves_tried;
        totals.cache_hits += r.cache_hits;
    }
    ++totals.turns;
    return best_move(ratings);
}

const char* mode_name(Mode m) {
    switch (m) {
        case Mode::in_turn:
            return "in turn";
        case Mode::at_once:
            return "at once";
        case Mode::ahead:
            return "ahead";
        case Mode::literal:
            return "literal";
        case Mode::program_arith:
            return "program";
        case Mode::x87_arith:
            return "x87";
        case Mode::counted_arith:
            return "counted";
    }
    return "";
}

double play(Mode how) {
    generator_seed = 0;
    totals = Totals{};
    mode = how;
    auto own = std::make_unique<Searcher>();
    searcher = own.get();
    const auto t0 = std::chrono::steady_clock::now();
    // Rating ahead only changes when a rating is made, never what it gives.
    run_game(counting_chooser, no_turn_limit, how == Mode::ahead ? rate_ahead : nullptr);
    const auto t1 = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    std::printf(
        "%-8s turns %d  moves tried %lld  cache hits %lld  %.2f s  %.1f turns/s  %.2fM moves/s\n",
        mode_name(how), totals.turns, static_cast<long long>(totals.moves_tried),
        static_cast<long long>(totals.cache_hits), seconds, totals.turns / seconds,
        static_cast<double>(totals.moves_tried) / seconds / 1e6);
    return seconds;
}

void compare_arithmetic() {
    double program = 0;
    double x87 = 0;
    for (int round = 0; round < 2; ++round) {
        program += play(Mode::program_arith);
#if defined(__x86_64__)
        x87 += play(Mode::x87_arith);
#endif
    }
    if (x87 > 0) std::printf("x87 time / program time %.3f\n", x87 / program);
    play(Mode::counted_arith);
    const auto percent = [](std::uint64_t n) {
        return 100.0 * static_cast<double>(n) / static_cast<double>(counted_arith::checked_steps);
    };
    std::printf("steps checked %llu  doubtful %llu (%.4f%%)  by the exact model %llu (%.4f%%)\n",
                static_cast<unsigned long long>(counted_arith::checked_steps),
                static_cast<unsigned long long>(counted_arith::doubtful_steps),
                percent(counted_arith::doubtful_steps),
                static_cast<unsigned long long>(counted_arith::exact_steps),
                percent(counted_arith::exact_steps));
}

}  // namespace

int main(int argc, char** argv) {
    // Each figure as soon as it is known: a whole game takes many minutes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc > 1) turn_limit = std::atoi(argv[1]);
    init_fpu();
    build_move_tables();
    build_eval_tables();
    // The game's own lines are not what is measured.
    set_output_fd(::open("/dev/null", O_WRONLY));
    const std::string only = argc > 2 ? argv[2] : "";
    if (only == "arith") {
        compare_arithmetic();
        return 0;
    }
    if (!only.empty()) {
        const Mode how = only == "at-once"   ? Mode::at_once
                         : only == "ahead"   ? Mode::ahead
                         : only == "literal" ? Mode::literal
                         : only == "program" ? Mode::program_arith
                         : only == "x87"     ? Mode::x87_arith
                                             : Mode::in_turn;
        play(how);
        return 0;
    }
    const double in_turn = play(Mode::in_turn);
    const double together = play(Mode::at_once);
    const double ahead = play(Mode::ahead);
    std::printf("search threads %u  speed-up at once %.2fx  ahead %.2fx\n", search_threads(),
                in_turn / together, in_turn / ahead);
    return 0;
}
