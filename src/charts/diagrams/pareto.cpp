/*
 * Draws categories as bars sorted from largest to smallest, with their cumulative percentages as a
 * line above them. The set-up summarises and sorts the categories, stores them, and works out
 * pixel positions from the stored shares. The display reads those positions back from the record
 * and adds scales, labels and the line. Values on the left axis and percentages on the right share
 * one base line and one scale, so a bar's height can also be read as its share of the total.
 */
#include "charts/diagrams/pareto.h"

#include <array>
#include <string>

#include "charts/chart_file.h"
#include "charts/chart_skeleton.h"
#include "charts/diagrams/diagram_drawing.h"
#include "charts/raw_data.h"
#include "platform/graphics.h"

namespace gr = platform;
using namespace diagrams;
using namespace diagrams::pareto;

namespace {

const layout_fields layout{max_x,     max_y,      area_top,     area_bottom,
                           area_left, area_right, title_bottom, title_size};
// These tables tell the shared bar and text helpers where this record keeps its fields. They are
// matched by position, and the set-up and the display use the same bars table.
const bar_fields bars{bar_height, bar_left, bar_top, bar_right, bar_bottom};
const bar_text_fields texts{chart_name, key_prompt, title, subtitle, third_line, fourth_line};

}  // namespace

int check_pareto_data(RawDataReader& in) { return check_category_data(in); }

std::int16_t setupch_PARETO(const char* raw_data_file, const char* chart_file, int print_driver) {
    diagram_setup setup("setupch_PARETO", record_bytes);
    page_layout L;
    category_data c;
    // This call fills L and c, so neither may be used until it has returned 0.
    if (const std::int16_t e = begin_category_setup(setup, raw_data_file, chart_file, print_driver,
                                                    "Creating PARETO Diagram ...", L, c))
        return e;
    ChartRecord& r = setup.record();
    const raw_data_header& h = setup.header();

    r.set(percent_caption, "Cumulative Percentage");
    store_bar_texts(r, texts, "PARETO DIAGRAM", h);
    store_layout(r, layout, L);
    const int top = L.area_top + title_room(h.title, h.subtitle, L.title_size, 1.5);

    const category_summary s = summarise(c);
    // Sorting must come before storing: entry 0 has to be the largest category for the tallest bar
    // below, and the cumulative shares have to build up in the order the bars are drawn.
    sort_largest_first(c);
    store_categories(r, categories, c, s);
    r.set(max_value, s.max_value);
    r.set(max_name_length, s.max_name_length);

    const int k = c.count, d = c.label_decimals;
    text_style();
    // The category names stand upright under the bars, so the longest name's width is the height
    // to reserve, plus one text line for the label at the bottom.
    const int base = L.area_bottom - gr::textwidth(std::string(static_cast<std::size_t>(s.max_name_length), 'X')) -
                     gr::textheight("X") - 5;
    const int left_axis = L.area_left + gr::textwidth(format_number("%%%d.%df ", d, s.max_value)) + 5;
    const int right_axis = L.area_right - gr::textwidth(" 100%") - 5;
    const int width = bar_width_for(right_axis - left_axis, k);
    const int full = base - top;
    // The tallest bar reaches its own share on the percentage scale.
    const int max_bar = to_pixel(static_cast<float>(full) * r.get(category_share, 0));
    r.set(base_y, base);
    r.set(left_axis_x, left_axis);
    r.set(right_axis_x, right_axis);
    r.set(axis_width, right_axis - left_axis);
    r.set(bar_width, width);
    r.set(plot_top, top);
    r.set(full_height, full);
    r.set(max_bar_height, max_bar);
    std::array<int, max_categories> heights{};
    // Heights are relative to the largest value. With max_bar 120, a value of 40 against a maximum
    // of 80 gives 60 pixels, which is 20 percent of a full height of 300.
    for (int i = 0; i < k; ++i) heights[i] = to_pixel(static_cast<float>(max_bar) * c.value[i] / s.max_value);
    store_bars(r, bars, k, heights.data(), left_axis, width, base);
    for (int i = 0; i < k; ++i) {
        r.set(bar_centre_x, i, static_cast<std::int16_t>((r.get(bar_left, i) + r.get(bar_right, i)) / 2));
        // Shares of 0.4, 0.3 and 0.3 accumulate to points 120, 210 and 300 pixels above a base
        // with full height 300.
        r.set(cumulative_y, i, static_cast<std::int16_t>(base - to_pixel(static_cast<float>(full) *
                                                                         r.get(cumulative_share, i))));
    }
    r.set(bar_top_flag, 1);
    r.set(bar_depth, width / 4);
    return setup.finish();
}

