/*
 * Charts pairs of measurements as points, judges their correlation by counting points in the
 * quadrants around the two medians, and fits a least-squares line. Setup reads the pairs, does the
 * statistics and converts values to pixels, then stores both in the chart record. The display
 * draws from that record without the raw data, so the verdict, the equation and the point
 * positions stay as setup left them. Data that can't be charted makes setup fail before the
 * statistics begin.
 */
#include "charts/diagrams/scatter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "charts/chart_file.h"
#include "charts/chart_skeleton.h"
#include "charts/control_chart.h"
#include "charts/diagrams/category_data.h"
#include "charts/diagrams/diagram_drawing.h"
#include "charts/raw_data.h"
#include "platform/graphics.h"

namespace gr = platform;
using namespace diagrams;
using namespace diagrams::scatter;

namespace {

// judge gives the last four texts the codes 1, -1, 2 and -2 in this order. Text and code are
// stored together; the display prints the text and takes its colour from the code.
constexpr const char* verdict_none = "NO Correlation";
constexpr const char* verdict_may_positive = "MAY BE Positive Correlation";
constexpr const char* verdict_may_negative = "MAY BE Negative Correlation";
constexpr const char* verdict_positive = "STRONG Positive Correlation";
constexpr const char* verdict_negative = "SRONG Negative Correlation";

// The value's pixel along an axis of `length` pixels from `from` (growing with the value
// when up is false, against it when true); the middle when the range is empty.
int to_axis(float v, float smallest, float range, int from, int length, bool up) {
    // Written as a negated comparison so that a range that is not a number also lands in the
    // middle instead of reaching the division.
    if (!(range > 0.0f)) return from + (up ? -length : length) / 2;
    // With smallest 10, range 40 and length 200, the value 30 has the offset 100: from 100 that is
    // pixel 200 going right, and from 300 it is pixel 200 going up.
    const int offset = to_pixel((v - smallest) / range * static_cast<float>(length));
    return up ? from - offset : from + offset;
}

// The equation as the diagram shows it; one too long for its field is written with four
// significant digits instead of being cut.
std::string equation_text(float a, float b, int d) {
    char format[64], buf[512];
    // Builds the format first: the doubled percent signs leave single ones, so d = 1 gives "Y =
    // %5.3f + %5.3fX". The plus sign is fixed, and a negative slope shows as "+ -0.500X".
    std::snprintf(format, sizeof format, "Y = %%%d.%df + %%%d.%dfX", d + 4, d + 2, d + 4, d + 2);
    std::snprintf(buf, sizeof buf, format, static_cast<double>(a), static_cast<double>(b));
    if (std::strlen(buf) >= equation.count)
        std::snprintf(buf, sizeof buf, "Y = %.4g + %.4gX", static_cast<double>(a), static_cast<double>(b));
    return buf;
}

}  // namespace

