#include "app/play.h"

#include "game/game.h"
#include "game/random.h"
#include "runtime/console.h"
#include "runtime/whole_file.h"
#include "search/choose.h"
#include "show/chart.h"

void play_command(const CommandLine& c) {
    generator_seed = c.seed;
    if (c.chart.empty() && c.json) {
        run_game_json(rate_board, c.turn_limit, rate_ahead);
    } else if (c.chart.empty()) {
        run_game(choose_move, c.turn_limit, rate_ahead);
    } else {
        // Opened first, so that a bad path ends the run before the first turn.
        WholeFile file = open_whole_file(c.chart);
        GameFigures chart;
        chart.seed = c.seed;
        if (c.json) {
            run_game_json(rate_board, c.turn_limit, rate_ahead, &chart);
        } else {
            run_game_charted(choose_move_keeping_ratings, c.turn_limit, rate_ahead, chart);
        }
        // After the whole trace, which must be out first when the chart goes to the same place
        // (--chart /dev/stdout); a failed write ends the run with the report, exit code 1.
        flush_output();
        commit_whole_file(file, chart_svg(chart));
    }
    if (c.wait) read_line();
}
