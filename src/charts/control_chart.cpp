/*
 * Builds control charts in two phases that meet in the chart record. Set-up stores the layout and
 * header texts, turns raw data tokens into numbers, and converts values and limits into pixel
 * positions through the field tables of the chart type. Display opens the finished record,
 * restores the layout and draws one or two panels from the stored pixels, without recomputing
 * statistics. Within set-up the scale comes first, since limit lines, points and the zero line all
 * need its pixels per sigma. Within a panel the order matters too, because drawing steps inherit
 * the viewport, text style, line style and colour left by earlier ones.
 */
#include "charts/control_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "charts/chart_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/graphics.h"

namespace gr = platform;

// ---- set-up ----------------------------------------------------------------------------

namespace {

// Used both to store the page at set-up and to load it for display, so the two agree. The list is
// positional and must keep the order of layout_fields.
layout_fields layout_of(const control_chart_fields& f) {
    return {f.max_x, f.max_y, f.area_top, f.area_bottom, f.area_left, f.area_right, f.title_bottom, f.title_size};
}

}  // namespace

page_layout control_setup::lay_out(std::string_view notice, const control_chart_fields& f) {
    ChartRecord& r = record();
    const page_layout L = chart_setup::lay_out(notice);
    const raw_data_header& h = header();
    store_layout(r, layout_of(f), L);
    r.set(f.title, h.title);
    r.set(f.subtitle, h.subtitle);
    r.set(f.vertical_label, h.vertical_label);
    r.set(f.horizontal_label, h.horizontal_label);
    return L;
}

// The result -1 is unambiguous only while lo is 0 or more.
int read_whole_number(RawDataReader& in, int lo, int hi) {
    std::string token;
    if (!in.read_token(token, 80) || token.size() > 79 || !token_is_number(token)) return -1;
    const float v = token_value(token);
    // The finite test is needed because a NaN would pass both range comparisons; the range test
    // also keeps the later cast to int within lo..hi.
    if (!std::isfinite(v) || v < static_cast<float>(lo) || v > static_cast<float>(hi) ||
        !is_whole_number(v))
        return -1;
    return static_cast<int>(v);
}

// Tokens are converted without validation, so a caller that needs plain numbers must have checked
// the file first. Tokens beyond capacity stay unread, and the caller can't tell from the result
// that there were more.
int read_measurements(RawDataReader& in, float* values, int capacity) {
    std::string token;
    int n = 0;
    while (n < capacity && in.read_token(token)) values[n++] = token_value(token);
    return n;
}

// x must have room for values.count floats, because that, not hi, bounds the reading. The XMR
// chart has a field of 100 and hi = 99, so a file grown to 120 values reads as 100 and is refused
// instead of being cut to 99.
int read_single_values(control_setup& setup, float* x, const f32_field& values, const i16_field& count,
                       const i16_field& decimals, int lo, int hi) {
    const int N = read_measurements(setup.raw(), x, values.count);
    if (N < lo || N > hi) return 0;
    ChartRecord& r = setup.record();
    int d = 0;
    for (int i = 0; i < N; ++i) {
        d = std::max(d, decimal_places(x[i]));
        r.set(values, static_cast<std::size_t>(i), x[i]);
    }
    r.set(count, N);
    r.set(control_head::one, 1);
    r.set(decimals, d);
    return N;
}

// A result equal to limit means "at least that many", and tokens past it are not examined. The XMR
// check passes 100 and accepts at most 99, so a longer file is still refused.
int count_measurements(RawDataReader& in, int limit) {
    std::string token;
    int count = 0;
    while (count < limit && in.read_token(token, 80)) {
        if (token.size() > 79 || !token_is_number(token) || !std::isfinite(token_value(token))) return -1;
        ++count;
    }
    return count;
}

// sigma must not be 0. With band 60 and a farthest value at 2.5 sigmas, z stays 4 and the scale is
// 60 / (4 + 1) = 12 pixels; a value 5 sigmas away gives 60 / 6 = 10.
std::int16_t pixels_per_sigma(const float* values, int count, float centre, float sigma, int band,
                              int room) {
    float z = 4.0f;
    for (int j = 0; j < count; ++j) {
        const float dist = float_abs((values[j] - centre) / sigma);
        if (dist > z) z = dist;
    }
    return to_pixel(band / (static_cast<double>(z) + room));
}

