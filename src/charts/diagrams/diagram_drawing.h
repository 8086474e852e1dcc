// Drawing the diagrams share: colours by device, the fill of the numbered bars, the value
// labels over three-dimensional bars, the value axis with its tick, the titles and the
// framed key prompt, and the number formats of their labels.
#pragma once

#include <string>
#include <string_view>

#include "charts/chart_drawing.h"
#include "charts/chart_record.h"
#include "charts/raw_data.h"

namespace diagrams {

// Light grey on the screen, white on the printer.
int grey_or_white(int print_driver);
// A colour of the screen that is white on the printer.
int screen_or_white(int screen_colour, int print_driver);
// Fills are solid on the screen and on the colour PostScript printer (printer type 8);
// other printers get hatch patterns.
bool solid_fills(int print_driver);
// The fill of bar i: solid in colour (i mod 7) + 1, or on the other printers pattern
// (i mod 10) + 2 in that colour.
void set_bar_fill(int i, int print_driver);

// The value formatted with the format that the pattern ("%%%d.%df ") gives when filled with
// d + 2 and d: for d = 2, "%4.2f ".
std::string format_number(const char* pattern, int d, double value);

// factor x (h(title) + h(subtitle)) at the chosen title size, each product truncated
// after the sum: the room the diagrams keep above their plot for the titles. Leaves the
// text style at the options' text font, horizontal, size 0.
int title_room(const std::string& title, const std::string& subtitle, int title_size, double factor);

// The text style of the options' text font at size 0, horizontal or upright.
void text_style(bool upright = false);

// A bar's value label over its three-dimensional top: horizontal when 1.3 bar widths hold
// it, otherwise upright. Leaves the text style horizontal.
void draw_bar_label(const std::string& label, int bar_left, int bar_right, int bar_top, int bar_width);

// Where a bar chart or Pareto diagram keeps its bars (20-entry arrays).
// The texts a bar chart and a Pareto diagram take from the raw data file's header: the
// titles, the category axis's label as line 3 (under the bars) and the value axis's label
// as line 4, with the chart's name and the key prompt.
struct bar_text_fields {
    text_field chart_name, key_prompt, title, subtitle, third_line, fourth_line;
};
void store_bar_texts(ChartRecord& r, const bar_text_fields& f, std::string_view chart_name,
                     const raw_data_header& h);

struct bar_fields {
    i16_field height, left, top, right, bottom;
};
// Bar width for k bars on an axis: bars with gaps of half a bar and half a bar before the
// first.
int bar_width_for(int axis_width, int k);
// Bar i of the given heights (pixels) on the base line: left = axis + ((3i + 1) x width) / 2.
void store_bars(ChartRecord& r, const bar_fields& f, int k, const int* heights, int left_axis_x, int bar_width,
                int base_y);
// The bars, each a three-dimensional bar outlined in grey-or-white with the fill of
// set_bar_fill.
void draw_bars(const ChartRecord& r, const bar_fields& f, int k, int depth, int topflag, int print_driver);

// The value axis: a line at x from top_y down to base_y and a tick of +-3 pixels at tick_y.
void draw_value_axis(int x, int top_y, int base_y, int tick_y);

// The header block (when switched on, naming the raw data file the record was made from)
// and the two title lines in white, centred between
// left and right: the title at the top of the area, the subtitle gap pixels below the
// title's height. Leaves the text style at the options' text font, horizontal, size 0.
void draw_centred_titles(const page_layout& L, const std::string& title, const std::string& subtitle,
                         const std::string& chart_name, const std::string& raw_data_file, int left,
                         int right, int gap);

// The key prompt in green inside its rectangle (screen only; nothing on the printer).
void draw_prompt_box(int print_driver, const std::string& prompt, int text_x, int text_y, int box_left,
                     int box_top, int box_right, int box_bottom);

// The key prompt in the bottom right corner of the page area (screen only): at
// (right - 1.1 w, bottom - 1.5 h) inside a rectangle from (right - 1.2 w, bottom - 2 h).
void draw_corner_prompt(int print_driver, const std::string& prompt, const page_layout& L);

}  // namespace diagrams
