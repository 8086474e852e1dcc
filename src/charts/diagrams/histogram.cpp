/*
 * Sorts the single values of a raw data file into equal-width classes and draws them as a
 * histogram, a frequency polygon or an ogive. The set-up reads the values, lets classify count
 * them, turns the counts into pixel positions and leaves the results in one chart record. The
 * three displays go through show, which takes counts, labels and positions from that record rather
 * than from the raw data. A change to what a field holds must therefore be made in the set-up and
 * in show together. The table entries at the end share the data check, the set-up and the record
 * check, and differ in name and display.
 */
#include "charts/diagrams/histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "charts/chart_file.h"
#include "charts/chart_skeleton.h"
#include "charts/control_chart.h"
#include "charts/diagrams/category_data.h"
#include "charts/diagrams/diagram_drawing.h"
#include "charts/raw_data.h"
#include "platform/graphics.h"

namespace gr = platform;
using namespace diagrams;
using namespace diagrams::histogram;

namespace {

// Both store_layout in the set-up and load_layout in show use this table, so they agree on where
// the page layout lies. The entries are matched by position, so their order matters.
const layout_fields layout{max_x,     max_y,      area_top,     area_bottom,
                           area_left, area_right, title_bottom, title_size};

// The 22 labels lie end to end in one text field, 40 bytes apart: label 3 starts at 256 + 3 x 40 =
// 376. With i at most 21 the last label ends at 1136, the end of the field.
text_field label_at(int i) {
    return text_field{boundary_label.name, static_cast<std::uint16_t>(boundary_label.offset + i * label_width),
                      label_width};
}

}  // namespace

namespace diagrams::histogram {

// Integer division makes the steps: 50 values give 6 classes, 75 give 8 and 89 give 9. At 200
// values n / 20 starts at 10, so the number never drops as n grows. The cap takes hold from 440
// values on and keeps k within the class arrays.
int classes_for(int n) {
    if (n < 50) return 5;
    if (n < 90) return 6 + (n - 50) / 10;
    if (n < 200) return 10;
    return std::min(n / 20, most_classes);
}

std::string boundary_text(float value, int d) {
    std::string s = format_number("%%%d.%df", d, value);
    // A text of exactly 40 characters is already too long, since one byte of the field is left for
    // the end of the string. A large negative float with 39 digits and its sign gets there even
    // without decimals.
    if (s.size() >= label_width) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(value));
        s = buf;
    }
    return s;
}

// Needs at least one value: values[0] starts the search for the extremes and n divides the counts.
classes classify(const float* values, int n) {
    classes c;
    c.k = classes_for(n);
    c.smallest = c.largest = values[0];
    for (int i = 1; i < n; ++i) {
        c.smallest = std::min(c.smallest, values[i]);
        c.largest = std::max(c.largest, values[i]);
    }
    c.range = c.largest - c.smallest;
    c.width = c.range / static_cast<float>(c.k);
    c.decimals = decade_shift(c.width);
    for (int i = 0; i < n; ++i) {
        // Climbs to the first class whose upper boundary reaches the value. With smallest 0 and
        // width 2, the value 4 fails at 2, passes at 4 and lands in class 1. The search stops at
        // class k - 1 without testing its boundary, so a largest value that rounding puts just
        // above it is still counted. When all values are equal the width is 0 and they all go into
        // class 0.
        int j = 0;
        while (j <= c.k - 2 && !(c.smallest + c.width * static_cast<float>(j + 1) >= values[i])) ++j;
        ++c.count[j];
    }
    float running = 0.0f;
    for (int j = 0; j < c.k; ++j) {
        c.relative[j] = static_cast<float>(c.count[j]) / static_cast<float>(n);
        running += c.relative[j];
        c.cumulative[j] = running;
    }
    // Each boundary is computed afresh from the smallest value instead of by adding widths, so
    // rounding errors do not pile up along the axis. The loop includes k, as k classes have k + 1
    // boundaries.
    for (int i = 0; i <= c.k; ++i) c.label[i] = boundary_text(c.smallest + c.width * static_cast<float>(i), c.decimals);
    return c;
}

}  // namespace diagrams::histogram

