#include "app/games.h"

#include <cerrno>
#include <cstring>
#include <set>

#include "runtime/append_file.h"
#include "runtime/error_line.h"
#include "runtime/failure.h"
#include "search/choose.h"
#include "study/game_records.h"
#include "study/games.h"

namespace {

// The games that the file holds of this run's seeds, checked against the run; "" or the error.
std::string held_games(const CommandLine& c, const std::string& text, GameRecords& records) {
    const std::string where = "games: " + c.out + ": ";
    records = read_game_records(text);
    if (!records.error.empty()) return where + records.error;
    if (!records.games.empty() && !c.resume) {
        return where + "holds games already: --resume carries on with them";
    }
    if (!records.games.empty() && records.turn_limit != c.turn_limit) {
        const auto limit = [](std::int32_t t) {
            return t < 0 ? std::string("whole games") : "--turns " + std::to_string(t);
        };
        return where + "holds games of " + limit(records.turn_limit) + ", not of " +
               limit(c.turn_limit);
    }
    // The same game twice is one game; two results for one seed are no record to carry on.
    const MergedGames merged = merge_game_records({{c.out, records}});
    if (!merged.error.empty()) return "games: " + merged.error;
    const std::uint64_t last = std::uint64_t{c.seed} + c.games - 1;
    for (const GameResult& g : merged.games) {
        if (g.seed < c.seed || g.seed > last) {
            return where + "holds seed " + std::to_string(g.seed) + ", outside the seeds " +
                   std::to_string(c.seed) + " to " + std::to_string(last) + " of this run";
        }
    }
    records.games = merged.games;
    return "";
}

}  // namespace

std::string games_command(const CommandLine& c) {
    GamesRun run{.first_seed = c.seed,
                 .count = c.games,
                 .turn_limit = c.turn_limit,
                 .workers = c.threads != 0 ? c.threads : search_threads(),
                 .json = c.json};
    AppendFile file;
    if (!c.out.empty()) {
        std::string text;
        if (const int e = read_file(c.out, text); e != 0 && e != ENOENT) {
            raise_io_error(e, c.out);
        }
        GameRecords records;
        if (std::string error = held_games(c, text, records); !error.empty()) return error;
        if (!records.warning.empty())
            write_error_line("tilemind: games: " + c.out + ": " + records.warning);
        if (const int e = file.open(c.out); e != 0) raise_io_error(e, c.out);
        // A line cut short by the run before is cut off, so that the file is whole lines again.
        if (records.kept_bytes < file.size()) {
            if (const int e = file.truncate(records.kept_bytes); e != 0) raise_io_error(e, c.out);
        }
        run.records = &file;
        run.records_path = c.out;
        run.held = records.games;
    }
    run_games(run);
    return "";
}
