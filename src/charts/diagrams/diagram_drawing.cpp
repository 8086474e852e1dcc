/*
 * Holds the drawing and layout helpers for diagrams: colours and fills, number formatting, text
 * placement, bar geometry, titles and the key prompt. Geometry is computed and stored during
 * set-up and only read back when the bars are drawn. Text style, colour and line style are shared
 * state of the graphics layer, and text is measured in whichever style is current. Helpers that
 * switch to another text style go back to the horizontal text font before returning, except
 * text_style itself, whose setting stays.
 */
#include "charts/diagrams/diagram_drawing.h"

#include <cstdio>

#include "platform/graphics.h"

namespace gr = platform;

namespace diagrams {

int grey_or_white(int print_driver) { return !printer_colours(print_driver) ? gr::LIGHTGRAY : gr::WHITE; }

int screen_or_white(int screen_colour, int print_driver) {
    return !printer_colours(print_driver) ? screen_colour : gr::WHITE;
}

bool solid_fills(int print_driver) {
    return !printer_colours(print_driver) || chart_printer_type(print_driver) == 8;
}

// Colours cycle through 1 to 7 and patterns through 2 to 11, so a colour and pattern pair repeats
// only after 70 bars, while solid fills repeat after seven. Bar 9 gets colour 3 and pattern 11.
void set_bar_fill(int i, int print_driver) {
    const int colour = i % 7 + 1;
    gr::setfillstyle(solid_fills(print_driver) ? gr::SOLID_FILL : i % 10 + 2, colour);
}

// Formats twice: the pattern first becomes a format, then the value is printed with it. "%%%d.%df
// " with d = 2 gives "%4.2f ", and 3.5 prints as "3.50 ". The pattern must take exactly two ints,
// width before decimals, and leave one conversion for a double.
std::string format_number(const char* pattern, int d, double value) {
    char format[32], buf[512];
    std::snprintf(format, sizeof format, pattern, d + 2, d);
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// Heights depend on the font, so the title font is set before measuring. Two lines of height 20
// with factor 1.5 need 60 pixels.
int title_room(const std::string& title, const std::string& subtitle, int title_size, double factor) {
    gr::settextstyle(current_chart_fonts().title_font, 0, title_size);
    const int room = to_pixel(factor * text_height_or_zero(title) + factor * text_height_or_zero(subtitle));
    text_style();
    return room;
}

void text_style(bool upright) { gr::settextstyle(current_chart_fonts().text_font, upright ? 1 : 0, 0); }

void draw_bar_label(const std::string& label, int bar_left, int bar_right, int bar_top, int bar_width) {
    text_style();
    const int w = gr::textwidth(label);
    // A label up to 1.3 times the bar width stays horizontal; a wider one is turned upright. For
    // width 40 the limit is 52 pixels.
    if (to_pixel(1.3 * bar_width) >= w) {
        // For a bar from 100 to 140 with a label 30 wide, x is (240 - 30 + 20) / 2 = 115, which is
        // centred and then moved right by a quarter of the width, towards the bar's depth.
        gr::outtextxy((bar_left + bar_right - w + bar_width / 2) / 2, bar_top - gr::textheight("X") - bar_width / 4,
                      label);
        return;
    }
    text_style(true);
    gr::outtextxy((bar_left + bar_right + gr::textheight(label) + bar_width / 2) / 2, bar_top - w - bar_width / 4,
                  label);
    text_style();
}

// Solves k bars plus k + 1 gaps of half a bar each: (3k + 1) * width / 2 = axis width. An axis of
// 400 with 5 bars gives 800 / 16 = 50; rounding down keeps the bars within the axis.
int bar_width_for(int axis_width, int k) { return (2 * axis_width) / (3 * k + 1); }

void store_bar_texts(ChartRecord& r, const bar_text_fields& f, std::string_view chart_name,
                     const raw_data_header& h) {
    r.set(f.chart_name, chart_name);
    r.set(f.key_prompt, "Press Any Key");
    r.set(f.title, h.title);
    r.set(f.subtitle, h.subtitle);
    // The bar chart writes third_line horizontally below the names and fourth_line upright beside
    // the value axis.
    r.set(f.third_line, h.vertical_label);
    r.set(f.fourth_line, h.horizontal_label);
}

void store_bars(ChartRecord& r, const bar_fields& f, int k, const int* heights, int left_axis_x, int bar_width,
                int base_y) {
    for (int i = 0; i < k; ++i) {
        // With width 50 the bars start 25, 100, 175 pixels from the axis: half a bar of gap, then
        // steps of one and a half bars.
        const int left = left_axis_x + ((3 * i + 1) * bar_width) / 2;
        r.set(f.height, i, static_cast<std::int16_t>(heights[i]));
        r.set(f.left, i, static_cast<std::int16_t>(left));
        r.set(f.right, i, static_cast<std::int16_t>(left + bar_width));
        r.set(f.bottom, i, static_cast<std::int16_t>(base_y));
        // Screen y grows downwards, so a taller bar has a smaller top.
        r.set(f.top, i, static_cast<std::int16_t>(base_y - heights[i]));
    }
}

void draw_bars(const ChartRecord& r, const bar_fields& f, int k, int depth, int topflag, int print_driver) {
    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    gr::setcolor(grey_or_white(print_driver));
    for (int i = 0; i < k; ++i) {
        set_bar_fill(i, print_driver);
        gr::bar3d(r.get(f.left, i), r.get(f.top, i), r.get(f.right, i), r.get(f.bottom, i), depth, topflag);
    }
}

// Draws in the current colour and line style, which the caller must set first.
void draw_value_axis(int x, int top_y, int base_y, int tick_y) {
    gr::line(x, top_y, x, base_y);
    gr::line(x - 3, tick_y, x + 3, tick_y);
}

void draw_centred_titles(const page_layout& L, const std::string& title, const std::string& subtitle,
                         const std::string& chart_name, const std::string& raw_data_file, int left,
                         int right, int gap) {
    const chart_fonts fonts = current_chart_fonts();
    if (header_block_on()) {
        gr::settextstyle(fonts.text_font, 1, 0);
        draw_header_block(L.area_top, L.area_bottom, L.area_left, chart_name, raw_data_file);
    }
    gr::settextstyle(fonts.title_font, 0, L.title_size);
    gr::setcolor(gr::WHITE);
    gr::outtextxy((right + left - gr::textwidth(title)) / 2, L.area_top, title);
    // The title's height must be measured while the title font is still set.
    gr::outtextxy((right + left - gr::textwidth(subtitle)) / 2, L.area_top + gr::textheight(title) + gap,
                  subtitle);
    text_style();
}

void draw_prompt_box(int print_driver, const std::string& prompt, int text_x, int text_y, int box_left,
                     int box_top, int box_right, int box_bottom) {
    if (!draws_key_prompt(print_driver)) return;
    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    gr::setcolor(gr::GREEN);
    gr::outtextxy(text_x, text_y, prompt);
    gr::rectangle(box_left, box_top, box_right, box_bottom);
}

void draw_corner_prompt(int print_driver, const std::string& prompt, const page_layout& L) {
    const int w = gr::textwidth(prompt), h = gr::textheight(prompt);
    // For a prompt 100 by 10, the text starts 110 left of and 15 above the corner, and the box 120
    // and 20, leaving margins of 10 and 5.
    draw_prompt_box(print_driver, prompt, L.area_right - to_pixel(1.1 * w), L.area_bottom - to_pixel(1.5 * h),
                    L.area_right - to_pixel(1.2 * w), L.area_bottom - 2 * h, L.area_right, L.area_bottom);
}

}  // namespace diagrams
