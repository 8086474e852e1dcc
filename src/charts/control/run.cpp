#include "charts/control/run.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "charts/chart_drawing.h"
#include "charts/chart_file.h"
#include "charts/raw_data.h"
#include "platform/graphics.h"
#include "settings/current_settings.h"
#include "settings/options_record.h"

namespace gr = platform;

namespace run_chart {

namespace {

bool limit_type_is(const options_config* o, const char* word) {
    return o && std::strncmp(o->control_limit_type, word, sizeof o->control_limit_type) == 0;
}

}  // namespace

centre_and_sigma run_centre_and_sigma(const float* x, int N, const options_config* o) {
    float sum = 0.0f;
    for (int i = 0; i < N; ++i) sum += x[i];
    const float m = N > 0 ? sum / static_cast<float>(N) : 0.0f;
    float ss = 0.0f;
    for (int i = 0; i < N; ++i) ss += (x[i] - m) * (x[i] - m);
    const float sample = N > 1 ? std::sqrt(ss / static_cast<float>(N - 1)) : 0.0f;
    if (limit_type_is(o, "SIGMA(N)")) return {m, N > 0 ? std::sqrt(ss / static_cast<float>(N)) : 0.0f};
    if (limit_type_is(o, "User Defined") && std::isfinite(o->process_mean) && std::isfinite(o->process_sigma))
        return {o->process_mean, float_abs(o->process_sigma)};
    return {m, sample};
}

bool run_limit_lines_drawn(const options_config* o) {
    return limit_type_is(o, "SIGMA(N)") || limit_type_is(o, "SIGMA(N-1)") || limit_type_is(o, "User Defined");
}

namespace {

// Where the control-chart steps find their fields in this record. One chart over the whole
// area: its left edge, right edge and height are the area's; there is no lower chart and no
// zero line.
constexpr control_chart_fields shared_fields{
    value_count,
    max_x, max_y, area_top, area_bottom, area_left, area_right, title_bottom,
    area_left, area_right, area_bottom, area_right,
    key_prompt, title, title_size, subtitle, vertical_label, horizontal_label, chart_name,
    decimals, centre_y, x_origin, {},
    {upper_label, lower_label, centre_label, limit_y, point_x, point_y, sigma_first_slots},
    {},
};

}  // namespace

const control_chart_fields& chart_fields() { return shared_fields; }

}  // namespace run_chart

using namespace run_chart;

trend_line least_squares_trend(const float* y, int N) {
    float sy = 0.0f, st = 0.0f, sty = 0.0f, stt = 0.0f;
    for (int t = 1; t <= N; ++t) {
        const auto t2 = static_cast<std::int16_t>(t * t);
        sy += y[t - 1];
        st += static_cast<float>(t);
        sty += static_cast<float>(t) * y[t - 1];
        stt += static_cast<float>(t2);
    }
    const float n = static_cast<float>(N);
    const float den = n * stt - st * st;
    // Fewer than two times give no slope.
    const float b = den != 0.0f ? (n * sty - sy * st) / den : 0.0f;
    const float a = N > 0 ? (sy - st * b) / n : 0.0f;
    return {a, b};
}

int check_run_data(RawDataReader& in) {
    if (!numbers_follow_header(in)) return 0;
    // Count up to 100 measurements; each must be a plain finite number ("-" or "1.2.3" pass
    // the character test but are none).
    const int count = count_measurements(in, max_values);
    return count >= min_accepted && count <= max_accepted ? 1 : 0;
}

