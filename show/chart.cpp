#include "show/chart.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string_view>

#include "runtime/plain_number.h"
#include "show/svg_page.h"

namespace {

using namespace svg;

// The page: panels stacked over one turn axis (four for a game), 40 apart for the next heading,
// the labels of the axis under the last.
constexpr double panel_pitch = 218;

double panel_top(int index) {
    return first_panel_top + index * panel_pitch;
}

// The height of a page of `panels` panels: 1000 for the game's four.
double page_height_for(int panels) {
    return panel_top(panels - 1) + panel_height + page_foot;
}

// The colours of the game's own series, beside the score's and the highest tile's.
constexpr const char* effort_ink = "#1b7837";
constexpr const char* time_ink = "#6a3d9a";
constexpr const char* loss_ink = "#c2570c";

// The turn axis: exactly the turns played, ticks at the round turns inside.
Axis turn_axis(std::int32_t last_turn) {
    const std::int64_t hi = std::max<std::int64_t>(last_turn, 1);
    const std::int64_t step = nice_step(hi, 10);
    const TickUnit unit = tick_unit(hi, step);
    Axis axis{0, static_cast<double>(hi), {}};
    for (std::int64_t v = 0; v <= hi; v += step) {
        axis.ticks.push_back({static_cast<double>(v), tick_text(v, unit)});
    }
    return axis;
}

int decimal_digits(std::uint64_t v) {
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

bool is_power_of_ten(std::uint64_t v) {
    while (v >= 10 && v % 10 == 0) v /= 10;
    return v == 1;
}

// "1", "10", "100", "1k", ... "10G": a power of ten short enough for a tick.
std::string decade_text(int k) {
    static constexpr const char* suffixes[] = {"", "k", "M", "G", "T", "P", "E"};
    static constexpr const char* mantissas[] = {"1", "10", "100"};
    return std::string(mantissas[k % 3]) + suffixes[k / 3];
}

// A log10 axis over whole decades; values below 1 (no move tried) sit on its floor at 1.
Axis log_axis(std::uint64_t smallest_positive, std::uint64_t largest, bool has_zero) {
    int lo = smallest_positive == 0 || has_zero ? 0 : decimal_digits(smallest_positive) - 1;
    int hi = largest == 0 ? 1 : decimal_digits(largest) - (is_power_of_ten(largest) ? 1 : 0);
    if (hi <= lo) hi = lo + 1;
    const int step = hi - lo <= 8 ? 1 : hi - lo <= 16 ? 2 : 3;
    Axis axis{static_cast<double>(lo), static_cast<double>(hi), {}};
    for (int k = lo; k <= hi; k += step) axis.ticks.push_back({double(k), decade_text(k)});
    return axis;
}

// A log2 axis with a tick for every tile value, or for every other one when there are many.
Axis tile_axis(int lo_rank, int hi_rank) {
    if (hi_rank <= lo_rank) hi_rank = lo_rank + 1;
    const int step = hi_rank - lo_rank <= 12 ? 1 : 2;
    Axis axis{static_cast<double>(lo_rank), static_cast<double>(hi_rank), {}};
    for (int r = lo_rank; r <= hi_rank; r += step) {
        axis.ticks.push_back({double(r), plain_int(std::int64_t{1} << r)});
    }
    return axis;
}

// At most two points per pixel column, the column's lowest and highest in turn order, once a
// series has more points than that: the file stays small and every peak stays drawn.
std::vector<Point> thinned(const std::vector<Point>& points) {
    // The last turn, on the right edge, belongs to the last column.
    auto column_of = [](Point p) { return std::min(std::floor(p.x), plot_right - 1); };
    if (points.size() <= 2 * static_cast<std::size_t>(plot_width)) return points;
    std::vector<Point> out;
    std::size_t i = 0;
    while (i < points.size()) {
        const double column = column_of(points[i]);
        std::size_t top = i;
        std::size_t low = i;
        std::size_t j = i;
        for (; j < points.size() && column_of(points[j]) == column; ++j) {
            if (points[j].y < points[top].y) top = j;
            if (points[j].y > points[low].y) low = j;
        }
        out.push_back(points[std::min(top, low)]);
        if (top != low) out.push_back(points[std::max(top, low)]);
        i = j;
    }
    return out;
}

// A series of one value per turn, thinned for drawing.
void draw_series(Page& page, const Panel& panel, const std::vector<TurnFigures>& turns,
                 const std::function<double(const TurnFigures&)>& value, const char* colour) {
    std::vector<Point> points;
    points.reserve(turns.size());
    for (const TurnFigures& t : turns) points.push_back({panel.px(t.turn), panel.py(value(t))});
    page.polyline(thinned(points), colour);
}

// The highest tile as steps, and a marked, labelled point where each new highest tile first
// appeared.
void draw_tile_steps(Page& page, const Panel& panel, const std::vector<TurnFigures>& turns) {
    if (turns.empty()) return;
    auto rank_of = [](const TurnFigures& t) { return double(tile_rank(t.highest_tile)); };
    std::string path = "M";
    path += coord(panel.px(turns.front().turn)) + " " + coord(panel.py(rank_of(turns.front())));
    struct Mark {
        Point at;
        std::int32_t tile;
        std::int32_t turn;
    };
    std::vector<Mark> marks;
    std::int32_t shown = turns.front().highest_tile;
    std::int32_t best = 0;
    for (const TurnFigures& t : turns) {
        if (t.highest_tile != shown) {
            path += 'H';
            path += coord(panel.px(t.turn)) + "V" + coord(panel.py(rank_of(t)));
            shown = t.highest_tile;
        }
        if (t.highest_tile > best) {
            best = t.highest_tile;
            marks.push_back({{panel.px(t.turn), panel.py(rank_of(t))}, t.highest_tile, t.turn});
        }
    }
    path += 'H';
    path += coord(panel.px(turns.back().turn));
    page.add(std::string("<path fill=\"none\" stroke=\"") + tile_ink +
             "\" stroke-width=\"2\" stroke-linejoin=\"miter\" d=\"" + path + "\"/>\n");
    for (const Mark& m : marks) page.circle(m.at, 4, tile_ink);
    // The steps only rise, so right of a mark and under its own step, and left of it above
    // its step, nothing else is drawn: a label goes right and under, or left and above near
    // the right edge or the floor. A white halo keeps it legible where labels of close turns
    // meet.
    for (const Mark& m : marks) {
        const std::string label = plain_int(m.tile) + " at turn " + plain_int(m.turn);
        const double room = 7 * static_cast<double>(label.size());
        const bool left = m.at.x + 7 + room > plot_right;
        const bool under = !left && m.at.y + 11 <= panel.bottom();
        page.text(left ? m.at.x - 7 : m.at.x + 7, under ? m.at.y + 11 : m.at.y - 5, label,
                  std::string("font-size=\"11\" fill=\"") + ink + "\" text-anchor=\"" +
                      (left ? "end" : "start") +
                      "\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\"");
    }
}

std::string turns_text(std::size_t n) {
    return plain_uint(n) + (n == 1 ? " turn" : " turns");
}

// The score's and the highest tile's axes over the whole game.
struct ScoreAndTile {
    Axis score;
    Axis tile;
};

ScoreAndTile score_and_tile_axes(const GameFigures& game) {
    std::int64_t score_lo = 0;
    std::int64_t score_hi = 0;
    int rank_lo = tile_rank(std::max(game.highest_tile, 2));
    int rank_hi = rank_lo;
    for (const TurnFigures& t : game.turns) {
        score_lo = std::min(score_lo, t.score);
        score_hi = std::max(score_hi, t.score);
        rank_lo = std::min(rank_lo, std::max(1, tile_rank(t.highest_tile)));
        rank_hi = std::max(rank_hi, tile_rank(t.highest_tile));
    }
    // A step of room above the highest tile and below the lowest, for the labels.
    return {linear_axis(score_lo, score_hi), tile_axis(std::max(1, rank_lo - 1), rank_hi + 1)};
}

Axis game_turn_axis(const GameFigures& game) {
    return turn_axis(game.turns.empty() ? 0 : game.turns.back().turn);
}

std::string game_title(const std::string& what, const GameFigures& game) {
    return what + ", seed " + plain_uint(game.seed) + ": final score " +
           plain_int(game.final_score) + ", highest tile " + plain_int(game.highest_tile);
}

std::string game_subtitle(const GameFigures& game) {
    return game.stopped ? "stopped after " + turns_text(game.turns.size())
                        : turns_text(game.turns.size()) + ", played to the end";
}

void draw_score_frame(Page& page, const Panel& score) {
    draw_frame(page, score, "Score shown at each turn", score_ink);
}

void draw_tile_frame(Page& page, const Panel& tile) {
    draw_frame(page, tile, "Highest tile (marked where each new highest tile first appeared)",
               tile_ink);
}

void draw_score_series(Page& page, const Panel& score, const std::vector<TurnFigures>& turns) {
    draw_series(
        page, score, turns, [](const TurnFigures& t) { return double(t.score); }, score_ink);
}

// A bar from the floor for each turn that lost against the best move; where several such turns
// share a pixel column, the largest loss of the column alone, so that a long game stays small.
void draw_loss_bars(Page& page, const Panel& panel, const std::vector<TurnFigures>& turns,
                    const std::vector<double>& losses) {
    struct Bar {
        double x;
        double percent;
    };
    std::vector<Bar> bars;
    const std::size_t n = std::min(turns.size(), losses.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (!(losses[i] > 0)) continue;
        const Bar bar{panel.px(turns[i].turn), 100 * losses[i]};
        const auto column = [](double x) { return std::min(std::floor(x), plot_right - 1); };
        if (!bars.empty() && column(bars.back().x) == column(bar.x)) {
            if (bar.percent > bars.back().percent) bars.back() = bar;
            continue;
        }
        bars.push_back(bar);
    }
    if (bars.empty()) {
        draw_empty_note(page, panel, "every move was the engine's best");
        return;
    }
    // As wide as the turns leave room for, up to 6 pixels.
    const double width =
        std::clamp(0.6 * plot_width / static_cast<double>(std::max<std::size_t>(n, 1)), 1.0, 6.0);
    std::string path;
    for (const Bar& b : bars) {
        path += 'M';
        path += coord(b.x) + " " + coord(panel.bottom()) + "V" + coord(panel.py(b.percent));
    }
    page.add(std::string("<path fill=\"none\" stroke=\"") + loss_ink + "\" stroke-width=\"" +
             coord(width) + "\" d=\"" + path + "\"/>\n");
}

// The turn axis's labels and name under the last panel, and the document's end.
void draw_page_foot(Page& page, const Panel& last) {
    draw_axis_foot(page, last, "turn");
    page.add("</svg>\n");
}

}  // namespace

std::string chart_svg(const GameFigures& game) {
    const std::vector<TurnFigures>& turns = game.turns;
    const bool empty = turns.empty();

    std::uint64_t effort_min = 0;  // the smallest positive count
    std::uint64_t effort_max = 0;
    bool effort_zero = false;
    std::int64_t ms_max = 0;
    for (const TurnFigures& t : turns) {
        if (t.moves_tried == 0) effort_zero = true;
        if (t.moves_tried > 0 && (effort_min == 0 || t.moves_tried < effort_min)) {
            effort_min = t.moves_tried;
        }
        effort_max = std::max(effort_max, t.moves_tried);
        ms_max = std::max<std::int64_t>(ms_max, t.slowest_ms);
    }
    const Axis x = game_turn_axis(game);
    ScoreAndTile axes = score_and_tile_axes(game);
    const Panel score{panel_top(0), &x, std::move(axes.score)};
    const Panel tile{panel_top(1), &x, std::move(axes.tile)};
    const Panel effort{panel_top(2), &x, log_axis(effort_min, effort_max, effort_zero)};
    const Panel time{panel_top(3), &x, linear_axis(0, ms_max)};

    Page page;
    draw_page_head(page, page_height_for(4), game_title("tilemind", game), game_subtitle(game));
    draw_score_frame(page, score);
    draw_tile_frame(page, tile);
    draw_frame(page, effort,
               effort_zero ? "Search effort: moves tried by the four ratings together (log "
                             "scale; a turn with none is drawn at 1)"
                           : "Search effort: moves tried by the four ratings together (log scale)",
               effort_ink);
    draw_frame(page, time, "Time per turn: the slowest of the four ratings (ms)", time_ink);

    if (empty) {
        for (const Panel* p : {&score, &tile, &effort, &time})
            draw_empty_note(page, *p, "no turns played");
    } else {
        draw_score_series(page, score, turns);
        draw_tile_steps(page, tile, turns);
        draw_series(
            page, effort, turns,
            [](const TurnFigures& t) {
                return t.moves_tried == 0 ? 0.0 : std::log10(static_cast<double>(t.moves_tried));
            },
            effort_ink);
        draw_series(
            page, time, turns, [](const TurnFigures& t) { return double(t.slowest_ms); }, time_ink);
    }
    draw_page_foot(page, time);
    return page.take();
}

std::string review_chart_svg(const GameFigures& game, const std::vector<double>& losses) {
    const std::vector<TurnFigures>& turns = game.turns;
    double largest = 0;
    std::size_t best_moves = 0;
    for (std::size_t i = 0; i < std::min(turns.size(), losses.size()); ++i) {
        largest = std::max(largest, losses[i]);
        best_moves += losses[i] > 0 ? 0 : 1;
    }
    const Axis x = game_turn_axis(game);
    ScoreAndTile axes = score_and_tile_axes(game);
    const Panel score{panel_top(0), &x, std::move(axes.score)};
    const Panel tile{panel_top(1), &x, std::move(axes.tile)};
    const Panel loss{panel_top(2), &x, percent_axis(largest)};

    Page page;
    std::string subtitle = game_subtitle(game);
    if (!turns.empty()) {
        subtitle += "; the engine's best move at " + plain_uint(best_moves) + " of " +
                    turns_text(turns.size());
    }
    draw_page_head(page, page_height_for(3), game_title("tilemind review", game), subtitle);
    draw_score_frame(page, score);
    draw_tile_frame(page, tile);
    draw_frame(page, loss,
               "Loss per turn: the move played against the engine's best, as a share of the best "
               "rating",
               loss_ink);
    if (turns.empty()) {
        for (const Panel* p : {&score, &tile, &loss}) draw_empty_note(page, *p, "no turns played");
    } else {
        draw_score_series(page, score, turns);
        draw_tile_steps(page, tile, turns);
        draw_loss_bars(page, loss, turns, losses);
    }
    draw_page_foot(page, loss);
    return page.take();
}
