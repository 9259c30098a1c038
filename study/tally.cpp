#include "study/tally.h"

#include <algorithm>

#include "runtime/plain_number.h"

namespace {

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string figure_line(const std::string& label, const std::string& value) {
    std::string line = label;
    line.resize(std::max<std::size_t>(label.size() + 1, 24), ' ');
    return line + value;
}

// The figures that need games or time, as text and as JSON: "-" and null without them.
std::string mean_text(const Tally& t) {
    return t.games > 0 ? plain_ratio(t.score_sum, t.games) : "";
}
std::string median_text(const Tally& t) {
    return t.games > 0 ? plain_ratio(t.median_twice, 2) : "";
}
std::string max_text(const Tally& t) {
    return t.games > 0 ? plain_int(t.max_score) : "";
}
std::string percent_text(const Tally& t, std::size_t i) {
    return t.games > 0 ? plain_ratio(t.reached[i] * 100, t.games) : "";
}
std::string error_text(const Tally& t, int decimals) {
    return t.games > 0 ? plain_fixed(mean_score_standard_error(t), decimals) : "";
}
std::string turn_rate_text(const Tally& t) {
    return t.wall_seconds > 0 ? plain_fixed(turns_per_second(t), 1) : "";
}
std::string move_rate_text(const Tally& t) {
    return t.wall_seconds > 0 ? plain_fixed(moves_tried_per_second(t), 0) : "";
}

std::string or_dash(const std::string& s) {
    return s.empty() ? "-" : s;
}

// A plain figure as the text writes it: the point, if any, replaced by `separator`. After the
// padding, so that a separator of two bytes keeps the columns where they are on the screen.
std::string localized(std::string text, std::string_view separator) {
    const std::size_t point = text.find('.');
    if (point != std::string::npos) text.replace(point, 1, separator);
    return text;
}
std::string or_null(const std::string& s) {
    return s.empty() ? "null" : s;
}

}  // namespace

Tally tally_games(const std::vector<GameResult>& results, double wall_seconds) {
    Tally t;
    t.wall_seconds = wall_seconds;
    t.games = static_cast<std::int64_t>(results.size());
    std::vector<std::int64_t> scores;
    scores.reserve(results.size());
    for (const GameResult& r : results) {
        scores.push_back(r.score);
        t.score_sum += r.score;
        t.scores.add(r.score);
        t.turns += r.turns;
        t.moves_tried += r.moves_tried;
        for (std::size_t i = 0; i < tally_tiles.size(); ++i) {
            if (r.highest_tile >= tally_tiles[i]) ++t.reached[i];
        }
    }
    if (scores.empty()) return t;
    std::sort(scores.begin(), scores.end());
    const std::size_t mid = scores.size() / 2;
    t.median_twice = scores.size() % 2 == 1 ? 2 * scores[mid] : scores[mid - 1] + scores[mid];
    t.max_score = scores.back();
    return t;
}

double mean_score(const Tally& t) {
    return t.games > 0 ? static_cast<double>(t.score_sum) / static_cast<double>(t.games) : 0;
}

double median_score(const Tally& t) {
    return static_cast<double>(t.median_twice) / 2;
}

double reached_percent(const Tally& t, std::size_t tile_index) {
    return t.games > 0
               ? 100.0 * static_cast<double>(t.reached[tile_index]) / static_cast<double>(t.games)
               : 0;
}

Interval reached_interval_percent(const Tally& t, std::size_t tile_index) {
    if (t.games == 0) return {};
    const Interval share = wilson_interval(t.reached[tile_index], t.games);
    return {100 * share.low, 100 * share.high};
}

double mean_score_standard_error(const Tally& t) {
    return standard_error(t.scores);
}

double turns_per_second(const Tally& t) {
    return t.wall_seconds > 0 ? static_cast<double>(t.turns) / t.wall_seconds : 0;
}

double moves_tried_per_second(const Tally& t) {
    return t.wall_seconds > 0 ? static_cast<double>(t.moves_tried) / t.wall_seconds : 0;
}

std::string game_line_heads() {
    return padded("seed", 10) + padded("score", 10) + padded("highest", 9) + padded("turns", 8) +
           padded("seconds", 10);
}