namespace {

int highlight_colour(int print_driver) { return printer_colours(print_driver) ? gr::WHITE : gr::YELLOW; }

// The chart is drawn in whole-device coordinates.
void whole_device(const control_panel&) { gr::setviewport(0, 0, gr::getmaxx(), gr::getmaxy(), 1); }

// The message, whatever the point mark, centred over the area just below the title band.
void message_below_titles(const control_panel& c) {
    gr::setcolor(gr::YELLOW);
    gr::outtextxy((c.L.area_right + c.L.area_left - gr::textwidth(c.message)) / 2, c.L.title_bottom, c.message);
}

// The value axis from a chart name's height below the title band to the bottom of the area,
// then the tolerance lines when the options show them.
void axis_and_tolerances(const control_panel& c) {
    const std::string name = c.r.get(chart_name);
    gr::line(c.x0, c.L.title_bottom + gr::textheight(name), c.x0, c.L.area_bottom);
    if (!optcfg || !optcfg->show_specs) return;
    gr::setcolor(gr::WHITE);
    gr::line(c.x0, c.r.get(upper_spec_y), c.L.area_right, c.r.get(upper_spec_y));
    gr::line(c.x0, c.r.get(lower_spec_y), c.L.area_right, c.r.get(lower_spec_y));
}

// Ticks at all six sigma lines; the dotted limit lines only for a limit type other than
// "TABLE".
void ticks_and_limits(const control_panel& c) {
    gr::setcolor(gr::RED);
    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    for (int slot = 0; slot < 6; ++slot) {
        const int y = c.r.get(limit_y, static_cast<std::size_t>(slot));
        gr::line(c.x0 - c.radius, y, c.x0 + c.radius, y);
    }
    if (!run_limit_lines_drawn(optcfg)) return;
    gr::setlinestyle(gr::DOTTED_LINE, 0x80, 1);
    for (limit_line l : {line_ucl, line_lcl}) {
        const int y = limit_line_y(c.r, c.fields, l);
        gr::line(c.x0, y, c.L.area_right, y);
    }
}

// The points are joined by dotted lines after the limit lines, else by solid ones.
int point_style(const control_panel&) { return run_limit_lines_drawn(optcfg) ? gr::DOTTED_LINE : gr::SOLID_LINE; }

int highlight(const control_panel& c) { return highlight_colour(c.print_driver); }

// The dashed trend line and its equation, when the regression line is switched on. Drawn in
// the highlight's colour, so it may come before the highlight.
void trend(const control_panel& c) {
    if (!active_regression_line) return;
    const ChartRecord& r = c.r;
    gr::setcolor(highlight_colour(c.print_driver));
    gr::setlinestyle(gr::DASHED_LINE, 0x80, 1);
    gr::line(r.get(trend_start_x), r.get(trend_start_y), r.get(trend_end_x), r.get(trend_end_y));
    gr::setlinestyle(point_style(c), 0x80, 1);
    const std::string label = r.get(trend_label);
    const int x = c.L.area_right - gr::textwidth(label), h = gr::textheight("Regression Line");
    gr::outtextxy(x, c.L.title_bottom + h, "Regression Line");
    gr::outtextxy(x, c.L.title_bottom + 3 * h, label);
}

constexpr control_display_steps steps{
    .viewport = whole_device,
    .message = message_below_titles,
    .axis = axis_and_tolerances,
    .limits = ticks_and_limits,
    .point_style = point_style,
    .over_points = trend,
    .highlight_colour = highlight,
};
// One chart; the point mark is not looked at and the message always drawn.
constexpr control_display display{"RUN", "showcht_RUN", &shared_fields, 0, 0, nullptr, &steps};
constexpr const char* name_text = "RUN CHART";

// The count inside the record's capacity (the set-up writes at most 99 points).
bool record_ok(const ChartRecord& r) {
    const int N = r.get(value_count);
    return N >= min_accepted && N <= max_values;
}

std::string sigma_label(const char* pattern, int d, double value) {
    char format[32], buf[64];
    std::snprintf(format, sizeof format, pattern, d);
    std::snprintf(buf, sizeof buf, format, sigma_char, value);
    std::string s = buf;
    if (s.size() > upper_label.count - 1u) s.resize(upper_label.count - 1u);
    return s;
}

}  // namespace