int histogram_value_count(RawDataReader& in) {
    if (!numbers_follow_header(in)) return 0;
    // Counting with a limit of one more than is accepted lets a file with too many values be told
    // from one with exactly 499.
    const int count = count_measurements(in, max_values + 1);
    if (count < 2 || count > max_values) return 0;
    // The classes need a range a real can hold.
    numbers_follow_header(in);
    // The values are read a second time for their extremes, which is why the reader was taken back
    // to the first number after the count. Finite values can still fail here: -3e38 and 3e38 lie
    // further apart than a float can express, so their difference is infinite.
    std::string token;
    float lo = 0.0f, hi = 0.0f;
    for (int i = 0; i < count && in.read_token(token); ++i) {
        const float v = token_value(token);
        lo = i == 0 ? v : std::min(lo, v);
        hi = i == 0 ? v : std::max(hi, v);
    }
    return std::isfinite(hi - lo) ? count : 0;
}

int check_histogram_data(RawDataReader& in) { return histogram_value_count(in) > 0 ? 1 : 0; }

// Nothing may touch the record before begin has returned 0. Later failures leave through
// setup.fail and success through setup.finish.
std::int16_t setupch_HISTOGRAM(const char* raw_data_file, const char* chart_file, int print_driver) {
    diagram_setup setup("setupch_HISTOGRAM", record_bytes);
    if (const std::int16_t e = setup.begin(raw_data_file, chart_file, print_driver); e != 0) return e;
    ChartRecord& r = setup.record();
    r.set(histogram_name, "HISTOGRAM");
    r.set(ogive_name, "CDF or OGIVE");
    r.set(polygon_name, "FREQ POLYGON");
    r.set(key_prompt, "Press Any Key");
    r.set(cumulative_caption, "Cumulative Distribution");
    const page_layout L = setup.lay_out("Creating HISTOGRAM/POLYGON/CDF ...");
    const raw_data_header& h = setup.header();
    r.set(title, h.title);
    r.set(subtitle, h.subtitle);
    // The names cross over here: the header's vertical label goes into the horizontal field and
    // the other way round.
    r.set(horizontal_label, h.vertical_label);  // line 3, under the classes
    r.set(vertical_label, h.horizontal_label);  // line 4, beside the frequency axis

    // One place more than is accepted, so the loop below can take in a 500th value and n then
    // shows that the file is too long.
    std::array<float, max_values + 1> values{};
    std::string token;
    int n = 0;
    while (n <= max_values && setup.raw().read_token(token)) values[n++] = token_value(token);
    // The check keeps these bounds; a file changed since is not charted.
    bool usable = n >= 2 && n <= max_values;
    // Each value is tested by itself, because a NaN after the first value slips through the
    // comparisons of std::min and std::max and would leave the range looking normal.
    for (int i = 0; usable && i < n; ++i) usable = std::isfinite(values[i]);
    if (!usable) return setup.fail(chart_data_unusable);
    r.set(value_count, n);
    char total[64];
    std::snprintf(total, sizeof total, "(Total of %d Data Points)", n);
    r.set(total_text, total);
    store_layout(r, layout, L);
    int top = L.area_top + title_room(h.title, h.subtitle, L.title_size, 1.5);

    // From here on n is at least 2, so some class holds a value and most is at least 1, which the
    // division for the bar heights relies on.
    const classes c = classify(values.data(), n);
    if (!std::isfinite(c.range)) return setup.fail(chart_data_unusable);
    const int k = c.k;
    int most = 0;
    std::size_t longest = 0;
    for (int j = 0; j < k; ++j) most = std::max(most, c.count[j]);
    for (int i = 0; i <= k; ++i) longest = std::max(longest, c.label[i].size());
    r.set(class_count, k);
    r.set(smallest_value, c.smallest);
    r.set(largest_value, c.largest);
    r.set(value_range, c.range);
    r.set(class_width, c.width);
    r.set(label_decimals, c.decimals);
    r.set(largest_count, most);
    r.set(longest_label, static_cast<int>(longest));
    for (int j = 0; j < k; ++j) {
        r.set(frequency, j, static_cast<std::int16_t>(c.count[j]));
        r.set(relative_frequency, j, c.relative[j]);
        r.set(cumulative_frequency, j, c.cumulative[j]);
    }
    for (int i = 0; i <= k; ++i) r.set(label_at(i), c.label[i]);

    text_style();
    const std::string most_text = std::to_string(most);
    // The boundary labels stand upright under the axis, so the width of the longest one, measured
    // in X's, is the height they need. Three text heights more leave room for the horizontal
    // label.
    const int base = L.area_bottom - gr::textwidth(std::string(longest, 'X')) - 3 * gr::textheight("X") - 5;
    const int x0 = L.area_left + gr::textwidth(most_text + " ") + 5;
    const int right = L.area_right - gr::textwidth(" 100%") - 5;
    // Dividing by k + 2 leaves one bar width free at either end. With 700 pixels and 5 classes a
    // bar is 100 wide and the bars run from 100 to 600 after the axis.
    const int width = (right - x0) / (k + 2);
    // Lowers the plot so that the count over the tallest bar still fits below the titles when it
    // has to stand upright.
    top += to_pixel(1.5 * gr::textwidth(most_text));
    const int height = base - top;
    r.set(base_y, base);
    r.set(x_origin, x0);
    r.set(right_end, right);
    r.set(axis_length, right - x0);
    r.set(bar_width, width);
    r.set(plot_top, top);
    r.set(plot_height, height);
    r.set(percent_height, height);
    for (int j = 0; j < k; ++j) {
        // The fullest class takes the whole plot height: with height 300 and most 10, a count of 4
        // gives 120 pixels. The ogive points below use the same height for 100 percent, so the two
        // scales differ.
        const int bh = to_pixel(static_cast<double>(height) * c.count[j] / most);
        const int left = x0 + width * (j + 1);
        r.set(bar_height, j, static_cast<std::int16_t>(bh));
        r.set(bar_left, j, static_cast<std::int16_t>(left));
        r.set(bar_right, j, static_cast<std::int16_t>(left + width));
        r.set(bar_bottom, j, static_cast<std::int16_t>(base));
        r.set(bar_top, j, static_cast<std::int16_t>(base - bh));
        r.set(ogive_x, j, static_cast<std::int16_t>(left + width));
        r.set(ogive_y, j, static_cast<std::int16_t>(base - to_pixel(static_cast<float>(height) * c.cumulative[j])));
    }
    // The extra entry closes the last class and gives show a position for the label of the largest
    // value.
    r.set(bar_left, k, r.get(bar_right, k - 1));
    r.set(bar_depth, 0);
    r.set(bar_top_flag, 0);
    return setup.finish();
}