std::string game_line(const GameResult& r, std::string_view separator) {
    return padded(plain_uint(r.seed), 10) + padded(plain_int(r.score), 10) +
           padded(plain_int(r.highest_tile), 9) + padded(plain_int(r.turns), 8) +
           localized(padded(plain_fixed(r.seconds, 2), 10), separator);
}

std::vector<std::string> tally_lines(const Tally& t, std::string_view separator) {
    const auto text = [&](const std::string& plain) { return localized(plain, separator); };
    std::vector<std::string> lines;
    lines.push_back(figure_line("games", plain_int(t.games)));
    lines.push_back(figure_line(
        "mean score", t.games > 0
                          ? text(mean_text(t)) + " (standard error " + text(error_text(t, 1)) + ")"
                          : "-"));
    lines.push_back(figure_line(
        "median score",
        text(or_dash(median_text(t))) +
            (t.games > 0 && t.games % 2 == 0 ? " (the mean of the two middle scores)" : "")));
    lines.push_back(figure_line("maximum score", or_dash(max_text(t))));
    for (std::size_t i = 0; i < tally_tiles.size(); ++i) {
        std::string value = or_dash(percent_text(t, i));
        if (t.games > 0) {
            const Interval in = reached_interval_percent(t, i);
            value = text(padded(value + "%", 6)) + " (" + plain_int(t.reached[i]) + " of " +
                    plain_int(t.games) + "; 95% interval " + text(plain_fixed(in.low, 1)) +
                    "% to " + text(plain_fixed(in.high, 1)) + "%)";
        }
        lines.push_back(figure_line("reached " + plain_int(tally_tiles[i]), value));
    }
    lines.push_back(figure_line("turns per second", text(or_dash(turn_rate_text(t)))));
    lines.push_back(figure_line("moves tried per second", or_dash(move_rate_text(t))));
    lines.push_back(figure_line("wall time", text(plain_fixed(t.wall_seconds, 2)) + " s"));
    return lines;
}

std::string game_json(const GameResult& r) {
    return "{\"seed\":" + plain_uint(r.seed) + ",\"score\":" + plain_int(r.score) +
           ",\"highest_tile\":" + plain_int(r.highest_tile) + ",\"turns\":" + plain_int(r.turns) +
           ",\"seconds\":" + plain_fixed(r.seconds, 3) +
           ",\"moves_tried\":" + plain_uint(r.moves_tried) + "}";
}

std::string tally_json(const Tally& t) {
    std::string percents;
    std::string counts;
    std::string intervals;
    for (std::size_t i = 0; i < tally_tiles.size(); ++i) {
        const std::string key = (i > 0 ? ",\"" : "\"") + plain_int(tally_tiles[i]) + "\":";
        percents += key + or_null(percent_text(t, i));
        counts += key + plain_int(t.reached[i]);
        // Appended piece by piece: GCC 12 warns of a false overlap in "[" + ... + "]".
        intervals += key;
        if (t.games == 0) {
            intervals += "null";
            continue;
        }
        const Interval in = reached_interval_percent(t, i);
        intervals += '[';
        intervals += plain_fixed(in.low, 3);
        intervals += ',';
        intervals += plain_fixed(in.high, 3);
        intervals += ']';
    }
    // The error bars come last, after the keys that scripts read before they were added.
    return "{\"games\":" + plain_int(t.games) + ",\"mean_score\":" + or_null(mean_text(t)) +
           ",\"median_score\":" + or_null(median_text(t)) +
           ",\"max_score\":" + or_null(max_text(t)) + ",\"reached_percent\":{" + percents +
           "},\"reached_games\":{" + counts + "},\"turns\":" + plain_int(t.turns) +
           ",\"moves_tried\":" + plain_uint(t.moves_tried) +
           ",\"wall_seconds\":" + plain_fixed(t.wall_seconds, 3) +
           ",\"turns_per_second\":" + or_null(turn_rate_text(t)) +
           ",\"moves_tried_per_second\":" + or_null(move_rate_text(t)) +
           ",\"mean_score_standard_error\":" + or_null(error_text(t, 3)) +
           ",\"reached_interval_percent\":{" + intervals + "}}";
}
