#include "charts/control/xbar_s.h"

#include <cmath>
#include <string>
#include <vector>

#include "charts/chart_file.h"
#include "charts/control/subgroups.h"
#include "charts/raw_data.h"
#include "platform/graphics.h"

namespace gr = platform;

namespace xbar_s {
namespace {

// Where the control-chart steps find their fields in this record.
constexpr control_chart_fields shared_fields{
    subgroup_count,
    max_x, max_y, area_top, area_bottom, area_left, area_right, title_bottom,
    chart1_left, chart1_right, chart1_height, chart2_right,
    key_prompt, title, title_size, subtitle, vertical_label, horizontal_label, chart_name,
    decimals, centre_y, x_origin, zero_y,
    {ucl_label, lcl_label, centre_label, limit_y, mean_x, mean_y, slots},
    {s_ucl_label, s_lcl_label, s_centre_label, s_limit_y, deviation_x, deviation_y, slots},
};

}  // namespace

const control_chart_fields& chart_fields() { return shared_fields; }

}  // namespace xbar_s

using namespace xbar_s;
using namespace control;

static_assert(max_subgroups <= most_subgroups && max_subgroup_size <= most_deviation_subgroup_size);

int check_xbar_s_data(RawDataReader& in) {
    if (!numbers_follow_header(in)) return 0;
    const int n = read_whole_number(in, min_subgroup_size, max_subgroup_size);
    if (n < min_subgroup_size) return 0;
    // Count the measurements up to 1250; each must be a plain finite number.
    const int count = count_measurements(in, max_values);
    if (count < 0 || count >= max_values || count < n) return 0;
    if (static_cast<double>(count) / n < 2.0 || count / n > max_subgroups) return 0;
    return 1;
}

namespace {

bool second_chart(const ChartRecord& r) { return r.get(subgroup_size) >= 2; }

// The upper chart's ticks are as long as the lower one's.
constexpr control_display_steps steps{.upper_tick_half = 0};
constexpr control_display display{"XBAR_S", "showcht_XS", &shared_fields, 'X', 'S', second_chart, &steps};
constexpr const char* name_text = "X-Bar S Chart";

// Counts and sizes inside the record's capacity.
bool record_ok(const ChartRecord& r) {
    const int N = r.get(value_count), n = r.get(subgroup_size), k = r.get(subgroup_count);
    if (n < min_subgroup_size || n > max_subgroup_size || N < 2 * n || N >= max_values) return false;
    return k >= 2 && k <= max_subgroups && k == N / n;
}

}  // namespace

