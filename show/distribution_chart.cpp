#include "show/distribution_chart.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "game/game.h"
#include "runtime/plain_number.h"
#include "runtime/statistics.h"
#include "show/svg_page.h"

namespace {

using namespace svg;

// Two panels, each with its own axis in the foot under it and 40 more for the next heading.
constexpr double score_top = first_panel_top;
constexpr double tile_top = score_top + panel_height + page_foot + 40;
constexpr double page_height = tile_top + panel_height + page_foot;

// The largest tile that a cell holds, and the largest of the table: the bars go up to it, so
// that the tiles no game reached are seen as such.
constexpr int top_rank = 15;

std::string count_text(std::size_t n, const char* one, const char* many) {
    return plain_uint(n) + " " + (n == 1 ? one : many);
}

std::string seeds_text(const std::vector<GameResult>& games) {
    std::uint64_t lo = games.front().seed;
    std::uint64_t hi = lo;
    for (const GameResult& g : games) {
        lo = std::min(lo, g.seed);
        hi = std::max(hi, g.seed);
    }
    if (games.size() == 1) return "seed " + plain_uint(lo);
    return "seeds " + plain_uint(lo) + " to " + plain_uint(hi) +
           (hi - lo + 1 == games.size() ? "" : " with gaps");
}

std::string title_of(const std::vector<GameResult>& games, std::int32_t turn_limit,
                     std::int64_t score_sum) {
    if (games.empty()) return "tilemind, no games";
    const std::size_t n = games.size();
    std::string what = turn_limit == no_turn_limit
                           ? count_text(n, "whole game", "whole games")
                           : count_text(n, "game", "games") + " of at most " +
                                 count_text(static_cast<std::size_t>(turn_limit), "turn", "turns");
    return "tilemind, " + what + ", " + seeds_text(games) + ": " +
           (n == 1 ? "final score " + plain_int(score_sum)
                   : "mean score " + plain_ratio(score_sum, static_cast<std::int64_t>(n)));
}

// The highest tiles' figures, one per rank from the lowest that a game ended with.
struct TileBar {
    std::int32_t tile;
    std::int64_t ending;    // games whose highest tile it is
    std::int64_t reaching;  // games whose highest tile is at least it
};

// Ranks below 1 (no tile) count as 2, which every game has.
int rank_of(const GameResult& g) {
    return std::max(1, tile_rank(g.highest_tile));
}

std::vector<TileBar> tile_bars(const std::vector<GameResult>& games) {
    if (games.empty()) return {};
    int lo = top_rank;
    int hi = top_rank;
    for (const GameResult& g : games) {
        lo = std::min(lo, rank_of(g));
        hi = std::max(hi, rank_of(g));
    }
    std::vector<TileBar> bars;
    for (int r = lo; r <= hi; ++r) bars.push_back({std::int32_t{1} << r, 0, 0});
    for (const GameResult& g : games) ++bars[static_cast<std::size_t>(rank_of(g) - lo)].ending;
    std::int64_t above = 0;
    for (auto b = bars.rbegin(); b != bars.rend(); ++b) {
        above += b->ending;
        b->reaching = above;
    }
    return bars;
}

// The share of games scoring at most each score, as steps. The jumps of each pixel column are
// drawn as one, at the column's first score: the levels between the columns stay exact, and
// 10,000 games take no more steps than the plot has columns.
void draw_score_steps(Page& page, const Panel& panel, const std::vector<std::int64_t>& sorted) {
    const std::size_t n = sorted.size();
    const auto x_of = [&](std::int64_t score) { return panel.px(static_cast<double>(score)); };
    const auto column = [](double x) { return std::min(std::floor(x), plot_right - 1); };
    // Appended piece by piece: GCC 12 warns of a false overlap in "H" + ... + "V".
    std::string path = "M";
    path += coord(panel.px(panel.x->lo)) + " " + coord(panel.py(0));
    for (std::size_t i = 0; i < n;) {
        const double x = x_of(sorted[i]);
        std::size_t j = i + 1;
        while (j < n && column(x_of(sorted[j])) == column(x)) ++j;
        path += 'H';
        path += coord(x);
        path += 'V';
        path += coord(panel.py(100.0 * static_cast<double>(j) / static_cast<double>(n)));
        i = j;
    }
    path += 'H';
    path += coord(panel.px(panel.x->hi));
    page.add(std::string("<path fill=\"none\" stroke=\"") + score_ink +
             "\" stroke-width=\"2\" stroke-linejoin=\"miter\" d=\"" + path + "\"/>\n");
}

// A dashed line at the mean, labelled at the top on its left, where the steps, which only rise,
// are still low; on its right when the left edge is too near.
void draw_mean(Page& page, const Panel& panel, double mean, const std::string& text) {
    const double x = panel.px(mean);
    page.add("<line x1=\"" + coord(x) + "\" y1=\"" + coord(panel.top) + "\" x2=\"" + coord(x) +
             "\" y2=\"" + coord(panel.bottom()) + "\" stroke=\"" + ink +
             "\" stroke-width=\"1\" stroke-dasharray=\"5 4\"/>\n");
    const std::string label = "mean " + text;
    const bool right = x - 6 - 7 * static_cast<double>(label.size()) < plot_left;
    page.text(right ? x + 6 : x - 6, panel.top + 15, label,
              std::string("font-size=\"12\" fill=\"") + ink + "\" text-anchor=\"" +
                  (right ? "start" : "end") +
                  "\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\"");
}

// A bar per tile on the share of games ending with it, a dot and an error bar on the share
// reaching it; under each its tile, the share and the count.
void draw_tile_bars(Page& page, const Panel& panel, const std::vector<TileBar>& bars,
                    std::int64_t games) {
    const double slot = plot_width / static_cast<double>(bars.size());
    const double width = std::min(0.6 * slot, 80.0);
    const auto percent = [&](std::int64_t k) {
        return 100.0 * static_cast<double>(k) / static_cast<double>(games);
    };
    for (std::size_t i = 0; i < bars.size(); ++i) {
        if (bars[i].ending == 0) continue;
        const double x = panel.px(static_cast<double>(i) + 0.5);
        const double y = panel.py(percent(bars[i].ending));
        page.add("<rect x=\"" + coord(x - width / 2) + "\" y=\"" + coord(y) + "\" width=\"" +
                 coord(width) + "\" height=\"" + coord(panel.bottom() - y) + "\" fill=\"" +
                 tile_ink + "\"/>\n");
    }
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const double x = panel.px(static_cast<double>(i) + 0.5);
        const Interval in = wilson_interval(bars[i].reaching, games);
        const double low = panel.py(100 * in.low);
        const double high = panel.py(100 * in.high);
        page.line(x, low, x, high, ink, 1.5);
        page.line(x - 6, low, x + 6, low, ink, 1.5);
        page.line(x - 6, high, x + 6, high, ink, 1.5);
        page.circle({x, panel.py(percent(bars[i].reaching))}, 4, ink);
    }
    const char* rows[] = {"highest tile", "share", "games"};
    for (std::size_t r = 0; r < 3; ++r) {
        page.text(plot_left - 8, panel.bottom() + 20 + 16 * static_cast<double>(r), rows[r],
                  "font-size=\"13\" text-anchor=\"end\" fill=\"#555555\"");
    }
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const double x = panel.px(static_cast<double>(i) + 0.5);
        page.line(x, panel.bottom(), x, panel.bottom() + 5, axis_ink, 1);
        const std::string texts[] = {plain_int(bars[i].tile),
                                     plain_ratio(100 * bars[i].ending, games) + "%",
                                     plain_int(bars[i].ending)};
        for (std::size_t r = 0; r < 3; ++r) {
            page.text(x, panel.bottom() + 20 + 16 * static_cast<double>(r), texts[r],
                      std::string("font-size=\"13\" text-anchor=\"middle\" fill=\"") +
                          (r == 0 ? ink : "#333333") + "\"" +
                          (r == 0 ? " font-weight=\"bold\"" : ""));
        }
    }
}

}  // namespace

