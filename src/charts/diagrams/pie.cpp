/*
 * Turns a file of named categories into a stored pie chart, then draws the chart from that record.
 * Setup sorts the categories, turns their cumulative shares into whole-degree angles and measures
 * the names and the total to fit the disc between them. The display reads those results back and
 * takes the label positions from arcs it draws on the way. What passes between the two is the
 * chart record, so a field the display reads has to be set during setup, and pie_record_ok tests
 * the values that drawing relies on.
 */
#include "charts/diagrams/pie.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "charts/chart_file.h"
#include "charts/chart_skeleton.h"
#include "charts/diagrams/diagram_drawing.h"
#include "charts/raw_data.h"
#include "platform/graphics.h"

namespace gr = platform;
using namespace diagrams;
using namespace diagrams::pie;

namespace {

const layout_fields layout{max_x,     max_y,      area_top,     area_bottom,
                           area_left, area_right, title_bottom, title_size};

// The smallest radius the pie keeps when the names beside it leave no room: the names then
// run off the page, but a slice still shows.
constexpr int least_radius = 5;

// The total as the hub shows it; a total too long for its field is written with six
// significant digits and an exponent instead of being cut.
std::string total_text(float total, int d) {
    // The text has to be shorter than the field's 21 characters. A total of 1e20 needs 21 digits
    // even without decimals, so it becomes "1e+20".
    std::string s = format_number("%%%d.%df", d, total);
    if (s.size() >= total_label.count) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(total));
        s = buf;
    }
    return s;
}

}  // namespace

namespace diagrams::pie {

// Angles come from the cumulative share and not from adding up rounded slices, so truncation
// errors don't pile up and a cumulative share of 1 ends at 360. With previous_end 180 and a
// cumulative share of 0.75 the slice runs from 180 to 270 with its middle at 225.
slice_angles slice_of(int previous_end, float cumulative_share) {
    slice_angles a;
    a.start = previous_end;
    a.end = to_pixel(360.0f * cumulative_share);
    a.mid = (a.start + a.end) / 2;
    return a;
}

// Each share is rounded by itself, so the percentages need not add up to 100: three equal thirds
// show 33% each, 99% together.
int shown_percent(float share) { return to_pixel(100.0f * share + 0.5f); }

}  // namespace diagrams::pie

int check_pie_data(RawDataReader& in) { return check_category_data(in); }

// Computes the whole chart and stores it in the record. A nonzero code from begin_category_setup
// ends the work at once, before anything is stored here.
std::int16_t setupch_PIE(const char* raw_data_file, const char* chart_file, int print_driver) {
    diagram_setup setup("setupch_PIE", record_bytes);
    page_layout L;
    category_data c;
    if (const std::int16_t e = begin_category_setup(setup, raw_data_file, chart_file, print_driver,
                                                    "Creating PIE Chart ...", L, c))
        return e;
    ChartRecord& r = setup.record();
    const raw_data_header& h = setup.header();

    r.set(chart_name, "PIE CHART");
    r.set(key_prompt, "Press Any Key");
    r.set(title, h.title);
    r.set(subtitle, h.subtitle);
    r.set(third_line, h.vertical_label);  // line 3, upright at the left edge
    // The shortened text is both stored and measured for the hub radius, so the hub fits the words
    // that are drawn.
    const std::string hub_text = h.horizontal_label.substr(0, hub_text_chars);
    r.set(fourth_line, hub_text);
    store_layout(r, layout, L);
    // Set before any text is measured; the display chooses the same style again before drawing the
    // names and the hub text.
    text_style();

    const category_summary s = summarise(c);
    // Sorting has to come before storing: the loop below reads cumulative shares back from the
    // record and pairs them by index with c.name.
    sort_largest_first(c);
    store_categories(r, categories, c, s);
    r.set(max_value, s.max_value);
    r.set(max_name_length, s.max_name_length);

    const int k = c.count;
    int previous = 0, left_names = 0, right_names = 0;
    for (int i = 0; i < k; ++i) {
        const slice_angles a = slice_of(previous, r.get(cumulative_share, i));
        // The next slice starts exactly where this one ended, which leaves no gap between them.
        previous = a.end;
        r.set(start_angle, i, static_cast<std::int16_t>(a.start));
        r.set(end_angle, i, static_cast<std::int16_t>(a.end));
        r.set(mid_angle, i, static_cast<std::int16_t>(a.mid));
        // Names of slices pointing left are drawn left of the pie, the others right of it.
        int& side = a.mid >= 91 && a.mid <= 269 ? left_names : right_names;
        // Only the widest name on each side matters, because the names on one side share a column.
        side = std::max(side, gr::textwidth(c.name[i]));
    }

    const int W = L.area_right - L.area_left;
    // A tall area limits the pie by its width, any other by the height left under the titles.
    int radius = L.area_bottom - L.area_top > W ? to_pixel(0.4 * W) : to_pixel(0.4 * (L.area_bottom - L.title_bottom));
    if (W < 0.1 * W + left_names + right_names + 2 * radius)
        radius = to_pixel((W - right_names - left_names - 0.1 * W) / 2.0);
    // Applied after the fit to the names, whose result can be zero or negative when the names are
    // wide.
    radius = std::max(radius, least_radius);
    // Half the width left over, given to each side. With W 600, names 80 and 100 wide and a first
    // radius of 250, the fit gives a radius of (600 - 180 - 60) / 2 = 180 and nothing is left; the
    // centre then lies 30 + 80 + 180 = 290 from the left edge, and the names reach exactly to both
    // edges.
    const double free_half = (W - 0.1 * W - 2 * radius - left_names - right_names) / 2.0;
    r.set(pie_radius, radius);
    r.set(centre_x, to_pixel(0.05 * W + L.area_left + free_half + left_names + radius));
    r.set(centre_y, (L.title_bottom + L.area_bottom) / 2 + radius / 8);

    const std::string total = total_text(s.total, c.label_decimals);
    r.set(total_label, total);
    // A little over half the wider text, so the hub's diameter is 1.1 times that width: 100 pixels
    // of text give a radius of 55.
    r.set(hub_radius, to_pixel(0.55 * std::max(gr::textwidth(total), gr::textwidth(hub_text))));
    return setup.finish();
}