namespace {

enum class drawing { histogram, polygon, ogive };

// Each class's count above its bar: upright when wider than 0.8 bar widths.
void draw_counts(const ChartRecord& r, int k, const i16_field& tops, const int* top_override) {
    // Takes the tops from the record unless top_override supplies others, as the ogive does with
    // its own bar scale. Text is measured while the style is horizontal, so the style must be set
    // back after an upright count. With bars 20 wide the limit is 16 pixels: a count 24 wide
    // stands upright, starting 26 pixels above the top.
    const int width = r.get(bar_width);
    gr::setcolor(gr::RED);
    for (int j = 0; j < k; ++j) {
        const std::string text = std::to_string(r.get(frequency, j));
        const int centre = (r.get(bar_left, j) + r.get(bar_right, j)) / 2;
        const int top = top_override ? top_override[j] : r.get(tops, j);
        const int w = gr::textwidth(text), h = gr::textheight(text);
        if (w > 0.8 * width) {
            text_style(true);
            gr::outtextxy(centre + h / 2, top - w - 2, text);
            text_style();
        } else {
            gr::outtextxy(centre - w / 2, top - h - 2, text);
        }
    }
}

std::int16_t show(drawing kind, const char* type, const char* operation, const char* chart_file, int print_driver) {
    std::unique_ptr<ChartRecord> rec;
    if (const std::int16_t e = open_chart_display(type, operation, chart_file, print_driver, rec)) return e;
    const ChartRecord& r = *rec;
    const page_layout L = load_layout(r, layout);
    const int k = r.get(class_count), n = r.get(value_count);
    const int base = r.get(base_y), x0 = r.get(x_origin), right = r.get(right_end);
    const int top = r.get(plot_top), height = r.get(plot_height), width = r.get(bar_width);
    const int most = r.get(largest_count);
    const int axis = grey_or_white(print_driver);
    const int highlight = screen_or_white(gr::YELLOW, print_driver);
    const int radius = (L.area_right - L.area_left) / 200;
    const std::string name = r.get(kind == drawing::histogram ? histogram_name
                                   : kind == drawing::polygon ? polygon_name
                                                              : ogive_name);
    draw_titles(L, r.get(title), r.get(subtitle), name, r.get(diagram_head::raw_data_file));
    const int hx = gr::textheight("X");
    const std::string most_text = std::to_string(most) + " ";

    if (kind != drawing::ogive) {
        gr::setcolor(gr::WHITE);
        gr::outtextxy(L.area_left, top - hx / 2, most_text);
    }
    if (kind == drawing::histogram) draw_counts(r, k, bar_top, nullptr);
    draw_corner_prompt(print_driver, r.get(key_prompt), L);

    // The labels of the axes and the class boundaries.
    const std::string hlabel = r.get(horizontal_label), vlabel = r.get(vertical_label);
    gr::setcolor(axis);
    gr::outtextxy((x0 + right - gr::textwidth(hlabel)) / 2, L.area_bottom - gr::textheight(hlabel) - 1, hlabel);
    text_style(true);
    gr::setcolor(gr::CYAN);
    for (int i = 0; i <= k; ++i) gr::outtextxy(r.get(bar_left, i) + hx / 2, base + 3, r.get(label_at(i)));
    gr::setcolor(gr::RED);
    gr::outtextxy(x0 - 6, base - height / 2 - gr::textwidth(vlabel) / 2, vlabel);
    text_style();

    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    if (kind == drawing::ogive) {
        char text[32];
        gr::setcolor(gr::WHITE);
        for (int i = 0; i <= 10; ++i) {
            std::snprintf(text, sizeof text, " %3d%%", 10 * i);
            const int y = base - height * i / 10;
            gr::outtextxy(right + 3, y - hx / 2, text);
            gr::line(right - 3, y, right + 3, y);
        }
        // On the percentage scale the fullest class reaches most / n of the height: 10 of 40
        // values at height 300 put the tick 75 pixels above the base. The product comes first
        // because most / n alone would be cut to 0 in integers.
        const int most_y = base - most * height / n;
        gr::outtextxy(L.area_left, most_y - hx / 2, most_text);
        gr::line(x0 - 3, most_y, x0 + 3, most_y);
        std::array<int, most_classes> tops{};
        // The stored bar tops are scaled to the fullest class, so the ogive works out its own from
        // the relative frequencies to match the percentage axis.
        for (int j = 0; j < k; ++j) tops[j] = base - to_pixel(static_cast<float>(height) * r.get(relative_frequency, j));
        draw_counts(r, k, bar_top, tops.data());
        text_style(true);
        gr::setcolor(highlight);
        gr::outtextxy(right - width / 2, r.get(ogive_y, k - 1) + 4, r.get(cumulative_caption));
        text_style();
        gr::setcolor(axis);
        const int axis_top = to_pixel(top - 0.1 * (top - L.area_top));
        gr::line(x0, base, right, base);
        gr::line(x0, base, x0, axis_top);
        gr::line(right, base, right, axis_top);
        for (int j = 0; j < k; ++j) {
            set_bar_fill(j, print_driver);
            gr::bar3d(r.get(bar_left, j), tops[j], r.get(bar_right, j), base, 0, 0);
        }
        // The points and the curve come after the filled bars, which would otherwise cover them.
        gr::setcolor(highlight);
        for (int j = 0; j < k; ++j) gr::circle(r.get(ogive_x, j), r.get(ogive_y, j), radius + 1);
        gr::setlinestyle(gr::DOTTED_LINE, 0x80, 1);
        gr::setcolor(gr::WHITE);
        // The curve starts at the foot of the first bar, where nothing has accumulated yet, and
        // reaches each class's total at its right edge.
        int x = r.get(bar_left, 0), y = base;
        for (int j = 0; j < k; ++j) {
            gr::line(x, y, r.get(ogive_x, j), r.get(ogive_y, j));
            x = r.get(ogive_x, j);
            y = r.get(ogive_y, j);
        }
    } else {
        gr::setcolor(axis);
        gr::line(x0, base, right, base);
        draw_value_axis(x0, top - 30, base, top);
    }
    if (kind == drawing::histogram) {
        gr::setcolor(axis);
        for (int j = 0; j < k; ++j) {
            set_bar_fill(j, print_driver);
            gr::bar3d(r.get(bar_left, j), r.get(bar_top, j), r.get(bar_right, j), r.get(bar_bottom, j),
                      r.get(bar_depth), r.get(bar_top_flag));
        }
    }
    if (kind == drawing::polygon) {
        auto mid_x = [&](int j) { return (r.get(bar_left, j) + r.get(bar_right, j)) / 2; };
        gr::setcolor(highlight);
        for (int j = 0; j < k; ++j) gr::circle(mid_x(j), r.get(bar_top, j), radius + 1);
        gr::setcolor(gr::WHITE);
        for (int j = 0; j + 1 < k; ++j) gr::line(mid_x(j), r.get(bar_top, j), mid_x(j + 1), r.get(bar_top, j + 1));
        gr::setlinestyle(gr::DASHED_LINE, 0x80, 1);
        gr::setcolor(axis);
        for (int j = 0; j < k; ++j) gr::line(mid_x(j), r.get(bar_top, j), mid_x(j), base);
        gr::setcolor(gr::RED);
        for (int j = 0; j < k; ++j) {
            const std::string text = std::to_string(r.get(frequency, j));
            const int y = r.get(bar_top, j);
            // A count goes above its point when the line rises to it and below when it falls or
            // stays level, which keeps it off the line arriving from the left. Counts 3, 7, 5 are
            // written above, above and below.
            const bool above = j == 0 || r.get(frequency, j) > r.get(frequency, j - 1);
            gr::outtextxy(mid_x(j) - gr::textwidth(text) / 2, above ? y - hx - 5 : y + hx + 5, text);
        }
    }
    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    // r refers to the record, so nothing may read it after this. The name is still usable because
    // it was copied into its own string.
    rec.reset();
    return static_cast<std::int16_t>(end_chart_display(name, print_driver));
}

}  // namespace