namespace diagrams::scatter {

// Sorts a copy, since the caller's x and y are paired by index and must keep their order. An even
// count takes the mean of the two middle values: 1, 3, 5, 9 give 4. An empty list gives 0.
float median_of(int count, const float* values) {
    if (count <= 0) return 0.0f;
    std::vector<float> v(values, values + count);
    std::sort(v.begin(), v.end());
    return count % 2 ? v[count / 2] : (v[count / 2 - 1] + v[count / 2]) / 2.0f;
}

// The limits of a sign test on N points, where level 1 uses the stricter factor and any other
// level the 5 % one. For N = 30 the lower limit at level 5 is 14.5 - 0.98 x 5.57 = 9.04, cut to 9,
// and the upper one is 21; at level 1 they are 7 and 23. Below N = 10 the upper limit is at least
// N, so so few points can't exceed it.
int quadrant_limit(int N, const char* which, int level) {
    const double K = level == 1 ? 1.2879 : 0.98;
    const int c = static_cast<int>(std::trunc((N - 1) / 2.0 - K * std::sqrt(N + 1.0)));
    return std::strcmp(which, "lower") == 0 ? c : N - c;
}

// Counts the quadrants counter-clockwise from the upper right. The comparisons are strict, so a
// point on a median line belongs to no quadrant and N can be smaller than n. With N = 30, 22
// points in the rising diagonal exceed 21 but not 23 and give code 1, while 24 give code 2.
quadrant_test judge(int n, const float* x, const float* y, float mx, float my) {
    quadrant_test t;
    for (int i = 0; i < n; ++i) {
        if (x[i] > mx && y[i] > my) ++t.count[0];
        if (x[i] < mx && y[i] > my) ++t.count[1];
        if (x[i] < mx && y[i] < my) ++t.count[2];
        if (x[i] > mx && y[i] < my) ++t.count[3];
    }
    const int plus = t.count[0] + t.count[2], minus = t.count[1] + t.count[3], N = plus + minus;
    t.text = verdict_none;
    // Each test passed overrides the one before it.
    if (plus > quadrant_limit(N, "upper", 5)) t.code = 1, t.text = verdict_may_positive;
    if (minus > quadrant_limit(N, "upper", 5)) t.code = -1, t.text = verdict_may_negative;
    // The stronger tests have to come last, since whatever passes them has passed the weaker test
    // too and would otherwise end with the weaker text. Both signs can't pass at once: an upper
    // limit is above N / 2, and plus and minus add up to N.
    if (plus > quadrant_limit(N, "upper", 1)) t.code = 2, t.text = verdict_positive;
    if (minus > quadrant_limit(N, "upper", 1)) t.code = -2, t.text = verdict_negative;
    return t;
}

// Needs at least one point, because x[0] starts the search for the extremes. Sums are kept in
// double to limit rounding. The points (1,2), (2,4), (3,6) give a covariance of 28/3 - 8 = 4/3 and
// a variance of 14/3 - 4 = 2/3, so the slope is 2 and the intercept 0.
least_squares fit_line(int n, const float* x, const float* y) {
    least_squares f;
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    float lo = x[0], hi = x[0];
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
        sxy += static_cast<double>(x[i]) * y[i];
        sxx += static_cast<double>(x[i]) * x[i];
        lo = std::min(lo, x[i]);
        hi = std::max(hi, x[i]);
    }
    f.mean_x = sx / n;
    f.mean_y = sy / n;
    const double cov = sxy / n - f.mean_x * f.mean_y;
    const double var = sxx / n - f.mean_x * f.mean_x;
    // Equal x have no slope; the sums alone may leave a rounding residue instead of 0.
    const double b = var == 0.0 || lo == hi ? 100000000.0 : cov / var;
    f.b = static_cast<float>(b);
    // Uses the slope in double, not the rounded f.b, so that the line still passes through the
    // mean point when the slope is very large.
    f.a = static_cast<float>(f.mean_y - b * f.mean_x);
    return f;
}

}  // namespace diagrams::scatter

// Returns 1 for data that can be charted and 0 otherwise. An odd number of values means an x
// without its y and is refused, as is a negative count.
int check_scatter_data(RawDataReader& in) {
    if (!numbers_follow_header(in)) return 0;
    const int tokens = count_measurements(in, 2 * most_pairs + 1);
    if (tokens < 0 || tokens % 2 != 0) return 0;
    const int pairs = tokens / 2;
    return pairs >= 2 && pairs <= most_pairs ? 1 : 0;
}