std::int16_t setupch_XS(const char* raw_data_file, const char* chart_file, int print_driver) {
    control_setup setup("setupch_XS", record_bytes);
    if (const std::int16_t e = setup.begin(raw_data_file, chart_file, print_driver); e != 0) return e;
    ChartRecord& r = setup.record();
    const control_chart_fields& F = shared_fields;

    // The subgroup size is read as a number and must be whole: "5.0" is 5.
    const int n = read_whole_number(setup.raw(), min_subgroup_size, max_subgroup_size);
    if (n < min_subgroup_size) return setup.fail(chart_data_unusable);
    r.set(subgroup_size, n);

    const page_layout L = setup.lay_out("Creating Xbar-S Control Chart ...", F);
    const int plot_height = L.area_bottom - L.title_bottom;
    r.set(chart1_left, L.area_left);
    r.set(chart1_right, L.area_right);
    r.set(chart1_top, 0);
    r.set(chart1_height, plot_height / 2);
    r.set(chart2_left, L.area_left);
    r.set(chart2_right, L.area_right);
    r.set(chart2_top, 0);
    r.set(chart2_bottom, L.area_bottom);
    r.set(chart_name, name_text);
    r.set(key_prompt, "Press Any Key");

    // The measurements are kept in a work area only; the record holds the statistics.
    std::vector<float> x(max_values);
    const int N = read_measurements(setup.raw(), x.data(), max_values);
    // The raw data check keeps these bounds; a file changed since is not charted.
    if (N >= max_values || N < 2 * n || N / n > max_subgroups) return setup.fail(chart_data_unusable);
    r.set(value_count, N);
    r.set(control_head::one, 1);

    subgroup_deviation_stats s;
    const int k = subgroup_deviation_statistics(x.data(), N, n, s);
    r.set(subgroup_count, k);
    r.set(decimals, s.d);
    r.set(grand_mean, s.grand_mean);
    r.set(overall_sd, s.overall_sd);
    r.set(mean_deviation, s.mean_deviation);
    for (int j = 0; j < k; ++j) {
        r.set(means, j, s.means[j]);
        r.set(deviations, j, s.deviations[j]);
    }
    const deviation_sigmas ds = sigmas_from_mean_deviation(n, s.mean_deviation);
    float sx = ds.sigma_x, ss = ds.sigma_s;

    const int d = s.d;
    const float xbar = s.grand_mean, sbar = s.mean_deviation;
    r.set(ucl_label, limit_label("UCL(%%%d.%df) ", d, xbar + 3.0 * sx));
    r.set(lcl_label, limit_label("LCL(%%%d.%df) ", d, xbar - 3.0 * sx));
    r.set(centre_label, limit_label("X = %%%d.%df ", d, xbar));
    r.set(s_ucl_label, limit_label("UCL(%%%d.%df) ", d, sbar + 3.0 * ss));
    r.set(s_lcl_label, limit_label("LCL(%%%d.%df) ", d, sbar - 3.0 * ss));
    r.set(s_centre_label, limit_label("S = %%%d.%df ", d, sbar));
    // A sigma of 0 would give no scale: 1.0 is used, the labels keep the limits computed.
    if (sx == 0.0f) sx = 1.0f;
    if (ss == 0.0f) ss = 1.0f;
    r.set(sigma_x, sx);
    r.set(sigma_s, ss);

    const int yc = plot_height / 4;
    r.set(centre_y, yc);
    const int p = ::pixels_per_sigma(s.means.data(), k, xbar, sx, yc);
    const int ps = ::pixels_per_sigma(s.deviations.data(), k, sbar, ss, yc);
    r.set(sigma_pixels, p);
    r.set(s_sigma_pixels, ps);

    gr::settextstyle(current_chart_fonts().text_font, 0, 0);
    const int x0 = to_pixel(1.1 * gr::textwidth(r.get(ucl_label)) + L.area_left + 3.0);
    r.set(x_origin, x0);
    store_limit_lines(r, F.chart1, yc, p);
    store_limit_lines(r, F.chart2, yc, ps);

    const int width = L.area_right - x0;
    const int step = width / (k + 1);
    r.set(plot_width, width);
    r.set(x_step, step);
    store_points(r, F.chart1, s.means.data(), k, xbar, sx, p, yc, x0, step);
    store_points(r, F.chart2, s.deviations.data(), k, sbar, ss, ps, yc, x0, step);
    // The S chart's lower limit below zero is drawn on the zero line.
    place_zero_line(r, F, sbar, ss, ps, yc);
    return setup.finish();
}

std::int16_t showcht_XS(const char* chart_file, int first, int last, const char* mark,
                        const char* message, int print_driver) {
    // The pattern file calls the second chart "R": it is the S chart here.
    const char* shown_mark = mark && mark[0] == 'R' ? "S" : mark;
    return show_control_chart(display, chart_file, first, last, shown_mark, message, print_driver);
}

constinit const chart_type_entry xbar_s::chart_type = control_chart_entry(
    display, name_text, record_bytes, check_xbar_s_data, setupch_XS, showcht_XS, record_ok,
    plotted_series_of(subgroup_count, means, series_of(means, grand_mean, sigma_x),
                      series_of(deviations, mean_deviation, sigma_s), subgroup_size));