std::string distribution_chart_svg(const std::vector<GameResult>& games, std::int32_t turn_limit) {
    std::vector<std::int64_t> scores;
    scores.reserve(games.size());
    Moments moments;
    std::int64_t score_sum = 0;
    std::int32_t tile_lo = games.empty() ? 0 : games.front().highest_tile;
    std::int32_t tile_hi = tile_lo;
    for (const GameResult& g : games) {
        scores.push_back(g.score);
        moments.add(g.score);
        score_sum += g.score;
        tile_lo = std::min(tile_lo, g.highest_tile);
        tile_hi = std::max(tile_hi, g.highest_tile);
    }
    std::sort(scores.begin(), scores.end());
    const auto n = static_cast<std::int64_t>(games.size());

    std::string subtitle = "no game in the records";
    if (n == 1) subtitle = "its highest tile " + plain_int(tile_hi);
    if (n > 1) {
        subtitle = "scores from " + plain_int(scores.front()) + " to " + plain_int(scores.back()) +
                   ", the standard error of the mean " + plain_fixed(standard_error(moments), 1) +
                   "; highest tiles from " + plain_int(tile_lo) + " to " + plain_int(tile_hi);
    }
    // Without games the axes have nothing to span: no ticks across, 0 to 100% up.
    const Axis none{0, 1, {}};
    const Axis score_axis = n > 0 ? linear_axis(scores.front(), scores.back()) : none;
    const std::vector<TileBar> bars = tile_bars(games);
    const Axis slots{0, static_cast<double>(std::max<std::size_t>(bars.size(), 1)), {}};
    const Panel score{score_top, &score_axis, percent_axis(1)};
    const Panel tile{tile_top, &slots, percent_axis(1)};

    Page page;
    draw_page_head(page, page_height, title_of(games, turn_limit, score_sum), subtitle);
    draw_frame(page, score, "Final score: the share of games scoring at most each score",
               score_ink);
    draw_frame(page, tile,
               "Highest tile at the end: the share of games (bars); the share reaching it, with "
               "its 95% interval (dots)",
               tile_ink);
    if (n == 0) {
        for (const Panel* p : {&score, &tile}) draw_empty_note(page, *p, "no games");
    } else {
        draw_score_steps(page, score, scores);
        draw_mean(page, score, static_cast<double>(score_sum) / static_cast<double>(n),
                  plain_ratio(score_sum, n));
        draw_tile_bars(page, tile, bars, n);
    }
    draw_axis_foot(page, score, "final score");
    page.add("</svg>\n");
    return page.take();
}