// The slots translate the line's name into its place: with sigma_first_slots, line_ucl is entry 4,
// with xbar_r_slots entry 0.
std::int16_t limit_line_y(const ChartRecord& r, const control_panel_fields& panel, limit_line l) {
    return r.get(panel.limit_y, panel.slots[l]);
}

// y grows downwards, so positive sigmas are subtracted. With yc = 60 and p = 12 the upper control
// limit is at 24, the upper warning line at 36 and the lower control limit at 96.
void store_limit_lines(ChartRecord& r, const control_panel_fields& panel, int yc, int p) {
    auto put = [&](limit_line l, double sigmas) {
        r.set(panel.limit_y, panel.slots[l], to_pixel(yc - sigmas * p));
    };
    put(line_ucl, 3.0);
    put(line_uwl, 2.0);
    put(line_lcl, -3.0);
    put(line_lwl, -2.0);
    put(line_plus1, 1.0);
    put(line_minus1, -1.0);
}

// For value 7, centre 5, sigma 0.5, p = 12 and yc = 60 the value is 4 sigmas up, at 60 - 48 = 12.
// sigma must not be 0.
std::int16_t value_y(float value, float centre, int p, float sigma, int yc) {
    return to_pixel(yc - static_cast<double>(value - centre) * p / sigma);
}

// The first point stands one step right of the axis: origin 50 and step 5 give 55, 60, 65. Callers
// that divide the width by count + 1 therefore also keep a step free at the right.
void store_points(ChartRecord& r, const control_panel_fields& panel, const float* values, int count,
                  float centre, float sigma, int p, int yc, int x_origin, int x_step) {
    for (int j = 0; j < count; ++j) {
        r.set(panel.point_x, j, to_pixel(x_origin + static_cast<double>(x_step) * (j + 1)));
        r.set(panel.point_y, j, value_y(values[j], centre, p, sigma, yc));
    }
}

// Call it after store_limit_lines for chart2, whose lower limit is read back here, and after the
// limit's own label is stored, which may be replaced.
void place_zero_line(ChartRecord& r, const control_chart_fields& f, float centre, float sigma, int p,
                     int yc, bool raise_limit) {
    const std::int16_t y0 = value_y(0.0f, centre, p, sigma, yc);
    r.set(f.zero_y, y0);
    if (!raise_limit) return;
    // A smaller y is higher on the page. With centre 2, sigma 1, p = 12 and yc = 60 zero lies at
    // 84 and the limit at 96, so the limit moves up to 84.
    const bool line_below_zero = y0 < limit_line_y(r, f.chart2, line_lcl);
    if (line_below_zero) r.set(f.chart2.limit_y, f.chart2.slots[line_lcl], y0);
    // The label follows the limit itself, not its pixels: on a scale of 0 pixels per sigma
    // the line and the zero line coincide, and the label would read "LCL(-0.0) ".
    if (line_below_zero || static_cast<double>(centre) - 3.0 * sigma < 0.0) r.set(f.chart2.lcl_label, "LCL(0) ");
}

// ---- display ---------------------------------------------------------------------------