std::int16_t showcht_PARETO(const char* chart_file, int print_driver) {
    std::unique_ptr<ChartRecord> rec;
    if (const std::int16_t e = open_chart_display("PARETO", "showcht_PARETO", chart_file, print_driver, rec))
        return e;
    const ChartRecord& r = *rec;
    const page_layout L = load_layout(r, layout);
    const int k = r.get(category_count), d = r.get(label_decimals);
    const int lx = r.get(left_axis_x), rx = r.get(right_axis_x), base = r.get(base_y);
    const int full = r.get(full_height), max_bar = r.get(max_bar_height), width = r.get(bar_width);
    const int grey = grey_or_white(print_driver);
    const std::string name = r.get(chart_name);
    draw_centred_titles(L, r.get(title), r.get(subtitle), name, r.get(diagram_head::raw_data_file), lx, rx, 3);
    const int hx = gr::textheight("X");

    // The percentage scale on the right.
    gr::setcolor(gr::WHITE);
    char text[32];
    // p / 10 divides without remainder as p moves in tens: 30 percent of 300 pixels is 300 x 3 /
    // 10.0 = 90. The tick loop further down uses the same formula, and both must change together
    // to keep numbers and ticks level.
    for (int p = 0; p <= 100; p += 10) {
        std::snprintf(text, sizeof text, " %3d%%", p);
        gr::outtextxy(rx + 3, base - to_pixel(full * (p / 10) / 10.0) - hx / 2, text);
    }
    // The left scale has just this one number, level with the tick that draw_value_axis puts at
    // the top of the tallest bar.
    gr::outtextxy(L.area_left, base - max_bar - hx / 2, format_number("%%%d.%df ", d, r.get(max_value)));
    gr::setcolor(gr::RED);
    for (int i = 0; i < k; ++i)
        draw_bar_label(format_number("%%%d.%df", d, r.get(category_value, i)), r.get(bar_left, i),
                       r.get(bar_right, i), r.get(bar_top, i), width);

    const std::string prompt = r.get(key_prompt);
    const int pw = gr::textwidth(prompt), ph = gr::textheight(prompt);
    draw_prompt_box(print_driver, prompt, L.area_right - pw - 5, L.area_bottom - ph - 5, L.area_right - pw - 10,
                    L.area_bottom - ph - 10, L.area_right, L.area_bottom);
    const std::string third = r.get(third_line);
    gr::setcolor(grey);
    gr::outtextxy((rx + lx - gr::textwidth(third)) / 2, L.area_bottom - gr::textheight(third) - 1, third);

    text_style(true);
    gr::setcolor(gr::MAGENTA);
    // Upright text is as wide as a text line is high, so half of hx is added to the bar's centre
    // to put the name in the middle.
    for (int i = 0; i < k; ++i)
        gr::outtextxy((r.get(bar_left, i) + r.get(bar_right, i) + hx) / 2, base + 3,
                      name_of(r, categories, i));
    const std::string fourth = r.get(fourth_line);
    gr::setcolor(gr::RED);
    gr::outtextxy(lx - 6, base - max_bar / 2 - gr::textwidth(fourth) / 2, fourth);
    gr::setcolor(screen_or_white(gr::YELLOW, print_driver));
    gr::outtextxy(rx - width / 2, r.get(cumulative_y, k - 1) + 4, r.get(percent_caption));
    text_style();

    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    gr::setcolor(grey);
    gr::line(lx, base, rx, base);
    draw_value_axis(lx, base - max_bar - 30, base, base - max_bar);
    gr::line(rx, r.get(plot_top), rx, base);
    for (int p = 0; p <= 100; p += 10) {
        const int y = base - to_pixel(full * (p / 10) / 10.0);
        gr::line(rx - 3, y, rx + 3, y);
    }
    // The bars are filled, so they are drawn before the points and the line that cross them.
    draw_bars(r, bars, k, r.get(bar_depth), r.get(bar_top_flag), print_driver);

    // The cumulative points and the dashed line through them.
    const int radius = (L.area_right - L.area_left) / 200;
    gr::setcolor(screen_or_white(gr::YELLOW, print_driver));
    for (int i = 0; i < k; ++i) gr::circle(r.get(bar_centre_x, i), r.get(cumulative_y, i), radius + 1);
    gr::setlinestyle(gr::DASHED_LINE, 0x80, 1);
    gr::setcolor(gr::WHITE);
    // The line starts at the foot of the left axis, at zero percent, and then runs through the bar
    // centres.
    int x = lx, y = base;
    for (int i = 0; i < k; ++i) {
        gr::line(x, y, r.get(bar_centre_x, i), r.get(cumulative_y, i));
        x = r.get(bar_centre_x, i);
        y = r.get(cumulative_y, i);
    }
    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    // The record ends here and r with it; name is a separate copy for the closing call.
    rec.reset();
    return static_cast<std::int16_t>(end_chart_display(name, print_driver));
}

// The display uses k - 1 as an index for the caption, so a count of 0 would read before the first
// entry. The upper limit keeps k within the category arrays.
bool pareto_record_ok(const ChartRecord& r) {
    const int k = r.get(category_count);
    return k >= 2 && k <= most_categories;
}

// The display builds its number formats from label_decimals, so this entry names that field where
// the histogram entries leave it empty.
constinit const chart_type_entry diagrams::pareto::chart_type = {
    "PARETO", chart_kind::diagram, record_bytes, check_pareto_data, setupch_PARETO, nullptr, showcht_PARETO,
    pareto_record_ok, {title_size, label_decimals, chart_name, "PARETO DIAGRAM"}, {}};