// Draws in layers: rim, slices with their labels, then the hub over the slices' points. Later
// layers cover earlier ones, so the order matters.
std::int16_t showcht_PIE(const char* chart_file, int print_driver) {
    std::unique_ptr<ChartRecord> rec;
    if (const std::int16_t e = open_chart_display("PIE", "showcht_PIE", chart_file, print_driver, rec)) return e;
    const ChartRecord& r = *rec;
    const page_layout L = load_layout(r, layout);
    const int k = r.get(category_count);
    const int W = L.area_right - L.area_left, R = r.get(pie_radius);
    const int cx = r.get(centre_x), cy = r.get(centre_y);
    const int grey = grey_or_white(print_driver);
    const bool solid = solid_fills(print_driver);
    const std::string name = r.get(chart_name);
    draw_centred_titles(L, r.get(title), r.get(subtitle), name, r.get(diagram_head::raw_data_file), L.area_left,
                        L.area_right, 3);

    const std::string third = r.get(third_line);
    // The text is turned upright here, so its width is its extent down the page and is what
    // centres it vertically. The plain style has to be set again before the prompt is measured.
    text_style(true);
    gr::setcolor(gr::MAGENTA);
    gr::outtextxy(L.area_left + gr::textheight(third) + 3, (L.area_top + L.area_bottom - gr::textwidth(third)) / 2,
                  third);
    text_style();
    const std::string prompt = r.get(key_prompt);
    const int pw = gr::textwidth(prompt), ph = gr::textheight(prompt);
    draw_prompt_box(print_driver, prompt, L.area_left + 5, L.area_bottom - ph - 5, L.area_left,
                    L.area_bottom - ph - 10, L.area_left + pw + 10, L.area_bottom);

    // The pie's rim: the circle, and a disc a little lower showing below it.
    auto disc_fill = [&] {
        if (solid)
            gr::setfillstyle(gr::SOLID_FILL, gr::LIGHTGRAY);
        else
            gr::setfillstyle(gr::EMPTY_FILL, gr::BLACK);
    };
    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    gr::setcolor(grey);
    disc_fill();
    gr::circle(cx, cy, R);
    gr::fillellipse(cx, to_pixel(cy + 0.05 * R), R, R);

    const int leader = screen_or_white(gr::CYAN, print_driver);
    for (int i = 0; i < k; ++i) {
        char percent[16];
        std::snprintf(percent, sizeof percent, "%d%%", shown_percent(r.get(category_share, i)));
        const int start = r.get(start_angle, i), end = r.get(end_angle, i), mid = r.get(mid_angle, i);
        // Points on the rim (P), outside it (Q) and inside it (S) at the slice's middle, taken
        // from arcs drawn in black.
        gr::ArcCoordsType P, Q, S;
        // getarccoords reports the latest arc, so each arc needs its own call straight after it.
        // Every arc ends at mid, which makes its end point the slice's middle at that radius.
        gr::setcolor(gr::BLACK);
        gr::arc(cx, cy, start, mid, R);
        gr::getarccoords(&P);
        gr::arc(cx, cy, start, mid, to_pixel(1.1 * R));
        gr::getarccoords(&Q);
        gr::arc(cx, cy, start, mid, to_pixel(0.9 * R));
        gr::getarccoords(&S);
        gr::setcolor(leader);
        gr::line(P.xend, P.yend, Q.xend, Q.yend);
        // The last slice never takes the first slice's colour beside it.
        const int colour = k % 7 == 1 ? i % 6 + 1 : i % 7 + 1;
        if (solid)
            gr::setfillstyle(gr::SOLID_FILL, colour);
        else
            gr::setfillstyle(gr::EMPTY_FILL, gr::WHITE);
        gr::setcolor(grey);
        // A category of value zero gets no wedge but keeps its leader, name and percentage.
        if (r.get(category_value, i) != 0.0f) gr::pieslice(cx, cy, start, end, R);

        const std::string label = name_of(r, categories, i);
        const int lh = gr::textheight(label);
        const int pcw = gr::textwidth(percent), pch = gr::textheight(percent);
        if (cx < Q.xend) {
            const int x = to_pixel(cx + R + 0.05 * W);
            gr::setcolor(leader);
            gr::line(Q.xend, Q.yend, x, Q.yend);
            gr::setcolor(gr::MAGENTA);
            gr::outtextxy(x, Q.yend - lh / 2, label);
            gr::setcolor(gr::YELLOW);
            // Right of the centre the percentage ends at S, left of it the text begins there;
            // either way it extends from S towards the middle of the pie.
            gr::outtextxy(S.xend - pcw, S.yend - pch / 2, percent);
        } else {
            const int x = to_pixel(cx - R - 0.05 * W);
            gr::setcolor(leader);
            gr::line(Q.xend, Q.yend, x, Q.yend);
            gr::setcolor(gr::MAGENTA);
            gr::outtextxy(to_pixel(cx - R - 0.05 * W - gr::textwidth(label)), Q.yend - lh / 2, label);
            gr::setcolor(gr::YELLOW);
            gr::outtextxy(S.xend, S.yend - pch / 2, percent);
        }
    }

    // The circle again, and the hub with the total and the fourth line.
    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    gr::setcolor(grey);
    disc_fill();
    gr::circle(cx, cy, R);
    const int hub = r.get(hub_radius);
    // Filled last, so it hides the tips of the slices before the two texts are written on it.
    gr::fillellipse(cx, cy, hub, hub);
    gr::setcolor(gr::RED);
    const std::string total = r.get(total_label), fourth = r.get(fourth_line);
    gr::outtextxy(cx - gr::textwidth(total) / 2, cy - gr::textheight(total), total);
    gr::outtextxy(cx - gr::textwidth(fourth) / 2, cy + 5, fourth);
    // Frees the record, so r must not be used from here on; name is a separate string and stays
    // valid.
    rec.reset();
    return static_cast<std::int16_t>(end_chart_display(name, print_driver));
}

// The count is tested first because the loop uses it as the index limit for the angles. Radii of
// zero pass, negative ones don't.
bool pie_record_ok(const ChartRecord& r) {
    const int k = r.get(category_count);
    if (k < 2 || k > most_categories || r.get(pie_radius) < 0 || r.get(hub_radius) < 0) return false;
    for (int i = 0; i < k; ++i)
        for (const i16_field& f : {start_angle, end_angle, mid_angle})
            if (r.get(f, i) < 0 || r.get(f, i) > 360) return false;
    return true;
}

// constinit has the entry initialised at compile time, so code that runs during static
// initialisation can already read it.
constinit const chart_type_entry diagrams::pie::chart_type = {
    "PIE", chart_kind::diagram, record_bytes, check_pie_data, setupch_PIE, nullptr, showcht_PIE,
    pie_record_ok, {title_size, label_decimals, chart_name, "PIE CHART"}, {}};