namespace {

// The common way of each step (see control_display_steps).
void default_viewport(const control_panel& c) {
    // Both viewports start at x = 0, so x positions match the page, while y counts from each
    // viewport's own top; that lets both charts share one yc.
    if (c.index == 0) {
        gr::setviewport(0, c.L.title_bottom, c.L.area_right, c.L.title_bottom + c.height, 1);
    } else {
        const int top2 = c.L.area_bottom - (c.L.area_bottom - c.L.title_bottom) / 2;
        gr::setviewport(0, top2, c.r.get(c.f.chart2_right), c.L.area_bottom, 1);
    }
}

// The gap at the right leaves room for the vertical label. Its height is measured in the vertical
// text style, so this step must run before draw_panel returns to horizontal text.
void default_centre_line(const control_panel& c) {
    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    gr::setcolor(c.centre_colour);
    const std::string vlabel = c.r.get(c.f.vertical_label);
    gr::line(c.x0, c.yc, to_pixel(c.L.area_right - 1.5 * gr::textheight(vlabel)), c.yc);
}

void default_message(const control_panel& c) {
    gr::setcolor(gr::YELLOW);
    gr::outtextxy(c.L.max_x / 2 - gr::textwidth(c.message) / 2, gr::textheight(c.message) + 3, c.message);
}

void default_axis(const control_panel& c) {
    const std::string top_text = c.r.get(c.index == 0 ? c.f.title : c.f.subtitle);
    gr::line(c.x0, gr::textheight(top_text), c.x0, c.height);
}

void default_limits(const control_panel& c, int upper_half) {
    // The lower chart ignores upper_half and takes the point radius.
    const int half = c.index == 0 && upper_half > 0 ? upper_half : c.radius;
    gr::setcolor(gr::RED);
    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    for (limit_line l : {line_minus1, line_plus1, line_lwl, line_uwl})
        gr::line(c.x0 - half, limit_line_y(c.r, c.fields, l), c.x0 + half, limit_line_y(c.r, c.fields, l));
    gr::setlinestyle(gr::DOTTED_LINE, 0x80, 1);
    const int lcl = limit_line_y(c.r, c.fields, line_lcl), ucl = limit_line_y(c.r, c.fields, line_ucl);
    gr::line(c.x0, lcl, c.L.area_right, lcl);
    gr::line(c.x0, ucl, c.L.area_right, ucl);
}

void default_limit_labels(const control_panel& c, bool zero_label) {
    const int left = c.r.get(c.f.chart1_left);
    const int ucl = limit_line_y(c.r, c.fields, line_ucl), lcl = limit_line_y(c.r, c.fields, line_lcl);
    if (c.index == 0) {
        gr::setcolor(gr::MAGENTA);
        gr::outtextxy(left, ucl, c.r.get(c.fields.ucl_label));
        gr::outtextxy(left, lcl, c.r.get(c.fields.lcl_label));
        return;
    }
    // No line style is set here: the zero line takes the one left by the limits step, dotted after
    // default_limits.
    const int y0 = c.r.get(c.f.zero_y);
    gr::setcolor(gr::WHITE);
    gr::line(c.x0, y0, c.L.area_right, y0);
    if (zero_label) gr::outtextxy(to_pixel(c.x0 - 1.5 * gr::textwidth("0")), y0, "0");
    gr::setcolor(gr::MAGENTA);
    gr::outtextxy(left, lcl, c.r.get(c.fields.lcl_label));
    gr::outtextxy(left, ucl, c.r.get(c.fields.ucl_label));
}

template <class Step>
void run(Step step, Step common, const control_panel& c) {
    (step ? step : common)(c);
}

// One chart of the display, step by step.
void draw_panel(const control_display_steps& s, const control_panel& c, bool with_message, bool highlight) {
    const ChartRecord& r = c.r;
    const chart_fonts fonts = current_chart_fonts();
    const std::string vlabel = r.get(c.f.vertical_label);
    run(s.viewport, default_viewport, c);
    if (c.index == 0) {
        const std::string hlabel = r.get(c.f.horizontal_label);
        gr::outtextxy(c.x0 + 3, c.height - gr::textheight(hlabel), hlabel);
    }
    // Vertical text: the string's width now runs along y, so half of it centres the label on yc.
    gr::settextstyle(fonts.text_font, 1, 0);
    if (c.index != 0) gr::setcolor(gr::WHITE);
    gr::outtextxy(c.L.area_right, c.yc - gr::textwidth(vlabel) / 2, vlabel);
    run(s.centre_line, default_centre_line, c);
    // The message, limit labels and centre label rely on this return to horizontal text.
    gr::settextstyle(fonts.text_font, 0, 0);
    if (with_message) run(s.message, default_message, c);
    if (s.under_axis) s.under_axis(c);
    // The common axis step sets neither style nor colour, and the steps before it may have changed
    // both.
    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    if (c.index == 0) gr::setbkcolor(gr::BLACK);
    gr::setcolor(c.centre_colour);
    run(s.axis, default_axis, c);
    // Limits and limit labels bypass run because their common versions take an extra setting.
    if (s.limits)
        s.limits(c);
    else
        default_limits(c, s.upper_tick_half);
    if (s.limit_labels)
        s.limit_labels(c);
    else
        default_limit_labels(c, s.zero_label);
    gr::setcolor(c.centre_colour);
    gr::outtextxy(r.get(c.f.chart1_left), c.yc, r.get(c.fields.centre_label));

    const control_panel_fields& p = c.fields;
    gr::setcolor(s.point_colour ? s.point_colour(c) : c.centre_colour);
    gr::setlinestyle(s.point_style ? s.point_style(c) : gr::DOTTED_LINE, 0x80, 1);
    for (int j = 0; j < c.k; ++j) gr::circle(r.get(p.point_x, j), r.get(p.point_y, j), c.radius);
    for (int j = 0; j + 1 < c.k; ++j)
        gr::line(r.get(p.point_x, j), r.get(p.point_y, j), r.get(p.point_x, j + 1), r.get(p.point_y, j + 1));
    if (s.over_points) s.over_points(c);
    // Highlight numbers are 1-based and the stored points 0-based, hence j - 1; the larger radius
    // puts a ring around the point's own circle.
    if (highlight && c.first >= 1) {
        gr::setcolor(s.highlight_colour ? s.highlight_colour(c) : gr::YELLOW);
        for (int j = c.first; j <= c.last; ++j)
            gr::circle(r.get(p.point_x, j - 1), r.get(p.point_y, j - 1), c.radius + 1);
    }
}

const control_display_steps common_steps{};

}  // namespace