// Works in a fixed order: read the pairs, find the extremes and medians, judge, lay out the plot,
// then convert to pixels. The pixel positions need both the extremes and the inner box, so they
// can't be stored earlier.
std::int16_t setupch_SCATTER(const char* raw_data_file, const char* chart_file, int print_driver) {
    diagram_setup setup("setupch_SCATTER", record_bytes);
    if (const std::int16_t e = setup.begin(raw_data_file, chart_file, print_driver); e != 0) return e;
    ChartRecord& r = setup.record();
    r.set(chart_name, "SCATTER DIAGRAM");
    r.set(key_prompt, "Press Any Key");
    const page_layout L = setup.lay_out("Creating SCATTER Diagram ...");
    const raw_data_header& h = setup.header();
    r.set(max_x, L.max_x);
    r.set(max_y, L.max_y);
    r.set(area_top, L.area_top);
    r.set(area_bottom, L.area_bottom);
    r.set(area_left, L.area_left);
    r.set(area_right, L.area_right);
    r.set(title_size, L.title_size);
    r.set(title, h.title);
    r.set(subtitle, h.subtitle);
    r.set(horizontal_label, h.vertical_label);  // line 3, under the x axis
    r.set(vertical_label, h.horizontal_label);  // line 4, beside the y axis

    std::array<float, max_pairs> x{}, y{};
    std::string tx, ty;
    int n = 0, d = 0;
    bool usable = true;
    // The bound on n keeps the writes inside the two arrays; the number of pairs is judged after
    // the loop.
    while (n < max_pairs && setup.raw().read_token(tx)) {
        if (!setup.raw().read_token(ty)) {
            usable = false;  // an x without its y
            break;
        }
        x[n] = token_value(tx);
        y[n] = token_value(ty);
        // One value that is not finite spoils the whole file, but reading goes on and the refusal
        // follows after the loop.
        usable = usable && std::isfinite(x[n]) && std::isfinite(y[n]);
        // The most decimals found in any value, so that one format serves all the labels.
        d = std::max({d, decimal_places(x[n]), decimal_places(y[n])});
        ++n;
    }
    // The check keeps these bounds; a file changed since is not charted.
    if (!usable || n < 2 || n > most_pairs) return setup.fail(chart_data_unusable);
    r.set(pair_count, n);
    r.set(decimals, d);

    // The text style comes first, because hx and the label width below are measured in it and set
    // the margins.
    text_style();
    const int hx = gr::textheight("X");
    const int top = L.area_top + title_room(h.title, h.subtitle, L.title_size, 1.1) + 4 * hx;
    r.set(plot_top, top);

    bool whole = true;
    float sx = x[0], lx = x[0], sy = y[0], ly = y[0];
    for (int i = 0; i < n; ++i) {
        whole = whole && is_whole_number(x[i]) && is_whole_number(y[i]);
        sx = std::min(sx, x[i]);
        lx = std::max(lx, x[i]);
        sy = std::min(sy, y[i]);
        ly = std::max(ly, y[i]);
        r.set(x_values, i, x[i]);
        r.set(y_values, i, y[i]);
    }
    const float rx = lx - sx, ry = ly - sy;
    // Finite values can still have an infinite range: -3e38 and 3e38 lie 6e38 apart, more than a
    // float holds. Dividing by such a range would make the pixel positions meaningless.
    if (!std::isfinite(rx) || !std::isfinite(ry)) return setup.fail(chart_data_unusable);
    r.set(all_whole, whole ? 1 : 0);
    r.set(smallest_x, sx);
    r.set(largest_x, lx);
    r.set(smallest_y, sy);
    r.set(largest_y, ly);
    r.set(x_range, rx);
    r.set(y_range, ry);
    const float mx = median_of(n, x.data()), my = median_of(n, y.data());
    r.set(median_x, mx);
    r.set(median_y, my);

    const quadrant_test q = judge(n, x.data(), y.data(), mx, my);
    for (int i = 0; i < 4; ++i) r.set(quadrant, i, static_cast<std::int16_t>(q.count[i]));
    r.set(verdict_code, q.code);
    r.set(verdict_text, q.text);

    // Leaves rows below the axis for the value labels, the median caption, the axis label and the
    // verdict frame. With hx 8 the margin is 63 pixels; the axis label starts 32 below the axis,
    // and the frame of a verdict 8 high starts at 45.
    const int bottom = L.area_bottom - 6 * hx - 15;
    const int left = L.area_left + gr::textwidth(format_number("%%%d.%df ", d, ly)) + 5;
    // Makes the right margin as wide as the left one: for an area from 10 to 630 and left 60,
    // right is 580.
    const int right = L.area_right + L.area_left - left;
    const int pw = right - left, ph = bottom - top;
    // The data fill an inner box set in by a tenth on each side, so the extreme points stand clear
    // of the axes.
    const int itop = top + ph / 10, ibottom = bottom - ph / 10;
    const int ileft = left + pw / 10, iright = right - pw / 10;
    const int iw = iright - ileft, ih = ibottom - itop;
    r.set(plot_bottom, bottom);
    r.set(plot_left, left);
    r.set(plot_right, right);
    r.set(plot_width, pw);
    r.set(plot_height, ph);
    r.set(inner_top, itop);
    r.set(inner_bottom, ibottom);
    r.set(inner_left, ileft);
    r.set(inner_right, iright);
    r.set(inner_width, iw);
    r.set(inner_height, ih);
    // The x axis grows to the right from the inner left edge; the y axis grows upwards from the
    // inner bottom, against the pixel rows.
    auto px = [&](float v) { return static_cast<std::int16_t>(to_axis(v, sx, rx, ileft, iw, false)); };
    auto py = [&](float v) { return static_cast<std::int16_t>(to_axis(v, sy, ry, ibottom, ih, true)); };
    for (int i = 0; i < n; ++i) {
        r.set(x_px, i, px(x[i]));
        r.set(y_px, i, py(y[i]));
    }
    r.set(median_x_px, px(mx));
    r.set(median_y_px, py(my));

    const least_squares f = fit_line(n, x.data(), y.data());
    r.set(mean_x, static_cast<float>(f.mean_x));
    r.set(mean_y, static_cast<float>(f.mean_y));
    r.set(mean_y_copy, static_cast<float>(f.mean_y));
    r.set(slope, f.b);
    r.set(slope_copy, f.b);
    r.set(intercept, f.a);
    r.set(equation, equation_text(f.a, f.b, d));

    // Where the line leaves the data box: at most two points, tried at the smallest and
    // largest x, then the smallest and largest y. A point within a rounding error of the
    // box counts (a line through a corner keeps it), and a point found twice counts once.
    float ex[2] = {0, 0}, ey[2] = {0, 0};
    int kept = 0;
    auto try_point = [&](float px_, float py_) {
        // The tolerance follows each range; the tiny constant keeps it above zero when all the
        // values on an axis are equal.
        const float tx_ = 1e-5f * rx + 1e-30f, ty_ = 1e-5f * ry + 1e-30f;
        // The negated test also turns away coordinates that are not numbers.
        if (kept >= 2 || !(px_ >= sx - tx_ && px_ <= lx + tx_ && py_ >= sy - ty_ && py_ <= ly + ty_)) return;
        // Moves a point accepted within the tolerance back onto the box, so its pixel can't fall
        // outside the inner plot.
        px_ = std::clamp(px_, sx, lx);
        py_ = std::clamp(py_, sy, ly);
        if (kept == 1 && std::fabs(px_ - ex[0]) <= tx_ && std::fabs(py_ - ey[0]) <= ty_) return;
        ex[kept] = px_;
        ey[kept] = py_;
        ++kept;
    };
    // For a box from 0 to 10 both ways and the line Y = 5 + X, the smallest x gives (0,5) and the
    // largest gives y = 15, which is outside. The smallest y gives x = -5, also outside, and the
    // largest gives (5,10). The line is therefore drawn from (0,5) to (5,10).
    try_point(sx, f.a + f.b * sx);
    try_point(lx, f.a + f.b * lx);
    // A level line would divide by zero here, and the two tries at the x limits already cover it.
    if (f.b != 0.0f) {
        try_point((sy - f.a) / f.b, sy);
        try_point((ly - f.a) / f.b, ly);
    }
    // With no point on the box, both ends become the mean point, so the record still holds two
    // defined ends.
    if (kept == 0) {
        ex[0] = static_cast<float>(f.mean_x);
        ey[0] = static_cast<float>(f.mean_y);
    }
    // A single point is used for both ends, and the line shrinks to a dot.
    if (kept < 2) {
        ex[1] = ex[0];
        ey[1] = ey[0];
    }
    for (int i = 0; i < 2; ++i) {
        r.set(end_x, i, ex[i]);
        r.set(end_y, i, ey[i]);
        r.set(end_px, i, px(ex[i]));
        r.set(end_py, i, py(ey[i]));
    }
    return setup.finish();
}

