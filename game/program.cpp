#include "game/program.h"

#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "board/eval.h"
#include "board/moves.h"
#include "game/analyse.h"
#include "game/chart.h"
#include "game/command_line.h"
#include "game/games.h"
#include "game/random.h"
#include "runtime/console.h"
#include "runtime/failure.h"
#include "runtime/fpu.h"
#include "search/choose.h"

void init_process() {
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    // One allocator arena for every thread: each further arena reserves 64 MB of address space,
    // which a memory limit counts in full although the search uses a small part of it.
    ::mallopt(M_ARENA_MAX, 1);
    install_out_of_memory_report();
    install_fpu_trap_report();
    init_fpu();
}

namespace {

void build_tables() {
    build_move_tables();
    build_eval_tables();
}

// Whatever is still buffered, and a failure that shows only at close, must not end in 0. The
// workers are joined first: left to the statics' destructors, they could outlive the
// function-local statics that they read.
int finish() {
    stop_search_workers();
    close_output();
    return 0;
}

// Bad usage: the one line on standard error, whatever happens to it, and exit code 2.
int refuse(std::string_view error) {
    const std::string line = std::string(error) + "\n";
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(2, line.data() + done, line.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return 2;
}

void write_lines(std::string_view text) {
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        write_line(text.substr(0, nl));
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    }
}

}  // namespace

int run_program(MoveChooser chooser) {
    init_process();
    build_tables();
    run_game(chooser);
    read_line();
    return finish();
}

int run_command_line(int argc, const char* const argv[]) {
    init_process();
    const CommandLine c = parse_command_line(argc, argv);
    if (c.command == Command::bad_usage) return refuse(c.error);
    if (c.command == Command::print) {
        write_lines(c.text);
        return finish();
    }
    if (c.threads != 0) set_search_threads(c.threads);
    build_tables();
    if (c.command == Command::analyse) {
        const std::string error = analyse_boards(c.boards, c.json);
        if (error.empty()) return finish();
        // The Boards before the bad line are out before the error.
        stop_search_workers();
        close_output();
        return refuse("tilemind: " + error);
    }
    if (c.command == Command::games) {
        run_games({.first_seed = c.seed,
                   .count = c.games,
                   .turn_limit = c.turn_limit,
                   .workers = c.threads != 0 ? c.threads : search_threads(),
                   .json = c.json});
        return finish();
    }
    generator_seed = c.seed;
    if (c.chart.empty() && c.json) {
        run_game_json(rate_board, c.turn_limit, rate_ahead);
    } else if (c.chart.empty()) {
        run_game(choose_move, c.turn_limit, rate_ahead);
    } else {
        ChartGame chart;
        chart.seed = c.seed;
        if (c.json) {
            run_game_json(rate_board, c.turn_limit, rate_ahead, &chart);
        } else {
            run_game_charted(choose_move_keeping_ratings, c.turn_limit, rate_ahead, chart);
        }
        // After the whole trace: a failed write ends the run with the report, exit code 1.
        write_chart(c.chart, chart_svg(chart));
    }
    if (c.wait) read_line();
    return finish();
}
