#include "app/program.h"

#include <string>
#include <string_view>

#include "app/analyse.h"
#include "app/command_line.h"
#include "app/games.h"
#include "app/play.h"
#include "app/review.h"
#include "app/tally.h"
#include "app/terminal_play.h"
#include "board/eval.h"
#include "board/moves.h"
#include "runtime/console.h"
#include "runtime/error_line.h"
#include "runtime/process.h"
#include "search/choose.h"
#include "search/settings.h"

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
    write_error_line(error);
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
    // Before any rating; a review sets its record's instead.
    set_search_settings(c.settings);
    build_tables();
    switch (c.command) {
        case Command::analyse: {
            const std::string error = analyse_command(c);
            // The Boards before a bad line are out before its error.
            finish();
            return error.empty() ? 0 : refuse("tilemind: " + error);
        }
        case Command::games:
        case Command::review:
        case Command::tally: {
            const std::string error = c.command == Command::games    ? games_command(c)
                                      : c.command == Command::review ? review_command(c)
                                                                     : tally_command(c);
            finish();
            return error.empty() ? 0 : refuse("tilemind: " + error);
        }
        case Command::terminal_play: {
            const int code = terminal_play_command(c);
            finish();
            return code;
        }
        default:
            play_command(c);
            break;
    }
    return finish();
}
