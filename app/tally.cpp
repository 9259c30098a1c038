#include "app/tally.h"

#include <cstring>

#include "runtime/append_file.h"
#include "runtime/console.h"
#include "runtime/error_line.h"
#include "runtime/whole_file.h"
#include "show/distribution_chart.h"
#include "study/game_records.h"
#include "study/games.h"

std::string tally_command(const CommandLine& c) {
    // Opened before the records are read, so that a bad path ends the run before the work; given
    // up, the old file as it was, when the records cannot be tallied.
    WholeFile chart;
    if (!c.chart.empty()) chart = open_whole_file(c.chart);
    const auto refuse = [&chart](std::string error) {
        discard_whole_file(chart);
        return error;
    };
    std::vector<NamedRecords> files;
    for (const std::string& name : c.record_files) {
        std::string text;
        if (const int e = read_file(name, text); e != 0) {
            return refuse("tally: " + name + ": " + std::strerror(e));
        }
        NamedRecords f{name, read_game_records(text)};
        if (!f.records.error.empty()) return refuse("tally: " + name + ": " + f.records.error);
        if (!f.records.warning.empty())
            write_error_line("tilemind: tally: " + name + ": " + f.records.warning);
        files.push_back(std::move(f));
    }
    const MergedGames merged = merge_game_records(files);
    if (!merged.error.empty()) return refuse("tally: " + merged.error);
    // The records keep each game's own time, not the wall time of the runs: the speed is that of
    // the games as if played one after another.
    double seconds = 0;
    write_games_heads(c.json);
    for (const GameResult& g : merged.games) {
        write_game(g, c.json);
        seconds += g.seconds;
    }
    const auto count = static_cast<std::uint32_t>(merged.games.size());
    write_games_table(merged.games, seconds, c.json, false, count);
    if (!c.chart.empty()) {
        // After the whole table, which must be out first when the chart goes to the same place;
        // a failed write ends the run with the report, exit code 1.
        flush_output();
        commit_whole_file(chart, distribution_chart_svg(merged.games, merged.turn_limit));
    }
    return "";
}
