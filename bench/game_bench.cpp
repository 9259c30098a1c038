// Plays the first N turns of the game without the trace, once with the four ratings of a turn
// one after another and once at the same time, and prints the search signature and the speed.
//   game_bench [N [in-turn|at-once|ahead|literal]]   N defaults to 300; all but literal by default
// "ahead" also rates the Boards that each turn may lead to while it runs. "literal" rates in turn
// with the literal transcription of the search, the speed baseline.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

namespace {

struct Totals {
    std::int64_t moves_tried = 0;
    std::int64_t cache_hits = 0;
    int turns = 0;
};

Totals totals;
int turn_limit = 300;
enum class Mode { in_turn, at_once, ahead, literal };
Mode mode = Mode::in_turn;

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
    }
    return "";
}

double play(Mode how) {
    generator_seed = 0;
    totals = Totals{};
    mode = how;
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
    if (!only.empty()) {
        play(only == "at-once"   ? Mode::at_once
             : only == "ahead"   ? Mode::ahead
             : only == "literal" ? Mode::literal
                                 : Mode::in_turn);
        return 0;
    }
    const double in_turn = play(Mode::in_turn);
    const double together = play(Mode::at_once);
    const double ahead = play(Mode::ahead);
    std::printf("search threads %u  speed-up at once %.2fx  ahead %.2fx\n", search_threads(),
                in_turn / together, in_turn / ahead);
    return 0;
}
