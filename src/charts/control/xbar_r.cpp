/*
 * Checks raw data for an X-bar R chart, builds the chart record from it and passes the finished
 * chart file to the shared display. Setup reads the measurements again after the check, computes
 * the subgroup statistics, and stores numbers, label texts and pixel positions in the record. The
 * steps build on each other: sigmas give the labels and the scale, and the width of the upper
 * limit label fixes where plotting starts. Subgroups of one get a single chart over the full plot
 * height, and the range chart is left out.
 */
#include "charts/control/xbar_r.h"

#include <cmath>
#include <string>

#include "charts/chart_file.h"
#include "charts/control/subgroups.h"
#include "charts/raw_data.h"
#include "platform/graphics.h"

namespace gr = platform;

namespace xbar_r {
namespace {

// Where the control-chart steps find their fields in this record.
constexpr control_chart_fields shared_fields{
    subgroup_count,
    max_x, max_y, area_top, area_bottom, area_left, area_right, title_bottom,
    chart1_left, chart1_right, chart1_height, chart2_right,
    key_prompt, title, title_size, subtitle, vertical_label, horizontal_label, chart_name,
    decimals, centre_y, x_origin, zero_y,
    {ucl_label, lcl_label, centre_label, limit_y, mean_x, mean_y},
    {r_ucl_label, r_lcl_label, r_centre_label, r_limit_y, range_x, range_y},
};

}  // namespace

const control_chart_fields& chart_fields() { return shared_fields; }

}  // namespace xbar_r

using namespace xbar_r;
using namespace control;

// Subgroup counts index the statistics arrays and subgroup sizes index the factor tables, so the
// record's capacities may not outgrow either.
static_assert(max_subgroups <= most_subgroups && max_subgroup_size <= most_range_subgroup_size);

// Reads in file order: header, subgroup size, then measurements. Returns 1 for usable data, else
// 0.
int check_xbar_r_data(RawDataReader& in) {
    if (!numbers_follow_header(in)) return 0;
    const int n = read_whole_number(in, 1, max_subgroup_size);
    if (n < 1) return 0;
    // Count the measurements, stopping after 1000; each must be a plain finite number.
    const int count = count_measurements(in, max_values);
    if (count < 0) return 0;
    // The quotient keeps its fraction: 499 values in fives give 99.8 and pass with 99 complete
    // subgroups, while 500 give 100 and are refused. A count of max_values is refused too, because
    // counting stops there and the file may hold more.
    const double groups = static_cast<double>(count) / n;
    if (!(groups < 100.0 && groups >= 2.0 && count < max_values && count >= n)) return 0;
    return 1;
}

namespace {

// A single value has no range; setupch_X fills the lower chart's fields under the same condition.
bool second_chart(const ChartRecord& r) { return r.get(subgroup_size) >= 2; }

constexpr control_display display{"XBAR_R", "showcht_X", &shared_fields, 'X', 'R', second_chart};
constexpr const char* name_text = "X-Bar R Chart";

// Counts and sizes inside the record's capacity.
bool record_ok(const ChartRecord& r) {
    // k must agree with N / n, so a record whose counts contradict each other is refused. One
    // complete subgroup is enough here, although setupch_X asks for two.
    const int N = r.get(value_count), n = r.get(subgroup_size), k = r.get(subgroup_count);
    if (n < 1 || n > max_subgroup_size || N < 2 || N >= max_values) return false;
    return k >= 1 && k < max_subgroups && k == N / n;
}

}  // namespace

