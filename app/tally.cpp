#include "app/tally.h"

#include <cstring>

#include "runtime/append_file.h"
#include "runtime/console.h"
#include "runtime/error_line.h"
#include "runtime/whole_file.h"
#include "search/settings.h"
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
    std::vector<std::string> texts;
    for (const std::string& name : c.record_files) {
        std::string text;
        if (const int e = read_file(name, text); e != 0) {
            return refuse("tally: " + name + ": " + std::strerror(e));
        }
        texts.push_back(std::move(text));
    }
    // A study made at other settings is tallied at its own: those of the first record, which
    // every other record must share. A tally rates nothing, so nothing else depends on them.
    std::string owner = "this program's";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (const auto settings = first_record_settings(texts[i])) {
            set_search_settings(*settings);
            owner = "the first record's, in " + c.record_files[i];
            break;
        }
    }
    std::vector<NamedRecords> files;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& name = c.record_files[i];
        NamedRecords f{name, read_game_records(texts[i], owner)};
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
