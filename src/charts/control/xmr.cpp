#include "charts/control/xmr.h"

#include <cmath>
#include <string>

#include "charts/chart_file.h"
#include "charts/control/subgroups.h"
#include "charts/raw_data.h"
#include "platform/graphics.h"

namespace gr = platform;

namespace xmr {

moving_range_sigmas sigmas_from_mean_moving_range(float mr) {
    const float d2 = control::factor_d2[span], D2 = control::factor_D2[span];
    moving_range_sigmas s;
    s.sigma_x = static_cast<float>(mr * 2.66 / 3.0);
    s.sigma_mr = static_cast<float>(D2 * mr / (d2 * 3.0) - mr / 3.0);
    return s;
}

namespace {

// Where the control-chart steps find their fields in this record.
constexpr control_chart_fields shared_fields{
    value_count,
    max_x, max_y, area_top, area_bottom, area_left, area_right, title_bottom,
    chart1_left, chart1_right, chart1_height, chart2_right,
    key_prompt, title, title_size, subtitle, vertical_label, horizontal_label, chart_name,
    decimals, centre_y, x_origin, zero_y,
    {ucl_label, lcl_label, centre_label, limit_y, point_x, point_y, sigma_first_slots},
    {mr_ucl_label, mr_lcl_label, mr_centre_label, mr_limit_y, range_x, range_y, sigma_first_slots},
};

}  // namespace

const control_chart_fields& chart_fields() { return shared_fields; }

}  // namespace xmr

using namespace xmr;

int moving_range_statistics(const float* x, int N, moving_range_stats& out) {
    if (N < min_accepted || N > max_values) return 0;
    moving_range_stats s;
    float sum = 0.0f;
    for (int i = 0; i < N; ++i) sum += x[i];
    s.mean = sum / static_cast<float>(N);
    s.sd = control::spread_around(x, N, s.mean);

    s.moving_ranges[0] = 0.0f;
    float mr_sum = 0.0f;
    for (int j = 1; j < N; ++j) {
        s.moving_ranges[static_cast<std::size_t>(j)] = float_abs(x[j] - x[j - 1]);
        mr_sum += s.moving_ranges[static_cast<std::size_t>(j)];
    }
    s.mean_moving_range = mr_sum / static_cast<float>(N - 1);
    // Of the N - 1 moving ranges after the first, divisor N - 2.
    s.moving_ranges_sd = control::spread_around(s.moving_ranges.data() + 1, N - 1, s.mean_moving_range);
    out = s;
    return N;
}

// The measurements follow the four header lines; each token must be a plain number (a word
// would be plotted as 0), and there must be 3 to 99 of them.
int check_xmr_data(RawDataReader& in) {
    if (!numbers_follow_header(in)) return 0;
    const int count = count_measurements(in, max_values);
    return count >= min_accepted && count <= max_accepted ? 1 : 0;
}

namespace {

bool two_charts(const ChartRecord&) { return true; }

// After the message the lower chart's centre line is drawn once more, to the right edge.
void centre_line_again(const control_panel& c) {
    if (c.index == 0) return;
    gr::setcolor(c.centre_colour);
    gr::line(c.x0, c.yc, c.L.area_right, c.yc);
}

// The upper chart's ticks are as long as the lower one's; the zero line has no "0".
constexpr control_display_steps steps{.under_axis = centre_line_again, .upper_tick_half = 0, .zero_label = false};
constexpr control_display display{"XMR", "showcht_XmR", &shared_fields, 'X', 'R', two_charts, &steps};
constexpr const char* name_text = "XMR Chart";

// The span and the count inside the record's capacity (the set-up writes at most 99 points).
bool record_ok(const ChartRecord& r) {
    const int N = r.get(value_count);
    return r.get(range_span) == span && N >= min_accepted && N <= max_values;
}

}  // namespace

