/*
 * Turns the raw samples of the attribute charts into a finished chart record and later draws
 * limits, labels and lines from that record. Numbers pass one by one through next_number into a
 * sample_data, whose sound flag must be tested before its arrays are used; the data check and both
 * set-ups go through the same readers. The set-ups then derive centre, sigma and a pixel scale,
 * and store the values together with their pixel positions. The order matters there: labels come
 * before the plot origin, which is measured from the UCL label, and before a zero sigma is
 * replaced by 1. The drawing steps work from the stored positions, so they need no statistics of
 * their own.
 */
#include "charts/control/attribute_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "charts/chart_drawing.h"
#include "charts/chart_file.h"
#include "charts/raw_data.h"
#include "platform/graphics.h"

namespace gr = platform;

namespace control {

// ---- reading the raw data ---------------------------------------------------------------

namespace {

// The end of the file and a faulty token are kept apart because a clean end may finish the
// samples, while a faulty token makes the whole file unsound.
enum class token { none, number, bad };

// The next number: none at the end of the file, bad for a token that is not a plain
// decimal number of at most 19 characters.
token next_number(RawDataReader& in, float& value) {
    // Asking for one character more than is allowed lets the length test below tell a 20-character
    // token from one of 19.
    std::string t;
    if (!in.read_token(t, max_token_chars + 1)) return token::none;
    if (t.size() > max_token_chars || !token_is_number(t)) return token::bad;
    value = token_value(t);
    return std::isfinite(value) ? token::number : token::bad;
}

// The negated comparison refuses NaN as well as zero and negative sizes. Zero must not pass, since
// the P and U set-up divides each count by its size.
bool size_ok(float s, const sample_rules& r) {
    if (!(s > 0.0f) || s > max_count) return false;
    return !r.whole_sizes || is_whole_number(s);
}

// Zero defects are valid, negative or fractional counts are not. With counts_within_size and a
// size of 50, a count of 50 passes and 51 is refused.
bool count_ok(float d, float size, const sample_rules& r) {
    if (!(d >= 0.0f) || !is_whole_number(d)) return false;
    if (r.counts_within_size && d > size) return false;
    return !r.counts_bounded || d <= max_count;
}

// One limit serves both record layouts, whose arrays hold 100 entries alike; changing one capacity
// alone would break that.
constexpr int max_samples = p_record::capacity;

// A count of 100 means that the loop stopped because the arrays were full, not because the data
// ended, so it is refused like a count below 2.
void finish_reading(sample_data& s) { s.sound = s.sound && s.count >= 2 && s.count < max_samples; }

}  // namespace

// A size without its count makes the data unsound: "50 2 60" reads one pair, then finds no number
// where the second count belongs. Only an end of file in the place of a size finishes the reading
// normally.
sample_data read_sample_pairs(RawDataReader& in, const sample_rules& rules) {
    sample_data s;
    s.sound = true;
    while (s.count < max_samples) {
        float size = 0.0f, d = 0.0f;
        const token a = next_number(in, size);
        if (a == token::none) break;
        if (a == token::bad || !size_ok(size, rules) || next_number(in, d) != token::number ||
            !count_ok(d, size, rules)) {
            // The samples before the faulty one stay in the arrays and in count, so a caller must
            // go by sound and not by count.
            s.sound = false;
            return s;
        }
        s.size[s.count] = size;
        s.counts[s.count] = d;
        ++s.count;
    }
    finish_reading(s);
    return s;
}

sample_data read_sample_counts(RawDataReader& in, const sample_rules& rules, bool with_size) {
    sample_data s;
    s.sound = true;
    // Without a leading size this start value is what count_ok compares with, so a rule of counts
    // within the size would then mean at most max_count.
    float size = max_count;
    if (with_size && (next_number(in, size) != token::number || !size_ok(size, rules))) {
        s.sound = false;
        return s;
    }
    s.size[0] = with_size ? size : 0.0f;
    while (s.count < max_samples) {
        float d = 0.0f;
        const token t = next_number(in, d);
        if (t == token::none) break;
        if (t == token::bad || !count_ok(d, size, rules)) {
            s.sound = false;
            return s;
        }
        s.counts[s.count++] = d;
    }
    finish_reading(s);
    return s;
}

// with_size has an effect only when pairs is false.
int check_attribute_data(RawDataReader& in, const sample_rules& rules, bool pairs, bool with_size) {
    if (!numbers_follow_header(in)) return 0;
    const sample_data s = pairs ? read_sample_pairs(in, rules) : read_sample_counts(in, rules, with_size);
    return s.sound ? 1 : 0;
}

// ---- set-up --------------------------------------------------------------------------------

double attribute_max_z(const float* values, int count, float centre, float sigma) {
    // Starting at 4 keeps the three-sigma limits inside the scale even when every point lies close
    // to the centre. Distances are cut to whole sigmas: 3.2 leaves 4, and 5.7 gives 5. The caller
    // must pass a sigma other than zero.
    double z = 4.0;
    for (int i = 0; i < count; ++i) {
        const double dist = std::trunc(static_cast<double>(float_abs((values[i] - centre) / sigma)));
        if (dist > z) z = dist;
    }
    // Far beyond any page: the scale is then a pixel or less per sigma all the same.
    return std::min(z, 1.0e6);
}

// Pixel rows grow downwards, so a larger y is a smaller value. For case A take title_bottom 60,
// area_bottom 460, centre 10, sigma 2 and max_z 4: the height is 400, centre_y 200, one sigma (200
// - 60) / 4 = 35 pixels, and zero lies five sigmas lower at 375.
attribute_scale attribute_chart_scale(float centre, float sigma, double max_z, int title_bottom, int area_bottom) {
    attribute_scale s;
    const int H = area_bottom - title_bottom;
    s.lower_limit_above_zero = centre - 3.0f * sigma >= 0.0f;
    if (s.lower_limit_above_zero) {
        s.centre_y = H / 2;
        // Measured from the top of the device, half the height lies inside a title band that
        // a large fixed title size makes deeper: the chart would turn over (no pixel, or a
        // negative one, per sigma). Then the half is measured from the band's bottom.
        if (s.centre_y - title_bottom < max_z) s.centre_y = title_bottom + H / 2;
        // With a title band down to 300 and an area down to 460, half the height is 80, which lies
        // inside the band; centre_y becomes 380 and one sigma 80 / 4 = 20 pixels.
        s.pixels_per_sigma = to_pixel((s.centre_y - title_bottom) / max_z);
    } else {
        // With title_bottom 60, area_bottom 480, centre 4, sigma 2 and max_z 4, the height of 420
        // is shared by 2 + 4 + 1 = 7 sigmas of 60 pixels. The centre line falls at 300 and zero at
        // 420, one sigma above the bottom.
        s.pixels_per_sigma = to_pixel(H / (static_cast<double>(centre / sigma) + max_z + 1.0));
        s.centre_y = title_bottom + 4 * s.pixels_per_sigma;
    }
    s.zero_y = to_pixel(s.centre_y + static_cast<double>(s.pixels_per_sigma) * centre / sigma);
    return s;
}

namespace {

// A label of a fixed format, cut to the 19 characters of the label fields.
std::string fixed_label(const char* format, double value) {
    char buf[128];
    std::snprintf(buf, sizeof buf, format, value);
    std::string s = buf;
    if (s.size() > 19) s.resize(19);
    return s;
}

// The style is set first because the width depends on the current font; it stays set after the
// call.
int text_width_in_text_font(const std::string& text) {
    gr::settextstyle(current_chart_fonts().text_font, 0, 0);
    return gr::textwidth(text);
}

}  // namespace

// Each sample gets its own sigma, but the pixel scale is built on the largest one, so the limits
// of every sample lie within three scale units of the centre line.
std::int16_t setup_varying_chart(const varying_chart& c, const char* raw_data_file, const char* chart_file,
                                 int print_driver) {
    using namespace p_record;
    control_setup setup(c.setup_name, bytes);
    if (const std::int16_t e = setup.begin(raw_data_file, chart_file, print_driver); e != 0) {
        // begin has already left graphics when it fails, so the text can go to the console and no
        // call of fail is needed.
        if (e == chart_raw_data_unopenable && c.unopenable_text) {
            char text[200];
            std::snprintf(text, sizeof text, c.unopenable_text, raw_data_file ? raw_data_file : "");
            console_message_and_key(text);
        }
        return e;
    }
    ChartRecord& r = setup.record();
    const page_layout L = setup.lay_out(c.notice, p_fields);
    r.set(p_record::chart_name, c.chart_name);
    r.set(key_prompt, "Press Any Key");

    const sample_data s = read_sample_pairs(setup.raw(), c.rules);
    // The raw data check keeps these rules; a file changed since is not charted.
    if (!s.sound) return setup.fail(chart_data_unusable);
    const int k = s.count;
    std::array<float, capacity> value{}, sigma{};
    int decimals = 0;
    for (int i = 0; i < k; ++i) {
        // Both fields cover the same bytes, so exactly one of them may be written. Storing whole
        // numbers would drop a fraction, which is why this flag has to agree with the whole_sizes
        // rule.
        if (c.whole_sizes_stored)
            r.set(whole_size, i, static_cast<std::int32_t>(s.size[i]));
        else
            r.set(real_size, i, s.size[i]);
        r.set(defect_count, i, static_cast<std::int32_t>(s.counts[i]));
        value[i] = s.counts[i] / s.size[i];
        r.set(point_value, i, value[i]);
        // The largest shift among the points is kept, so that all labels of the chart share one
        // number of decimals.
        decimals = std::max(decimals, decade_shift(value[i]));
    }
    r.set(sample_count, k);
    r.set(label_decimals, decimals);
    r.set(control_head::one, 1);

    const float centre = c.centre(s);
    float largest = 0.0f;
    for (int i = 0; i < k; ++i) {
        sigma[i] = c.sigma(centre, s.size[i]);
        largest = std::max(largest, sigma[i]);
    }
    // The labels give the limits of the first sample; the lower one is never below zero,
    // the lower warning limit may be.
    const double s0 = sigma[0];
    r.set(ucl_label, limit_label("UCL = %%%d.%df ", decimals, centre + 3.0 * s0));
    r.set(uwl_label, limit_label("UWL = %%%d.%df ", decimals, centre + 2.0 * s0));
    const double lcl = centre - 3.0 * s0;
    r.set(lcl_label, limit_label("LCL = %%%d.%df ", decimals, lcl > 0.0 ? lcl : 0.0));
    r.set(lwl_label, limit_label("LWL = %%%d.%df ", decimals, centre - 2.0 * s0));
    r.set(centre_label, limit_label(c.centre_pattern, decimals, centre));
    // No spread at all (no defects, or nothing but defectives): one sigma of 1 gives the scale.
    if (largest == 0.0f) {
        // The labels are already made and still show limits equal to the centre. The 1 goes into
        // the stored sigmas and the pixel positions, and it keeps the divisions by sigma below
        // defined.
        largest = 1.0f;
        sigma.fill(1.0f);
    }
    r.set(centre_value, centre);
    r.set(max_sigma, largest);
    for (int i = 0; i < k; ++i) r.set(point_sigma, i, sigma[i]);

    // The label is read back from the record, so it must be stored before this. The extra tenth of
    // its width separates it from the axis: a left edge of 10 and a width of 100 put the axis at
    // 120.
    const int x0 = to_pixel(L.area_left + 1.1 * text_width_in_text_font(r.get(ucl_label)));
    const int width = L.area_right - x0;
    r.set(x_origin, x0);
    r.set(plot_width, width);
    const attribute_scale sc =
        attribute_chart_scale(centre, largest, attribute_max_z(value.data(), k, centre, largest), L.title_bottom,
                              L.area_bottom);
    const int K = sc.pixels_per_sigma, cy = sc.centre_y;
    // Dividing by k + 1 leaves one step free at both ends: a width of 500 and 9 samples give steps
    // of 50, with points from x0 + 50 to x0 + 450.
    const int step = width / (k + 1);
    r.set(centre_y, cy);
    r.set(sigma_pixels, K);
    r.set(zero_y, sc.zero_y);
    r.set(x_step, step);
    for (int i = 0; i < k; ++i) {
        // The sample's sigma as a share of the largest: 0.04 against 0.05 gives 0.8, so at 30
        // pixels per sigma its UCL lies 72 pixels above the centre line instead of 90.
        const double ri = static_cast<double>(sigma[i]) / largest;
        r.set(uwl_y, i, to_pixel(cy - 2.0 * K * ri));
        r.set(ucl_y, i, to_pixel(cy - 3.0 * K * ri));
        r.set(lwl_y, i, to_pixel(cy + 2.0 * K * ri));
        r.set(lcl_y, i, to_pixel(cy + 3.0 * K * ri));
        // A lower limit below zero is drawn on the zero line.
        if (!sc.lower_limit_above_zero) {
            // The flag was found with the largest sigma, so when it is true no sample's limit can
            // fall below zero. Otherwise each sample is judged by its own sigma: centre 0.1 and
            // sigma 0.04 give 0.02 for the warning limit, which stays, and -0.02 for the control
            // limit, which moves.
            if (centre - 2.0f * sigma[i] < 0.0f) r.set(lwl_y, i, static_cast<std::int16_t>(sc.zero_y));
            if (centre - 3.0f * sigma[i] < 0.0f) r.set(lcl_y, i, static_cast<std::int16_t>(sc.zero_y));
        }
        r.set(point_x, i, to_pixel(x0 + static_cast<double>(step) * (i + 1)));
        r.set(point_y, i, to_pixel(cy - static_cast<double>(value[i] - centre) * K / largest));
    }
    const std::int16_t written = setup.finish();
    // finish has left graphics by now, whether or not the write succeeded, so the console can be
    // used.
    if (written == chart_file_unreadable && c.unwritable_text) console_message_and_key(c.unwritable_text);
    return written;
}

// With one sigma for all samples, each limit is a single level instead of an array, and that sigma
// itself is the unit of the scale.
std::int16_t setup_constant_chart(const constant_chart& c, const char* raw_data_file, const char* chart_file,
                                  int print_driver) {
    using namespace pn_record;
    control_setup setup(c.setup_name, bytes);
    if (const std::int16_t e = setup.begin(raw_data_file, chart_file, print_driver); e != 0) return e;
    ChartRecord& r = setup.record();
    const page_layout L = setup.lay_out(c.notice, pn_fields);
    r.set(pn_record::chart_name, c.chart_name);
    r.set(key_prompt, "Press Any Key");

    const sample_data s = read_sample_counts(setup.raw(), c.rules, c.with_size);
    if (!s.sound) return setup.fail(chart_data_unusable);
    const int k = s.count;
    // The 0 stored when there is no sample size is the reason pn_record_ok tests this field and
    // c_record_ok does not.
    const int n = c.with_size ? static_cast<int>(s.size[0]) : 0;
    r.set(sample_size, 0, static_cast<std::int32_t>(n));
    float sum = 0.0f;
    for (int i = 0; i < k; ++i) {
        r.set(point_value, i, s.counts[i]);
        sum += s.counts[i];
    }
    r.set(sample_count, k);
    r.set(control_head::one, 1);

    const float centre = sum / static_cast<float>(k);
    const float v = c.variance(centre, n);
    // A variance that is negative or NaN counts as no spread, so the square root never yields NaN.
    float sd = v > 0.0f ? std::sqrt(v) : 0.0f;
    // The labels keep the limits as computed: a lower limit below zero shows its value.
    r.set(ucl_label, fixed_label("UCL = %4.2f ", centre + 3.0 * sd));
    r.set(uwl_label, fixed_label("UWL = %4.2f ", centre + 2.0 * sd));
    r.set(lcl_label, fixed_label("LCL = %4.2f ", centre - 3.0 * sd));
    r.set(lwl_label, fixed_label("LWL = %4.2f ", centre - 2.0 * sd));
    r.set(centre_label, fixed_label(c.centre_pattern, centre));
    // Replaced only after the labels are made, which therefore show the true limits, while the
    // scale below has a sigma it can divide by.
    if (sd == 0.0f) sd = 1.0f;
    r.set(centre_value, centre);
    r.set(pn_record::sigma, sd);

    const int x0 = to_pixel(L.area_left + 1.1 * text_width_in_text_font(r.get(ucl_label)));
    const int width = L.area_right - x0;
    r.set(x_origin, x0);
    r.set(plot_width, width);
    const attribute_scale sc =
        attribute_chart_scale(centre, sd, attribute_max_z(s.counts.data(), k, centre, sd), L.title_bottom,
                              L.area_bottom);
    const int K = sc.pixels_per_sigma, cy = sc.centre_y;
    r.set(centre_y, cy);
    r.set(sigma_pixels, K);
    r.set(upper_1s_y, cy - K);
    r.set(uwl_y, cy - 2 * K);
    r.set(ucl_y, cy - 3 * K);
    // A lower level below zero has no place on the chart: -1.
    const bool a = sc.lower_limit_above_zero;
    // Each lower level is judged by itself. With centre 4 and sd 2 the one-sigma level (2) and the
    // two-sigma level (0) keep their places, and only the control limit (-2) becomes -1.
    r.set(lower_1s_y, a || centre - sd >= 0.0f ? cy + K : -1);
    r.set(lwl_y, a || centre - 2.0f * sd >= 0.0f ? cy + 2 * K : -1);
    r.set(lcl_y, a ? cy + 3 * K : -1);
    const int step = width / (k + 1);
    r.set(x_step, step);
    r.set(zero_y, sc.zero_y);
    for (int i = 0; i < k; ++i) {
        r.set(point_x, i, to_pixel(x0 + static_cast<double>(step) * (i + 1)));
        r.set(point_y, i, to_pixel(cy - static_cast<double>(s.counts[i] - centre) * K / sd));
    }
    return setup.finish();
}

// ---- record checks -------------------------------------------------------------------------

namespace {

// The upper bound on the count keeps the drawing loops inside the record's arrays when a chart
// file holds a wrong number.
bool samples_and_page(const ChartRecord& r, const control_chart_fields& f) {
    const int k = r.get(f.point_count);
    return k >= 2 && k < max_samples && r.get(f.max_x) > 0 && r.get(f.max_y) > 0;
}

}  // namespace

bool p_record_ok(const ChartRecord& r) { return samples_and_page(r, p_fields); }
bool c_record_ok(const ChartRecord& r) { return samples_and_page(r, pn_fields); }
bool pn_record_ok(const ChartRecord& r) {
    return c_record_ok(r) && r.get(pn_record::sample_size) >= 1 && r.get(pn_record::sample_size) <= max_count;
}

// ---- drawing steps ---------------------------------------------------------------------------

void whole_page_viewport(const control_panel&) { gr::setviewport(0, 0, gr::getmaxx(), gr::getmaxy(), 1); }

namespace {

// Width and text both use the style in force at the call, so a caller that wants another font must
// set it beforehand.
void message_at_title_bottom(const control_panel& c) {
    gr::setcolor(gr::YELLOW);
    gr::outtextxy((c.L.area_right + c.L.area_left - gr::textwidth(c.message)) / 2, c.L.title_bottom, c.message);
}

}  // namespace

void message_under_title(const control_panel& c) { message_at_title_bottom(c); }

// The text font is put back at the end because steps that follow, such as the limit labels, set no
// font themselves.
void message_under_title_default_font(const control_panel& c) {
    gr::settextstyle(0, 0, 0);
    message_at_title_bottom(c);
    gr::settextstyle(current_chart_fonts().text_font, 0, 0);
}

// Sets neither colour nor line style and so draws with whatever the preceding step left.
void axis_below_title(const control_panel& c) { gr::line(c.x0, c.L.title_bottom, c.x0, c.L.area_bottom); }

void centre_line_to_edge(const control_panel& c) {
    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    gr::setcolor(c.centre_colour);
    gr::line(c.x0, c.yc, c.L.area_right, c.yc);
}

// Each sample's limits span half a step to either side of its point, and short risers join
// neighbouring samples. All positions come from the record, including lower limits already moved
// to the zero line.
void stepped_limits(const control_panel& c) {
    using namespace p_record;
    const ChartRecord& r = c.r;
    const int half = r.get(x_step) / 2;
    gr::setcolor(gr::RED);
    gr::setlinestyle(gr::DOTTED_LINE, 0x80, 1);
    for (int i = 0; i < c.k; ++i) {
        const int x = r.get(point_x, i);
        gr::line(x - half, r.get(lcl_y, i), x + half, r.get(lcl_y, i));
        gr::line(x - half, r.get(ucl_y, i), x + half, r.get(ucl_y, i));
    }
    for (int i = 1; i < c.k; ++i) {
        // An odd step leaves a gap of one pixel between neighbours: with a step of 51 the half is
        // 25, and the riser runs from x + 25 to x + 26. With an even step it is vertical.
        const int from = r.get(point_x, i - 1) + half, to = r.get(point_x, i) - half;
        gr::line(from, r.get(lcl_y, i - 1), to, r.get(lcl_y, i));
        gr::line(from, r.get(ucl_y, i - 1), to, r.get(ucl_y, i));
    }
}

// All levels get a tick across the axis, but only the two control limits are also drawn over the
// full width.
void straight_limits(const control_panel& c) {
    using namespace pn_record;
    const ChartRecord& r = c.r;
    gr::setcolor(gr::RED);
    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    // A level at -1 lies below zero and has no place on the chart: it is not drawn.
    for (const i16_field& level : {lower_1s_y, upper_1s_y, lwl_y, uwl_y, lcl_y, ucl_y})
        if (const int y = r.get(level); y != -1) gr::line(c.x0 - c.radius, y, c.x0 + c.radius, y);
    gr::setlinestyle(gr::DOTTED_LINE, 0x80, 1);
    for (const i16_field& level : {lcl_y, ucl_y})
        if (const int y = r.get(level); y != -1) gr::line(c.x0, y, c.L.area_right, y);
}

namespace {

// The row is found through the panel's field table, so the same code serves both record layouts.
// With a digit 8 pixels wide the text starts 12 pixels left of the axis.
void zero_text(const control_panel& c, int colour) {
    gr::setcolor(colour);
    gr::outtextxy(to_pixel(c.x0 - 1.5 * gr::textwidth("0")), c.r.get(c.f.zero_y), "0");
}

}  // namespace

// Sample 0 is the right place for these labels because the set-up computed their values from the
// first sample's sigma.
void stepped_limit_labels(const control_panel& c, int zero_colour) {
    using namespace p_record;
    gr::setcolor(gr::MAGENTA);
    gr::outtextxy(c.L.area_left, c.r.get(ucl_y, 0), c.r.get(ucl_label));
    gr::outtextxy(c.L.area_left, c.r.get(lcl_y, 0), c.r.get(lcl_label));
    zero_text(c, zero_colour);
}

void straight_limit_labels(const control_panel& c) {
    using namespace pn_record;
    gr::setcolor(gr::MAGENTA);
    gr::outtextxy(c.L.area_left, c.r.get(ucl_y), c.r.get(ucl_label));
    // A lower limit without a place on the chart loses its label too, although the record still
    // holds the text with the negative value.
    if (const int y = c.r.get(lcl_y); y != -1) gr::outtextxy(c.L.area_left, y, c.r.get(lcl_label));
    zero_text(c, gr::WHITE);
}

void zero_line(const control_panel& c) {
    const int y = c.r.get(c.f.zero_y);
    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    gr::setcolor(gr::WHITE);
    gr::line(c.x0, y, c.L.area_right, y);
}

// Steps that are not assigned here keep the defaults of control_display_steps.
constexpr control_display_steps straight_steps() {
    control_display_steps s;
    s.viewport = whole_page_viewport;
    s.message = message_under_title;
    s.under_axis = zero_line;
    s.axis = axis_below_title;
    s.limits = straight_limits;
    s.limit_labels = straight_limit_labels;
    return s;
}
// Compile-time initialisation means that static objects in other source files can use these steps
// whatever the order in which they are initialised.
constinit const control_display_steps straight_limit_steps = straight_steps();

}  // namespace control