std::int16_t setupch_RUN(const char* raw_data_file, const char* chart_file, int print_driver) {
    control_setup setup("setupch_RUN", record_bytes);
    if (const std::int16_t e = setup.begin(raw_data_file, chart_file, print_driver); e != 0) return e;
    ChartRecord& r = setup.record();
    const control_chart_fields& F = shared_fields;

    const page_layout L = setup.lay_out("Creating RUN Chart ...", F);
    r.set(chart_name, name_text);
    r.set(key_prompt, "Press Any Key");

    std::array<float, max_values> x{};
    // The raw data check keeps these bounds; a file changed since is not charted.
    const int N = read_single_values(setup, x.data(), values, value_count, decimals, min_accepted, max_accepted);
    if (N == 0) return setup.fail(chart_data_unusable);
    const int d = r.get(decimals);

    const options_config* options = optcfg;
    const centre_and_sigma cs = run_centre_and_sigma(x.data(), N, options);
    const float m = cs.centre;
    float s = cs.sigma;
    r.set(upper_label, sigma_label("+3%%c (%%1.%df) ", d, m + 3.0 * s));
    r.set(lower_label, sigma_label("-3%%c (%%1.%df) ", d, m - 3.0 * s));
    {
        char format[32], buf[64];
        std::snprintf(format, sizeof format, "X = %%1.%df ", d + 1);
        std::snprintf(buf, sizeof buf, format, static_cast<double>(m));
        r.set(centre_label, buf);
    }
    // A sigma of 0 would give no scale: 1.0 is used, the labels keep the limits computed.
    if (s == 0.0f) s = 1.0f;
    r.set(centre, m);
    r.set(sigma, s);

    // The farthest point lies on the edge of the band between the title and the centre.
    const int yc = (L.title_bottom + L.area_bottom) / 2;
    r.set(centre_y, yc);
    const int p = ::pixels_per_sigma(x.data(), N, m, s, yc - L.title_bottom, 0);
    r.set(sigma_pixels, p);

    gr::settextstyle(current_chart_fonts().text_font, 0, 0);
    const int x0 = to_pixel(1.1 * gr::textwidth(r.get(upper_label)) + L.area_left);
    r.set(x_origin, x0);
    store_limit_lines(r, F.chart1, yc, p);
    // Both tolerance lines, whether or not they are shown.
    const float usl = options ? options->upper_spec : 0.0f, lsl = options ? options->lower_spec : 0.0f;
    r.set(upper_spec_y, value_y(usl, m, p, s, yc));
    r.set(lower_spec_y, value_y(lsl, m, p, s, yc));

    const int width = L.area_right - x0;
    const int step = width / (N + 1);
    r.set(plot_width, width);
    r.set(x_step, step);
    store_points(r, F.chart1, x.data(), N, m, s, p, yc, x0, step);

    const trend_line t = least_squares_trend(x.data(), N);
    r.set(trend_intercept, t.intercept);
    r.set(trend_slope, t.slope);
    {
        char format[96], buf[128];
        std::snprintf(format, sizeof format, "Y = %%%d.%df + %%%d.%dfT", d + 4, d + 2, d + 4, d + 2);
        std::snprintf(buf, sizeof buf, format, static_cast<double>(t.intercept), static_cast<double>(t.slope));
        r.set(trend_label, buf);
    }
    r.set(trend_start_x, to_pixel(x0 + static_cast<double>(step)));
    r.set(trend_start_y, value_y(t.intercept + t.slope, m, p, s, yc));
    r.set(trend_end_x, to_pixel(static_cast<double>(N) * step + x0));
    r.set(trend_end_y, value_y(static_cast<float>(N) * t.slope + t.intercept, m, p, s, yc));
    return setup.finish();
}

std::int16_t showcht_RUN(const char* chart_file, int first, int last, const char*, const char* message,
                         int print_driver) {
    return show_control_chart(display, chart_file, first, last, "", message, print_driver);
}

constinit const chart_type_entry run_chart::chart_type =
    control_chart_entry(display, name_text, record_bytes, check_run_data, setupch_RUN, showcht_RUN, record_ok,
                        plotted_series_of(value_count, values, series_of(values, centre, sigma)));
