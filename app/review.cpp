#include "app/review.h"

#include <cstring>
#include <vector>

#include "game/record.h"
#include "runtime/append_file.h"
#include "runtime/console.h"
#include "runtime/error_line.h"
#include "runtime/whole_file.h"
#include "search/settings.h"
#include "show/chart.h"
#include "study/review.h"

std::string review_command(const CommandLine& c) {
    const bool from_input = c.record == "-";
    const std::string where = "review: " + (from_input ? std::string("standard input") : c.record);
    std::string text;
    if (const int e = read_file(from_input ? "/dev/stdin" : c.record, text); e != 0) {
        return where + ": " + std::strerror(e);
    }
    const RecordRead read = read_record(text);
    if (!read.record) return where + ": " + read.error;
    if (!read.warning.empty()) write_error_line("tilemind: " + where + ": " + read.warning);
    const Record& record = *read.record;
    // The turns that the record does not rate are rated as its own ratings were: before any
    // rating, as every setting is set.
    set_search_settings(record.settings);
    // Opened before the ratings, so that a bad path ends the run before the work.
    WholeFile chart;
    if (!c.chart.empty()) chart = open_whole_file(c.chart);

    const std::vector<TurnRatings> ratings = rate_turns(record, !c.json);
    const Review review = review_game(record, ratings);
    if (c.json) {
        for (const TurnReview& t : review.turns) write_line(review_turn_json(t));
        write_line(review_summary_json(review));
    } else {
        write_line(review_heads());
        for (const TurnReview& t : review.turns) write_line(review_turn_line(t));
        write_line("");
        for (const std::string& line : review_summary_lines(review)) write_line(line);
    }
    if (!c.chart.empty()) {
        std::vector<double> losses;
        for (const TurnReview& t : review.turns) losses.push_back(t.loss);
        // After the whole review, which must be out first when the chart goes to the same place;
        // a failed write ends the run with the report, exit code 1.
        flush_output();
        commit_whole_file(chart, review_chart_svg(review_figures(record, ratings), losses));
    }
    return "";
}