std::int16_t setupch_X(const char* raw_data_file, const char* chart_file, int print_driver) {
    control_setup setup("setupch_X", record_bytes);
    if (const std::int16_t e = setup.begin(raw_data_file, chart_file, print_driver); e != 0) return e;
    ChartRecord& r = setup.record();
    const control_chart_fields& F = shared_fields;

    // The subgroup size is read as a number and must be whole: "5.0" is 5.
    const int n = read_whole_number(setup.raw(), 1, max_subgroup_size);
    if (n < 1) return setup.fail(chart_data_unusable);
    r.set(subgroup_size, n);

    const page_layout L = setup.lay_out("Creating Xbar-R Control Chart ...", F);
    const int plot_height = L.area_bottom - L.title_bottom;
    r.set(chart1_left, L.area_left);
    r.set(chart1_right, L.area_right);
    r.set(chart1_top, 0);
    // With a plot height of 400, two charts get 200 each and a lone chart all 400.
    r.set(chart1_height, n == 1 ? plot_height : plot_height / 2);
    r.set(chart2_left, L.area_left);
    r.set(chart2_right, L.area_right);
    r.set(chart2_top, 0);
    r.set(chart2_bottom, L.area_bottom);
    r.set(chart_name, name_text);
    r.set(key_prompt, "Press Any Key");

    std::array<float, max_values> x{};
    const int N = read_measurements(setup.raw(), x.data(), max_values);
    // The raw data check keeps these bounds; a file changed since is not charted.
    if (N >= max_values || N < 2 * n || N / n >= max_subgroups) return setup.fail(chart_data_unusable);
    r.set(value_count, N);
    for (int i = 0; i < N; ++i) r.set(values, i, x[i]);
    r.set(control_head::one, 1);

    subgroup_stats s;
    // k cannot be 0 here: the bounds just tested are stricter than those of subgroup_statistics.
    const int k = subgroup_statistics(x.data(), N, n, s);
    r.set(subgroup_count, k);
    r.set(decimals, s.d);
    r.set(grand_mean, s.grand_mean);
    r.set(overall_sd, s.overall_sd);
    r.set(mean_range, s.mean_range);
    for (int j = 0; j < k; ++j) {
        r.set(means, j, s.means[j]);
        r.set(ranges, j, s.ranges[j]);
    }
    // For n = 1 the means are the measurements themselves, so their standard deviation serves as
    // sigma_x. The ranges are then all 0, and so is sr.
    float sx = s.means_sd, sr = s.ranges_sd;
    if (n > 1) {
        const range_sigmas rs = sigmas_from_mean_range(n, s.mean_range);
        sx = rs.sigma_x;
        sr = rs.sigma_r;
    }

    const int d = s.d;
    const float xbar = s.grand_mean, rbar = s.mean_range;
    // The doubled percent sign survives the first formatting, which fills in width and decimals;
    // the value goes into the format that results.
    r.set(ucl_label, limit_label("UCL(%%%d.%df) ", d, xbar + 3.0 * sx));
    r.set(uwl_label, limit_label("UWL(%%%d.%df) ", d, xbar + 2.0 * sx));
    r.set(lcl_label, limit_label("LCL(%%%d.%df) ", d, xbar - 3.0 * sx));
    r.set(lwl_label, limit_label("LWL(%%%d.%df) ", d, xbar - 2.0 * sx));
    r.set(centre_label, limit_label("X = %%%d.%df ", d, xbar));
    if (n > 1) {
        r.set(r_ucl_label, limit_label("UCL(%%%d.%df) ", d, rbar + 3.0 * sr));
        r.set(r_uwl_label, limit_label("UWL(%%%d.%df) ", d, rbar + 2.0 * sr));
        r.set(r_lcl_label, limit_label("LCL(%%%d.%df) ", d, rbar - 3.0 * sr));
        r.set(r_lwl_label, limit_label("LWL(%%%d.%df) ", d, rbar - 2.0 * sr));
        r.set(r_centre_label, limit_label("R = %%%d.%df ", d, rbar));
    }
    // A sigma of 0 would give no scale: 1.0 is used, the labels keep the limits computed.
    if (sx == 0.0f) sx = 1.0f;
    // With n = 1 this always applies, so the record holds a sigma_r of 1.0 even without a range
    // chart.
    if (sr == 0.0f) sr = 1.0f;
    r.set(sigma_x, sx);
    r.set(sigma_r, sr);

    // The centre line lies halfway down its chart: for a plot height of 400, at 100 with two
    // charts and at 200 with one.
    const int yc = n > 1 ? plot_height / 4 : plot_height / 2;
    r.set(centre_y, yc);
    const int p = ::pixels_per_sigma(s.means.data(), k, xbar, sx, yc);
    r.set(sigma_pixels, p);
    // Stays 0 for n = 1; the uses below are all under n > 1.
    int pr = 0;
    if (n > 1) {
        pr = ::pixels_per_sigma(s.ranges.data(), k, rbar, sr, yc);
        r.set(r_sigma_pixels, pr);
    }

    // The font must be chosen before textwidth measures the label in it.
    gr::settextstyle(current_chart_fonts().text_font, 0, 0);
    // Leaves the label's width plus a tenth: a label 80 pixels wide with area_left at 10 starts
    // the plot near 98.
    const int x0 = to_pixel(1.1 * gr::textwidth(r.get(ucl_label)) + L.area_left);
    r.set(x_origin, x0);
    store_limit_lines(r, F.chart1, yc, p);
    if (n > 1) store_limit_lines(r, F.chart2, yc, pr);

    const int width = L.area_right - x0;
    // Dividing by k + 1 keeps one step spare: a width of 500 with 24 subgroups gives steps of 20,
    // and 24 of them take 480.
    const int step = width / (k + 1);
    r.set(plot_width, width);
    r.set(x_step, step);
    // Takes the same sigma, scale and centre as the limit lines, so points and lines agree.
    store_points(r, F.chart1, s.means.data(), k, xbar, sx, p, yc, x0, step);
    if (n > 1) {
        store_points(r, F.chart2, s.ranges.data(), k, rbar, sr, pr, yc, x0, step);
        // The range chart's lower limit below zero is drawn on the zero line.
        place_zero_line(r, F, rbar, sr, pr, yc);
    }
    return setup.finish();
}

std::int16_t showcht_X(const char* chart_file, int first, int last, const char* mark,
                       const char* message, int print_driver) {
    return show_control_chart(display, chart_file, first, last, mark, message, print_driver);
}

// constinit makes the entry a compile-time constant, ready before any start-up code runs. Each
// series names its values, centre and sigma fields in the record.
constinit const chart_type_entry xbar_r::chart_type = control_chart_entry(
    display, name_text, record_bytes, check_xbar_r_data, setupch_X, showcht_X, record_ok,
    plotted_series_of(subgroup_count, means, series_of(means, grand_mean, sigma_x),
                      series_of(ranges, mean_range, sigma_r), subgroup_size));