std::int16_t showcht_HISTOGRAM(const char* chart_file, int print_driver) {
    return show(drawing::histogram, "HISTOGRAM", "showcht_HISTOGRAM", chart_file, print_driver);
}

std::int16_t showcht_POLYGON(const char* chart_file, int print_driver) {
    return show(drawing::polygon, "POLYGON", "showcht_POLYGON", chart_file, print_driver);
}

std::int16_t showcht_CDF(const char* chart_file, int print_driver) {
    return show(drawing::ogive, "CDF", "showcht_CDF", chart_file, print_driver);
}

bool histogram_record_ok(const ChartRecord& r) {
    const int k = r.get(class_count), n = r.get(value_count);
    // k is checked before the loop because it indexes arrays of 21 entries.
    if (k < 5 || k > most_classes || n < 2 || n > max_values) return false;
    int sum = 0;
    for (int j = 0; j < k; ++j) {
        const int c = r.get(frequency, j);
        if (c < 0 || c > n) return false;
        sum += c;
    }
    // The classes must account for the n values exactly: counts 3, 7, 5, 0, 0 pass only with n =
    // 15.
    return sum == n && r.get(largest_count) >= 1;
}

namespace {
// The boundary labels carry their own decimals: the record's count of them is not checked.
constexpr chart_type_entry entry(const char* name, diagram_display_fn show) {
    // The polygon and ogive entries also carry histogram_name and "HISTOGRAM", which fits because
    // the shared set-up writes that text whichever type was asked for.
    return {name,    chart_kind::diagram, record_bytes, check_histogram_data, setupch_HISTOGRAM, nullptr, show,
            histogram_record_ok, {title_size, std::nullopt, histogram_name, "HISTOGRAM"}, {}};
}
}  // namespace

// constinit makes the build fail if an entry cannot be initialised at compile time, so start-up
// code in other source files finds it filled in.
constinit const chart_type_entry diagrams::histogram::chart_type = entry("HISTOGRAM", showcht_HISTOGRAM);
constinit const chart_type_entry diagrams::histogram::polygon_type = entry("POLYGON", showcht_POLYGON);
constinit const chart_type_entry diagrams::histogram::ogive_type = entry("CDF", showcht_CDF);