std::int16_t setupch_XmR(const char* raw_data_file, const char* chart_file, int print_driver) {
    control_setup setup("setupch_XmR", record_bytes);
    if (const std::int16_t e = setup.begin(raw_data_file, chart_file, print_driver); e != 0) return e;
    ChartRecord& r = setup.record();
    const control_chart_fields& F = shared_fields;
    r.set(range_span, span);

    const page_layout L = setup.lay_out("Creating XMR Control Chart ...", F);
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

    std::array<float, max_values> x{};
    // The raw data check keeps these bounds; a file changed since is not charted.
    const int N = read_single_values(setup, x.data(), values, value_count, decimals, min_accepted, max_accepted);
    if (N == 0) return setup.fail(chart_data_unusable);
    const int d = r.get(decimals);

    moving_range_stats s;
    moving_range_statistics(x.data(), N, s);
    r.set(mean, s.mean);
    r.set(mean_moving_range, s.mean_moving_range);
    for (int j = 0; j < N; ++j)
        r.set(moving_ranges, static_cast<std::size_t>(j), s.moving_ranges[static_cast<std::size_t>(j)]);
    const moving_range_sigmas ms = sigmas_from_mean_moving_range(s.mean_moving_range);
    float sx = ms.sigma_x, smr = ms.sigma_mr;

    // One decimal more than the measurements.
    const float xbar = s.mean, mrbar = s.mean_moving_range;
    r.set(ucl_label, limit_label("UCL(%%%d.%df) ", d + 1, xbar + 3.0 * sx));
    r.set(lcl_label, limit_label("LCL(%%%d.%df) ", d + 1, xbar - 3.0 * sx));
    r.set(centre_label, limit_label("X = %%%d.%df ", d + 1, xbar));
    r.set(mr_ucl_label, limit_label("UCL(%%%d.%df) ", d + 1, mrbar + 3.0 * smr));
    r.set(mr_lcl_label, limit_label("LCL(%%%d.%df) ", d + 1, mrbar - 3.0 * smr));
    r.set(mr_centre_label, limit_label("R = %%%d.%df ", d + 1, mrbar));
    // A sigma of 0 would give no scale: 1.0 is used, the labels keep the limits computed.
    if (sx == 0.0f) sx = 1.0f;
    if (smr == 0.0f) smr = 1.0f;
    r.set(sigma_x, sx);
    r.set(sigma_mr, smr);

    const int yc = plot_height / 4;
    r.set(centre_y, yc);
    const int p = ::pixels_per_sigma(x.data(), N, xbar, sx, yc);
    const int pr = ::pixels_per_sigma(s.moving_ranges.data(), N, mrbar, smr, yc);
    r.set(sigma_pixels, p);
    r.set(mr_sigma_pixels, pr);

    gr::settextstyle(current_chart_fonts().text_font, 0, 0);
    const int x0 = to_pixel(1.1 * gr::textwidth(r.get(ucl_label)) + L.area_left);
    r.set(x_origin, x0);
    store_limit_lines(r, F.chart1, yc, p);
    store_limit_lines(r, F.chart2, yc, pr);

    const int width = L.area_right - x0;
    const int step = width / (N + 1);
    r.set(plot_width, width);
    r.set(x_step, step);
    store_points(r, F.chart1, x.data(), N, xbar, sx, p, yc, x0, step);
    store_points(r, F.chart2, s.moving_ranges.data(), N, mrbar, smr, pr, yc, x0, step);
    // The zero line is drawn; the moving ranges' lower limit keeps its own value and place.
    place_zero_line(r, F, mrbar, smr, pr, yc, false);
    return setup.finish();
}

std::int16_t showcht_XmR(const char* chart_file, int first, int last, const char* mark,
                         const char* message, int print_driver) {
    return show_control_chart(display, chart_file, first, last, mark, message, print_driver);
}

constinit const chart_type_entry xmr::chart_type = control_chart_entry(
    display, name_text, record_bytes, check_xmr_data, setupch_XmR, showcht_XmR, record_ok,
    plotted_series_of(value_count, values, series_of(values, mean, sigma_x),
                      series_of(moving_ranges, mean_moving_range, sigma_mr)));
