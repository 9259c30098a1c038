// The drawing pieces that the program's SVG charts share: the page and its head, panels with
// their frames and value axes, round ticks, coordinates and escaped text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svg {

// The page: 1200 wide, the plots between the same left and right edges on every chart, each
// panel as high as the next, the labels of a panel's own axis in the foot under it.
inline constexpr double page_width = 1200;
inline constexpr double plot_left = 100;
inline constexpr double plot_right = 1164;
inline constexpr double plot_width = plot_right - plot_left;
inline constexpr double first_panel_top = 104;
inline constexpr double panel_height = 178;
inline constexpr double page_foot = 64;

// Dark, distinct colours that survive print in grey; light grid lines. The score and the
// highest tile keep their colours from chart to chart.
inline constexpr const char* ink = "#111111";
inline constexpr const char* axis_ink = "#333333";
inline constexpr const char* grid_ink = "#d9d9d9";
inline constexpr const char* score_ink = "#1f4e9c";
inline constexpr const char* tile_ink = "#b2182b";

struct Point {
    double x;
    double y;
};

// A coordinate with one decimal, ".0" left out to keep long series short.
std::string coord(double v);

// The text with XML's five special characters as entities.
std::string escaped(std::string_view text);

std::int64_t floor_div(std::int64_t a, std::int64_t b);
std::int64_t ceil_div(std::int64_t a, std::int64_t b);

// The smallest step of 1, 2 or 5 times a power of ten that cuts the range into at most
// `intervals` parts.
std::int64_t nice_step(std::int64_t range, std::int64_t intervals);

// Tick labels in thousands or millions once the numbers grow long, with one decimal where the
// step needs it: "250k", "1.5M".
struct TickUnit {
    std::int64_t divisor;
    const char* suffix;
    std::int64_t from;  // the largest tick from which the unit is used
};
TickUnit tick_unit(std::int64_t largest, std::int64_t step);
std::string tick_text(std::int64_t v, TickUnit unit);

struct Tick {
    double at;  // in the axis's own units
    std::string label;
};

// A value axis: its range in its own units (linear, log10 or log2) and its ticks.
struct Axis {
    double lo;
    double hi;
    std::vector<Tick> ticks;
};

// A linear axis widened to whole steps, about five of them.
Axis linear_axis(std::int64_t lo, std::int64_t hi);

// A linear axis of percentages from 0 to the largest share, in steps of 1, 2 or 5 times a power
// of ten that may be a fraction of a percent ("0.25%"); 0 to 1% when the largest is 0.
Axis percent_axis(double largest_share);

// The exponent of the largest power of two at most `value` (a tile's rank): 11 for 2048.
int tile_rank(std::int32_t value);

// One panel: where it stands on the page and how its values map onto it.
struct Panel {
    double top;
    const Axis* x;
    Axis y;

    double bottom() const { return top + panel_height; }
    double px(double at) const { return plot_left + (at - x->lo) / (x->hi - x->lo) * plot_width; }
    double py(double v) const;
};

// The document's text, piece by piece.
class Page {
  public:
    void add(std::string_view s) { out_ += s; }
    void text(double x, double y, std::string_view body, std::string_view attrs);
    void line(double x1, double y1, double x2, double y2, std::string_view stroke, double width);
    void circle(Point p, double r, std::string_view fill);
    // A single point is drawn as a dot.
    void polyline(const std::vector<Point>& points, std::string_view stroke);
    std::string take() { return std::move(out_); }

  private:
    std::string out_;
};

// The document's head, the white page, the title and the subtitle.
void draw_page_head(Page& page, double height, const std::string& title,
                    const std::string& subtitle);

// The panel's heading, the grid lines of both its axes, the value axis's ticks and labels, and
// its left and bottom edges.
void draw_frame(Page& page, const Panel& panel, std::string_view heading, const char* colour);

// A line in the middle of a panel that has nothing to draw.
void draw_empty_note(Page& page, const Panel& panel, std::string_view note);

// The labels of a panel's own axis under it, and the axis's name under them.
void draw_axis_foot(Page& page, const Panel& panel, std::string_view name);

}  // namespace svg
