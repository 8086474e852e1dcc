// What every chart shares: opening and closing the graphics device, the creation notice,
// the page layout and title size, the header block, the titles, number formats for labels
// and the closing "Press Any Key" box. A set-up computes the layout once and stores it in
// its record; the display only reads it back.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "charts/raw_data.h"
#include "settings/current_settings.h"

// ---- switches from the options (fonts: current_chart_fonts of the settings) -------------
bool header_block_on();  // active_enhanced_print

// ---- the printer device ---------------------------------------------------------------
// Printing installs these; until it does, a chart asked to draw on a printer ends the
// program with the text of "Printer Module Not Linked".
struct printer_device_ops {
    void (*open)(int print_driver);  // open the printer device (fatal on failure)
    void (*close)();                 // print the page, check the status, close the device
    void (*leave)();                 // close the device without printing (failure paths)
    int (*printer_type)();           // printer record's printer_type (6, 7, 8: PostScript)
    // True when the device's page keeps the screen's green key prompt box (a page made to
    // stand for the screen's); null or false: a printed page has none.
    bool (*keeps_key_prompt)() = nullptr;
    // True when the device's page takes the screen's colours (grey lines, yellow marks);
    // null or false: the printer's (white).
    bool (*screen_colours)() = nullptr;
};
void install_printer_device(const printer_device_ops* ops);
// Whether a chart drawn with print_driver takes the printer's colours: on a printer device
// that does not stand for the screen.
bool printer_colours(int print_driver);
// Whether a chart drawn with print_driver draws the screen's key prompt box: on the screen,
// and on a device whose page stands for the screen's and keeps it.
bool draws_key_prompt(int print_driver);

// ---- opening and closing graphics ------------------------------------------------------
// Opens the screen (print_driver 0) or the printer device; a graphics error is fatal. A
// set-up also sets the console colour to white for later messages.
void open_chart_graphics(int print_driver, bool for_setup);
// Leaves graphics on a failure path (nothing is printed).
void leave_chart_graphics(int print_driver);
// Leaves graphics at the end of a set-up: on the printer the page is ended and the device
// closed; on the screen clearviewport and closegraph.
void close_chart_setup(int print_driver);
// The closing of a display: on the screen the green key_prompt box at the bottom right of
// the last chart's viewport (whose height is b), the page shown under the chart name, a
// wait for a key or click, graphics left; 'q' ends the program at once with status 0. On the
// printer the page is printed. Returns 1.
int close_chart_display(int area_right, int b, const std::string& key_prompt,
                        const std::string& chart_name, int print_driver);
// The same closing for a chart that drew its key prompt itself: on the screen the page is
// shown, a key or click awaited ('q' ends the program) and graphics left; on the printer
// the page is printed. Returns 1.
int end_chart_display(const std::string& chart_name, int print_driver);
// The printer record's printer_type while printing (print_driver not 0), else -1.
int chart_printer_type(int print_driver);

// Allocation failure in a chart operation: "\n malloc error in <operation>()\n" on the
// console, a key, program end with status 0.
[[noreturn]] void chart_out_of_memory(const char* operation);
// A console line followed by a wait for one key (graphics are left before).
void console_message_and_key(const std::string& text);

// ---- the creation notice and the page layout --------------------------------------------
// The red framed notice in the middle of the screen while a set-up computes, in the given
// font at size 2.
void show_creation_notice(std::string_view text, int font = 0);

struct page_layout {
    std::int16_t max_x = 0, max_y = 0;
    std::int16_t area_left = 0, area_right = 0, area_top = 0, area_bottom = 0;
    std::int16_t title_size = 0;
    std::int16_t title_bottom = 0;
};
// Area, title size and title band for the titles of the raw data file, on the open device.
// Leaves the text style at (text_font, horizontal, 0).
page_layout compute_page_layout(const raw_data_header& header, int print_driver);

// Header block (when switched on; it names the raw data file the chart was made from, as
// its record holds it) and the two title lines; leaves the text style at
// (text_font, horizontal, 0).
void draw_titles(const page_layout& layout, const std::string& title, const std::string& subtitle,
                 const std::string& chart_name, const std::string& raw_data_file);
// The framed block of four upright lines left of the chart area: chart type, file, date
// printed and date created. The caller sets the text style (text_font, vertical, 0).
void draw_header_block(int top, int bottom, int left, const std::string& chart_name,
                       const std::string& raw_data_file);
// The two dates of the header block: "Mar 05 14:22:10 1992".
std::string header_date(std::time_t when);
// Tests fix the clock of "Date Printed" (and of a missing file's "Date Created").
void set_chart_clock_for_tests(std::optional<std::time_t> fixed);

// ---- numbers and texts -----------------------------------------------------------------
int text_height_or_zero(std::string_view text);
// Digits after the point of the value written seven wide with five decimals, trailing zeros
// dropped: 0..5.
int decimal_places(float value);
// How many times a positive value must be multiplied by 10 to reach 10 (0 for 0).
int decade_shift(float value);
int is_whole_number(float value);
float float_abs(float value);
// 6 x textheight("X") in the current text style.
int header_band_width();
// A limit label: the pattern (such as "UCL(%%%d.%df) ") filled with d + 2 and d, then the
// value formatted with the result ("UCL(12.34) "). Cut to 19 characters, the width of the
// records' label fields.
std::string limit_label(const char* pattern, int d, double value);

// A real converted to a pixel: truncated toward zero and held inside the 16-bit range
// (a value that is not a number gives 0), so that no input can make a conversion overflow.
std::int16_t to_pixel(double value);
