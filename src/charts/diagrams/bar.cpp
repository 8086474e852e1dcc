/*
 * Sets up and draws a bar chart in two passes joined by the chart record. The set-up turns the raw
 * data into pixel positions, bar heights and texts and stores them; the display reads them back
 * and works out little more than where the texts go. Both depend on the graphics layer's current
 * text style, which the helpers change, so the order of measuring and drawing calls matters. The
 * table entry at the end hands the check, set-up, display and record test to the rest of the
 * program.
 */
#include "charts/diagrams/bar.h"

#include <array>
#include <string>

#include "charts/chart_file.h"
#include "charts/chart_skeleton.h"
#include "charts/diagrams/diagram_drawing.h"
#include "charts/raw_data.h"
#include "platform/graphics.h"

namespace gr = platform;
using namespace diagrams;
using namespace diagrams::bar;

namespace {

const layout_fields layout{max_x,     max_y,      area_top,     area_bottom,
                           area_left, area_right, title_bottom, title_size};
const bar_fields bars{bar_height, bar_left, bar_top, bar_right, bar_bottom};
const bar_text_fields texts{chart_name, key_prompt, title, subtitle, third_line, fourth_line};

}  // namespace

int check_bar_data(RawDataReader& in) { return check_category_data(in); }

std::int16_t setupch_BAR(const char* raw_data_file, const char* chart_file, int print_driver) {
    diagram_setup setup("setupch_BAR", record_bytes);
    page_layout L;
    category_data c;
    if (const std::int16_t e = begin_category_setup(setup, raw_data_file, chart_file, print_driver,
                                                    "Creating BAR Graph ...", L, c))
        return e;
    ChartRecord& r = setup.record();
    const raw_data_header& h = setup.header();

    store_bar_texts(r, texts, "BAR CHART", h);
    store_layout(r, layout, L);
    int top = L.area_top + title_room(h.title, h.subtitle, L.title_size, 1.5);

    const category_summary s = summarise(c);
    store_categories(r, categories, c, s);
    r.set(max_value, s.max_value);
    r.set(max_name_length, s.max_name_length);

    const int k = c.count;
    text_style();
    // The names stand upright below the base line, so the longest one, measured as that many X,
    // takes up height here. One more text height is kept for the third line at the bottom of the
    // area.
    const int base = L.area_bottom - gr::textwidth(std::string(static_cast<std::size_t>(s.max_name_length), 'X')) -
                     gr::textheight("X") - 15;
    // Room for an upright value label above the tallest bar.
    const int w = gr::textwidth(format_number("%%%d.%df ", c.label_decimals, s.max_value));
    top += w;
    // The largest value is written again to the left of the axis, so its width w also sets this
    // margin.
    const int left_axis = L.area_left + w + 5;
    // The margins on both sides are equal.
    const int right_axis = L.area_right - (left_axis - L.area_left);
    const int width = bar_width_for(right_axis - left_axis, k);
    const int full = base - top;
    r.set(base_y, base);
    r.set(left_axis_x, left_axis);
    r.set(right_axis_x, right_axis);
    r.set(axis_width, right_axis - left_axis);
    r.set(bar_width, width);
    r.set(plot_top, top);
    r.set(full_height, full);
    std::array<int, max_categories> heights{};
    // The division needs max_value above 0, which begin_category_setup ensures by refusing values
    // that are all 0. With full 200 and a largest value of 40, a value of 10 becomes 50 pixels.
    for (int i = 0; i < k; ++i) heights[i] = to_pixel(static_cast<float>(full) * c.value[i] / s.max_value);
    store_bars(r, bars, k, heights.data(), left_axis, width, base);
    r.set(bar_top_flag, 1);
    // draw_bar_label lifts its text by the same quarter of the width to clear the bar's slanted
    // top, so the two must change together.
    r.set(bar_depth, width / 4);
    return setup.finish();
}

std::int16_t showcht_BAR(const char* chart_file, int print_driver) {
    std::unique_ptr<ChartRecord> rec;
    if (const std::int16_t e = open_chart_display("BAR", "showcht_BAR", chart_file, print_driver, rec)) return e;
    const ChartRecord& r = *rec;
    const page_layout L = load_layout(r, layout);
    const int k = r.get(category_count), d = r.get(label_decimals);
    const int lx = r.get(left_axis_x), rx = r.get(right_axis_x), base = r.get(base_y);
    const int full = r.get(full_height), width = r.get(bar_width);
    const int grey = grey_or_white(print_driver);
    // Held as a string of its own because it is still needed after the record is released at the
    // end.
    const std::string name = r.get(chart_name);
    draw_centred_titles(L, r.get(title), r.get(subtitle), name, r.get(diagram_head::raw_data_file), lx, rx, 0);
    // Measured in the horizontal text font that draw_centred_titles leaves set.
    const int hx = gr::textheight("X");

    gr::setcolor(grey);
    // Raising the text by half its height centres it on the axis tick at base - full.
    gr::outtextxy(L.area_left, base - full - hx / 2, format_number("%%%d.%df ", d, r.get(max_value)));
    gr::setcolor(gr::RED);
    for (int i = 0; i < k; ++i)
        draw_bar_label(format_number("%%%d.%df ", d, r.get(category_value, i)), r.get(bar_left, i),
                       r.get(bar_right, i), r.get(bar_top, i), width);

    draw_corner_prompt(print_driver, r.get(key_prompt), L);
    const std::string third = r.get(third_line);
    gr::setcolor(grey);
    gr::outtextxy((rx + lx - gr::textwidth(third)) / 2, L.area_bottom - gr::textheight(third) - 1, third);

    text_style(true);
    gr::setcolor(gr::MAGENTA);
    for (int i = 0; i < k; ++i)
        gr::outtextxy((r.get(bar_left, i) + r.get(bar_right, i) + hx) / 2, base + 3, name_of(r, categories, i));
    const std::string fourth = r.get(fourth_line);
    gr::setcolor(gr::RED);
    // Upright text runs along the axis, so its width is halved vertically to centre it on the full
    // height.
    gr::outtextxy(lx - 6, base - full / 2 - gr::textwidth(fourth) / 2, fourth);
    text_style();

    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    gr::setcolor(grey);
    gr::line(lx, base, rx, base);
    draw_value_axis(lx, base - full - 20, base, base - full);
    draw_bars(r, bars, k, r.get(bar_depth), r.get(bar_top_flag), print_driver);
    // r refers to this record, so nothing may be read through it from here on.
    rec.reset();
    return static_cast<std::int16_t>(end_chart_display(name, print_driver));
}

// showcht_BAR loops up to the stored count without testing it; this range keeps its indexes inside
// the 20-entry arrays.
bool bar_record_ok(const ChartRecord& r) {
    const int k = r.get(category_count);
    return k >= 2 && k <= most_categories;
}

constinit const chart_type_entry diagrams::bar::chart_type = {
    "BAR", chart_kind::diagram, record_bytes, check_bar_data, setupch_BAR, nullptr, showcht_BAR,
    bar_record_ok, {title_size, label_decimals, chart_name, "BAR CHART"}, {}};
