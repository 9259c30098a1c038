/*
 * Builds SVG text by appending strings to a Page in drawing order, so a later piece paints over an
 * earlier one. Axis ranges are worked out in whole numbers, which keeps steps and labels exact,
 * and become doubles only when the ticks are stored. A Panel maps those ranges to page
 * coordinates, and the frame and foot walk the same ticks for grid lines, marks and labels. The
 * page head must come first; it opens the svg element, and the caller closes it after the last
 * drawing.
 */
#include "show/svg_page.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "runtime/plain_number.h"

namespace svg {

std::string coord(double v) {
    std::string s = plain_fixed(v, 1);
    if (s.ends_with(".0")) s.resize(s.size() - 2);
    return s;
}

std::string escaped(std::string_view text) {
    std::string out;
    // A single pass over the input, so the "&" of an entity just written is not escaped again.
    // Other bytes, those of UTF-8 sequences included, pass through unchanged.
    for (const char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    // C++ division truncates toward zero, so an inexact quotient of operands with different signs
    // is one too high: -7 / 2 gives -3, corrected to -4. `b` must not be 0.
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

std::int64_t ceil_div(std::int64_t a, std::int64_t b) {
    return -floor_div(-a, b);
}

std::int64_t nice_step(std::int64_t range, std::int64_t intervals) {
    for (std::int64_t power = 1;; power *= 10) {
        for (const std::int64_t m : {1, 2, 5}) {
            const std::int64_t step = power * m;
            // Steps are tried in rising order, so the first that fits is the smallest. A started
            // part counts as a whole one: a range of 730 in 5 parts rejects 100 (8 parts) and
            // takes 200 (4). `intervals` must be at least 1, or a positive range never fits.
            if (range / step + (range % step != 0 ? 1 : 0) <= intervals) return step;
        }
    }
}

TickUnit tick_unit(std::int64_t largest, std::int64_t step) {
    for (const TickUnit unit : {TickUnit{1000000, "M", 1000000}, TickUnit{1000, "k", 10000}}) {
        // A unit is taken only if the step is a whole number of its tenths, since labels have one
        // decimal. A step of 50000 is half a tenth of a million, so it falls through to "k".
        if (largest >= unit.from && step % (unit.divisor / 10) == 0) return unit;
    }
    return {1, "", 0};
}

std::string tick_text(std::int64_t v, TickUnit unit) {
    if (unit.divisor == 1 || v == 0) return plain_int(v);
    // The sign is kept apart because the whole part may be 0: -500000 in millions has 5 tenths and
    // must read "-0.5M".
    const std::string sign = v < 0 ? "-" : "";
    const std::int64_t tenths = (v < 0 ? -v : v) / (unit.divisor / 10);
    std::string text = sign + plain_int(tenths / 10);
    if (tenths % 10 != 0) {
        text += '.';
        text += plain_int(tenths % 10);
    }
    return text + unit.suffix;
}

Axis linear_axis(std::int64_t lo, std::int64_t hi) {
    // An empty or reversed range becomes one unit wide, so that Panel never divides by zero.
    if (hi <= lo) hi = lo + 1;
    const std::int64_t step = nice_step(hi - lo, 5);
    // Both ends move outward to multiples of the step, which can add a part: 150 to 1100 gets step
    // 200 and runs from 0 to 1200, six parts instead of five.
    const std::int64_t first = floor_div(lo, step) * step;
    const std::int64_t last = ceil_div(hi, step) * step;
    // With negative values the longest label may be at the low end, so the larger magnitude of the
    // two ends picks the unit.
    const TickUnit unit = tick_unit(std::max(last, -first), step);
    Axis axis{static_cast<double>(first), static_cast<double>(last), {}};
    for (std::int64_t v = first; v <= last; v += step) {
        axis.ticks.push_back({static_cast<double>(v), tick_text(v, unit)});
    }
    return axis;
}

Axis percent_axis(double largest_share) {
    // Millionths of a percent: whole numbers for the steps, exact decimals for the labels.
    constexpr std::int64_t per_percent = 1000000;
    // The share is a fraction, 0.5 for 50%. The upper bound keeps the product with `per_percent`
    // well inside 64 bits.
    const double largest = std::clamp(largest_share * 100, 0.0, 1e6);
    const std::int64_t hi =
        largest > 0 ? static_cast<std::int64_t>(std::ceil(largest * per_percent)) : per_percent;
    // A share of 0.0123 is about 1230000 here, gets step 500000 and ends at 1500000: ticks at 0%,
    // 0.5%, 1% and 1.5%.
    const std::int64_t step = nice_step(hi, 5);
    const std::int64_t last = ceil_div(hi, step) * step;
    Axis axis{0, static_cast<double>(last) / per_percent, {}};
    for (std::int64_t v = 0; v <= last; v += step) {
        std::string label = plain_int(v / per_percent);
        if (std::int64_t fraction = v % per_percent; fraction != 0) {
            std::string digits = plain_int(fraction);
            // Leading zeros restore the decimal places: a fraction of 50000 becomes "050000", then
            // "05" once the trailing zeros go. The fraction is not 0, so that trimming stops at a
            // digit.
            digits.insert(0, 6 - digits.size(), '0');
            while (digits.back() == '0') digits.pop_back();
            label += "." + digits;
        }
        axis.ticks.push_back({static_cast<double>(v) / per_percent, label + "%"});
    }
    return axis;
}

int tile_rank(std::int32_t value) {
    // Values below 2, zero and negatives included, keep rank 0.
    int rank = 0;
    while (rank < 30 && (std::int64_t{1} << (rank + 1)) <= value) ++rank;
    return rank;
}

double Panel::py(double v) const {
    // Values outside the axis are drawn on the panel's edge. SVG's y grows downward, so the share
    // is subtracted from the bottom; px() does not clamp.
    const double t = std::clamp((v - y.lo) / (y.hi - y.lo), 0.0, 1.0);
    return bottom() - t * panel_height;
}

// Only `body` is escaped. `attrs` goes in as markup, so it must be well-formed attributes.
void Page::text(double x, double y, std::string_view body, std::string_view attrs) {
    add("<text x=\"" + coord(x) + "\" y=\"" + coord(y) + "\" " + std::string(attrs) + ">" +
        escaped(body) + "</text>\n");
}

void Page::line(double x1, double y1, double x2, double y2, std::string_view stroke, double width) {
    add("<line x1=\"" + coord(x1) + "\" y1=\"" + coord(y1) + "\" x2=\"" + coord(x2) + "\" y2=\"" +
        coord(y2) + "\" stroke=\"" + std::string(stroke) + "\" stroke-width=\"" + coord(width) +
        "\"/>\n");
}

void Page::circle(Point p, double r, std::string_view fill) {
    add("<circle cx=\"" + coord(p.x) + "\" cy=\"" + coord(p.y) + "\" r=\"" + coord(r) +
        "\" fill=\"" + std::string(fill) + "\" stroke=\"#ffffff\" stroke-width=\"1\"/>\n");
}

void Page::polyline(const std::vector<Point>& points, std::string_view stroke) {
    if (points.size() == 1) {
        circle(points.front(), 3, stroke);
        return;
    }
    add("<polyline fill=\"none\" stroke=\"" + std::string(stroke) +
        "\" stroke-width=\"1.5\" stroke-linejoin=\"round\" points=\"");
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) add(" ");
        add(coord(points[i].x) + "," + coord(points[i].y));
    }
    add("\"/>\n");
}

void draw_page_head(Page& page, double height, const std::string& title,
                    const std::string& subtitle) {
    page.add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    page.add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + coord(page_width) +
             "\" height=\"" + coord(height) + "\" viewBox=\"0 0 " + coord(page_width) + " " +
             coord(height) +
             "\" font-family=\"DejaVu Sans, Liberation Sans, Arial, Helvetica, sans-serif\">\n");
    // add() writes its text raw, so the title is escaped here, while text() below does it by
    // itself.
    page.add("<title>" + escaped(title) + "</title>\n");
    page.add("<rect x=\"0\" y=\"0\" width=\"" + coord(page_width) + "\" height=\"" + coord(height) +
             "\" fill=\"#ffffff\"/>\n");
    page.text(plot_left, 36, title, "font-size=\"22\" font-weight=\"bold\" fill=\"#111111\"");
    page.text(plot_left, 62, subtitle, "font-size=\"15\" fill=\"#333333\"");
}