// Restores the layout from the record and draws in layers: labels and axes, points, median lines,
// verdict, and last the regression line where it is switched on.
std::int16_t showcht_SCATTER(const char* chart_file, int print_driver) {
    std::unique_ptr<ChartRecord> rec;
    if (const std::int16_t e = open_chart_display("SCATTER", "showcht_SCATTER", chart_file, print_driver, rec))
        return e;
    const ChartRecord& r = *rec;
    page_layout L;
    L.max_x = r.get(max_x);
    L.max_y = r.get(max_y);
    L.area_top = r.get(area_top);
    L.area_bottom = r.get(area_bottom);
    L.area_left = r.get(area_left);
    L.area_right = r.get(area_right);
    L.title_size = r.get(title_size);
    const int n = r.get(pair_count), d = r.get(decimals);
    const int top = r.get(plot_top), bottom = r.get(plot_bottom), left = r.get(plot_left), right = r.get(plot_right);
    const int itop = r.get(inner_top), ibottom = r.get(inner_bottom);
    const int ileft = r.get(inner_left), iright = r.get(inner_right);
    const std::string name = r.get(chart_name);
    draw_titles(L, r.get(title), r.get(subtitle), name, r.get(diagram_head::raw_data_file));
    const int hx = gr::textheight("X");

    // The axis labels.
    const std::string hlabel = r.get(horizontal_label), vlabel = r.get(vertical_label);
    gr::setcolor(gr::CYAN);
    gr::outtextxy((left + right - gr::textwidth(hlabel)) / 2, bottom + 3 * hx + 8, hlabel);
    // Upright text runs along the page's height, so its width is what centres it between top and
    // bottom. The plain style returns before the value labels are written.
    text_style(true);
    gr::outtextxy(left - 6, (top + bottom - gr::textwidth(vlabel)) / 2, vlabel);
    text_style();

    // The value labels, the axes and their ticks.
    gr::setcolor(gr::LIGHTGRAY);
    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    gr::outtextxy(L.area_left, itop - hx / 2, format_number("%%%d.%df ", d, r.get(largest_y)));
    gr::outtextxy(L.area_left, ibottom - hx / 2, format_number("%%%d.%df ", d, r.get(smallest_y)));
    const std::string sx = format_number("%%%d.%df", d, r.get(smallest_x));
    const std::string lx = format_number("%%%d.%df", d, r.get(largest_x));
    gr::outtextxy(ileft - gr::textwidth(sx) / 2, bottom + 5, sx);
    gr::outtextxy(iright - gr::textwidth(lx) / 2, bottom + 5, lx);
    gr::line(left, bottom, right, bottom);
    gr::line(left, top, left, bottom);
    // The ticks sit at the edges of the inner box, where the smallest and largest values lie, and
    // not at the ends of the axes.
    for (int y : {itop, ibottom}) gr::line(left - 3, y, left + 3, y);
    for (int x : {ileft, iright}) gr::line(x, bottom - 3, x, bottom + 3);

    // The points.
    const int radius = (L.area_right - L.area_left) / 200;
    gr::setfillstyle(gr::SOLID_FILL, gr::LIGHTGRAY);
    for (int i = 0; i < n; ++i) gr::fillellipse(r.get(x_px, i), r.get(y_px, i), radius, radius);

    // The median lines.
    const int mx = r.get(median_x_px), my = r.get(median_y_px);
    gr::setcolor(gr::WHITE);
    gr::setlinestyle(gr::CENTER_LINE, 0x80, 1);
    // The median lines cross only the inner box, over the points already drawn.
    gr::line(mx, itop, mx, ibottom);
    gr::line(ileft, my, iright, my);
    // Goes back to a solid line, which the verdict's rectangle below relies on.
    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    const std::string xm = "X Median = " + format_number("%%%d.%df", d, r.get(median_x));
    const std::string ym = "Y Median = " + format_number("%%%d.%df", d, r.get(median_y));
    gr::outtextxy(mx - gr::textwidth(xm) / 2, bottom + hx + 8, xm);
    gr::outtextxy(iright + 3, my - hx - 2, ym);

    // The verdict in its frame.
    const std::string verdict = r.get(verdict_text);
    const int vw = gr::textwidth(verdict), vh = gr::textheight(verdict);
    gr::setcolor(r.get(verdict_code) != 0 ? gr::YELLOW : gr::CYAN);
    gr::outtextxy(L.area_left + 5, L.area_bottom - vh - 5, verdict);
    gr::rectangle(L.area_left, L.area_bottom - vh - 10, L.area_left + vw + 10, L.area_bottom);

    // Setup stores the line's ends and the equation in every case; this switch decides only
    // whether they are shown.
    if (active_regression_line) {
        gr::setcolor(gr::YELLOW);
        gr::setlinestyle(gr::DASHED_LINE, 0x80, 1);
        gr::line(r.get(end_px, 0), r.get(end_py, 0), r.get(end_px, 1), r.get(end_py, 1));
        gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
        const std::string caption = "Regression Line", eq = r.get(equation);
        gr::outtextxy(L.area_right - gr::textwidth(caption) - 5, itop - 2 * hx - 23, caption);
        gr::outtextxy(L.area_right - gr::textwidth(eq) - 5, itop - hx - 20, eq);
    }
    const std::string prompt = r.get(key_prompt);
    // The prompt and the name are separate strings taken before the record is freed; r must not be
    // used after this.
    rec.reset();
    return static_cast<std::int16_t>(close_chart_display(L.area_right, L.area_bottom, prompt, name, print_driver));
}

// Tests the pair count, which limits the drawing loop over the points, and keeps the verdict code
// within the five values judge can give.
bool scatter_record_ok(const ChartRecord& r) {
    const int n = r.get(pair_count), code = r.get(verdict_code);
    return n >= 2 && n <= most_pairs && code >= -2 && code <= 2;
}

// Ties the check, setup, display and record test to the name "SCATTER". constinit has the entry
// ready before any code runs at start-up.
constinit const chart_type_entry diagrams::scatter::chart_type = {
    "SCATTER", chart_kind::diagram, record_bytes, check_scatter_data, setupch_SCATTER, nullptr, showcht_SCATTER,
    scatter_record_ok, {title_size, decimals, chart_name, "SCATTER DIAGRAM"}, {}};