std::int16_t show_control_chart(const control_display& d, const char* chart_file, int first, int last,
                                const char* mark, const char* message, int print_driver) {
    const control_chart_fields& f = *d.fields;
    const control_display_steps& steps = d.steps ? *d.steps : common_steps;
    // An empty mark matches no letter, so a two-chart type then draws the message on neither chart
    // and the highlight on both.
    mark = mark ? mark : "";
    message = message ? message : "";
    std::unique_ptr<ChartRecord> rec;
    if (const std::int16_t e = open_chart_display(d.type_name, d.operation, chart_file, print_driver, rec,
                                                  d.unopenable_text, d.unreadable_text))
        return e;
    const ChartRecord& r = *rec;

    const page_layout L = load_layout(r, layout_of(f));
    const std::string chart_name = r.get(f.chart_name);
    draw_titles(L, r.get(f.title), r.get(f.subtitle), chart_name, r.get(control_head::raw_data_file));

    const int k = r.get(f.point_count);
    // A highlight outside the chart's points is cut to them.
    int lo = first, hi = last;
    // With 25 points, 20..30 becomes 20..25, while a first of 0 or 26, or a last before the first,
    // gives no highlight.
    if (lo < 1 || lo > k) lo = hi = 0;
    if (hi > k) hi = k;
    if (hi < lo) lo = hi = 0;
    const int h1 = r.get(f.chart1_height);
    const int centre_colour = !printer_colours(print_driver) ? gr::LIGHTGRAY : gr::WHITE;
    const control_panel upper{r,  f,  f.chart1,      0,  L,  k,         r.get(f.x_origin), r.get(f.centre_y),
                              h1, (L.area_right - L.area_left) / 200, centre_colour, print_driver, lo, hi, message};
    // The lower chart needs both a second mark and a callback that agrees for this record.
    const bool two = d.second_mark != 0 && d.two_charts && d.two_charts(r);
    draw_panel(steps, upper, d.first_mark == 0 || mark[0] == d.first_mark,
               d.second_mark == 0 || mark[0] != d.second_mark);
    if (two) {
        const control_panel lower_panel{r, f, f.chart2, 1, L, k, upper.x0, upper.yc, h1, upper.radius,
                                        upper.centre_colour, print_driver, lo, hi, message};
        draw_panel(steps, lower_panel, mark[0] == d.second_mark, mark[0] != d.first_mark);
    }

    // The closing texts, L and h1 are local copies, so nothing below reads r after reset destroys
    // the record.
    const std::string key_prompt = r.get(f.key_prompt);
    rec.reset();
    return static_cast<std::int16_t>(close_chart_display(L.area_right, h1, key_prompt, chart_name, print_driver));
}