void draw_frame(Page& page, const Panel& panel, std::string_view heading, const char* colour) {
    page.text(plot_left, panel.top - 10, heading,
              std::string("font-size=\"15\" font-weight=\"bold\" fill=\"") + colour + "\"");
    for (const Tick& t : panel.x->ticks) {
        const double x = panel.px(t.at);
        page.line(x, panel.top, x, panel.bottom(), grid_ink, 1);
    }
    for (const Tick& t : panel.y.ticks) {
        const double y = panel.py(t.at);
        page.line(plot_left, y, plot_right, y, grid_ink, 1);
        page.line(plot_left - 5, y, plot_left, y, axis_ink, 1);
        page.text(plot_left - 8, y + 4.5, t.label,
                  "font-size=\"13\" text-anchor=\"end\" fill=\"#111111\"");
    }
    // The edges come after the grid, so they cover the light lines of ticks that fall on them.
    page.line(plot_left, panel.top, plot_left, panel.bottom(), axis_ink, 1.2);
    page.line(plot_left, panel.bottom(), plot_right, panel.bottom(), axis_ink, 1.2);
}

void draw_empty_note(Page& page, const Panel& panel, std::string_view note) {
    page.text((plot_left + plot_right) / 2, panel.top + panel_height / 2 + 5, note,
              "font-size=\"15\" text-anchor=\"middle\" fill=\"#555555\"");
}

void draw_axis_foot(Page& page, const Panel& panel, std::string_view name) {
    // draw_frame() draws grid lines for these ticks but no labels, so panels over the same x axis
    // can be labelled once.
    for (const Tick& t : panel.x->ticks) {
        const double px = panel.px(t.at);
        page.line(px, panel.bottom(), px, panel.bottom() + 5, axis_ink, 1);
        page.text(px, panel.bottom() + 20, t.label,
                  "font-size=\"13\" text-anchor=\"middle\" fill=\"#111111\"");
    }
    page.text((plot_left + plot_right) / 2, panel.bottom() + 44, name,
              "font-size=\"15\" text-anchor=\"middle\" fill=\"#111111\"");
}

}  // namespace svg
