/*
 * Takes a chart through the steps around its plot: opening a device, laying out the page, drawing
 * titles and header block, and closing. At each opening and closing print_driver picks the path: 0
 * is the screen, any other value goes through the callbacks held in g_printer. Callbacks are
 * tested before use, and a missing one leads to a screen step, a default answer or a fatal exit.
 * Text is measured in the current text style, so the order of the settextstyle calls decides the
 * sizes. The helpers at the end turn numbers into label texts and pixel positions.
 */
#include "charts/chart_drawing.h"

#include <cmath>
#include <cstdio>
#include <limits>


#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/devices/graphics_show.h"
#include "screen/screen_state.h"

namespace gr = platform;

namespace {

// Only the pointer is kept, so the installed table must outlive every chart drawn with it; null
// means no printer is installed.
const printer_device_ops* g_printer = nullptr;
std::optional<std::time_t> g_fixed_clock;

std::time_t now() { return g_fixed_clock ? *g_fixed_clock : std::time(nullptr); }

// Indexed by tm_mon, which counts from 0; the fixed table keeps header dates in English whatever
// the locale.
const char* const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

bool header_block_on() { return active_enhanced_print != 0; }

void install_printer_device(const printer_device_ops* ops) { g_printer = ops; }

// The screen answers before g_printer is looked at, so this works with no printer installed.
bool draws_key_prompt(int print_driver) {
    return print_driver == 0 || (g_printer && g_printer->keeps_key_prompt && g_printer->keeps_key_prompt());
}

// A missing table or callback counts as a printed page: any print_driver other than 0 then gives
// true.
bool printer_colours(int print_driver) {
    return print_driver != 0 && !(g_printer && g_printer->screen_colours && g_printer->screen_colours());
}

void open_chart_graphics(int print_driver, bool for_setup) {
    if (print_driver == 0) {
        int driver = 0, mode = 0;
        gr::initgraph(&driver, &mode, "");
        const int result = gr::graphresult();
        if (result != gr::grOk) gr::fatal_exit(gr::grapherrormsg(result));
    } else {
        // The call below relies on fatal_exit not returning, as g_printer may be null here.
        if (!g_printer || !g_printer->open) gr::fatal_exit(gr::grapherrormsg(gr::grPrinterNotLinked));
        g_printer->open(print_driver);
    }
    if (for_setup) gr::textcolor(15);
}

// For failure paths, where graphics may not have been opened yet; hence the graphics_open test,
// which close_chart_setup does without. A printer with no leave callback also ends in the screen
// branch.
void leave_chart_graphics(int print_driver) {
    if (print_driver != 0 && g_printer && g_printer->leave) {
        g_printer->leave();
        return;
    }
    if (gr::graphics_open()) {
        gr::clearviewport();
        gr::closegraph();
    }
}

void close_chart_setup(int print_driver) {
    if (print_driver != 0 && g_printer && g_printer->close) {
        g_printer->close();
        return;
    }
    gr::clearviewport();
    gr::closegraph();
}

namespace {

// The green box of the key prompt at the bottom right of the last chart's viewport.
void draw_key_prompt(int area_right, int b, const std::string& key_prompt) {
    gr::setlinestyle(gr::SOLID_LINE, 0x80, 1);
    gr::settextstyle(0, 0, 0);
    gr::setcolor(gr::GREEN);
    // Measured after the style is set, since the box is sized from the text. With w = 100, h = 8,
    // area_right = 639 and b = 479 the text starts at (534, 466) and the frame runs from (529,
    // 461) to (639, 479), 5 pixels clear of the text.
    const int w = gr::textwidth(key_prompt), h = gr::textheight(key_prompt);
    gr::outtextxy(area_right - w - 5, b - h - 5, key_prompt);
    gr::rectangle(area_right - w - 10, b - h - 10, area_right, b);
}

}  // namespace

int close_chart_display(int area_right, int b, const std::string& key_prompt,
                        const std::string& chart_name, int print_driver) {
    if (draws_key_prompt(print_driver)) draw_key_prompt(area_right, b, key_prompt);
    return end_chart_display(chart_name, print_driver);
}

int end_chart_display(const std::string& chart_name, int print_driver) {
    if (print_driver != 0) {
        close_chart_setup(print_driver);
        return 1;
    }
    gr::show_page(chart_name);
    if (slide_show_running) {
        // The slide show: the chart stays for replay_delay seconds (0: until a key), or until
        // a key, which is left waiting for the show to read before its next chart.
        gr::gfx::set_wait_limit_ms(replay_delay * 1000);
        const int key = gr::wait_key_or_click();
        // Set back to no limit at once, so that the slide show's delay does not carry over to
        // later waits.
        gr::gfx::set_wait_limit_ms(0);
        if (key == 0 && gr::kbhit()) gr::getch();  // an extended key: its scan code
        // Codes above 2 go back unchanged. A 0 goes back as 27 (Escape), because its scan code has
        // just been dropped and the show should find one complete key. Codes 1 and 2 are not put
        // back.
        if (key == 0 || key > 2) gr::push_key(key > 2 ? key : 27);
        gr::clearviewport();
        gr::closegraph();
        return 1;
    }
    const int key = gr::wait_key_or_click();
    gr::clearviewport();
    gr::closegraph();
    // Tested after closegraph, so the program never ends with the graphics still open; during a
    // slide show 'q' is put back for the show instead.
    if (key == 'q') gr::exit_program(0);
    return 1;
}

void chart_out_of_memory(const char* operation) {
    // Graphics are closed first because the message goes to the text console; the getch then holds
    // it there until a key is pressed.
    if (gr::graphics_open()) gr::closegraph();
    gr::cprintf("\n malloc error in %s()\n", operation);
    gr::getch();
    gr::exit_program(0);
}

void console_message_and_key(const std::string& text) {
    // Printed as a line of its own: a line end also returns to the first column, so a
    // message is not split around the cursor the menus leave at the end of row 2.
    for (char c : text) {
        if (c == '\n') gr::putch('\r');
        // The cast keeps bytes above 127 from reaching putch as negative codes.
        gr::putch(static_cast<unsigned char>(c));
    }
    gr::getch();
}

int chart_printer_type(int print_driver) {
    // -1 lies outside the 6 to 8 tested by compute_page_layout, so the screen, or a printer that
    // does not tell its type, gets the full-page layout.
    if (print_driver == 0 || !g_printer || !g_printer->printer_type) return -1;
    return g_printer->printer_type();
}

void show_creation_notice(std::string_view text, int font) {
    const int max_x = gr::getmaxx(), max_y = gr::getmaxy();
    gr::settextstyle(font, 0, 2);
    gr::setcolor(gr::RED);
    // Measured at size 2, set just above; the frame is this text size plus 5 pixels on each side.
    // With max_x = 639 and w = 200 the text starts at 219 and the frame runs from 214 to 424.
    const int w = gr::textwidth(text), h = gr::textheight(text);
    gr::outtextxy(max_x / 2 - w / 2, max_y / 2 - h / 2, text);
    gr::rectangle(max_x / 2 - w / 2 - 5, max_y / 2 - h / 2 - 5, w / 2 + max_x / 2 + 5,
                  h / 2 + max_y / 2 + 5);
    gr::settextstyle(0, 0, 0);
}

page_layout compute_page_layout(const raw_data_header& header, int print_driver) {
    const chart_fonts fonts = current_chart_fonts();
    page_layout L;
    L.max_x = static_cast<std::int16_t>(gr::getmaxx());
    L.max_y = static_cast<std::int16_t>(gr::getmaxy());
    // The vertical text style must be set before header_band_width, which measures in the current
    // style; draw_titles sets the same one before it draws the block.
    gr::settextstyle(fonts.text_font, 1, 0);
    const int b = header_band_width();
    const bool band = header_block_on();
    const int type = chart_printer_type(print_driver);
    // PostScript pages keep a margin of a tenth on each side, and the header band comes on top of
    // the left one: with max_x = 1000 and b = 60 the area runs from 160 to 900. Other devices use
    // the page up to its edges.
    if (print_driver != 0 && type >= 6 && type <= 8) {
        L.area_left = to_pixel(band ? b + 0.1 * L.max_x : 0.1 * L.max_x);
        L.area_right = to_pixel(0.9 * L.max_x);
        L.area_top = to_pixel(0.1 * L.max_y);
        L.area_bottom = to_pixel(0.9 * L.max_y);
    } else {
        L.area_left = static_cast<std::int16_t>(band ? b : 0);
        L.area_right = L.max_x;
        L.area_top = 0;
        L.area_bottom = L.max_y;
    }
    gr::settextstyle(fonts.title_font, 0, 1);
    int s = 1;
    if (!header.title.empty() || !header.subtitle.empty()) {
        // Enlarges the titles until one is as wide as the area or both together reach a fifth of
        // its height. The loop stops on the first size that fails, hence s - 1 below: if 4 fits
        // and 5 does not, 4 is kept. The bound of 11 makes 10 the largest fitted size; empty
        // titles, or titles too large even at 1, give 0.
        const int width = L.area_right - L.area_left;
        while (gr::textwidth(header.title) < width && gr::textwidth(header.subtitle) < width &&
               0.2 * (L.area_bottom - L.area_top) >
                   text_height_or_zero(header.title) + text_height_or_zero(header.subtitle) &&
               s < 11) {
            ++s;
            gr::settextstyle(fonts.title_font, 0, s);
        }
    }
    // A title size set in the options overrides the fitted one, without a test that it fits.
    L.title_size = static_cast<std::int16_t>(fonts.title_font_size != 0 ? fonts.title_font_size : s - 1);
    // The loop may have left the style one size too large, so the chosen size is set again before
    // the heights are measured.
    gr::settextstyle(fonts.title_font, 0, L.title_size);
    L.title_bottom = to_pixel(
        1.1 * (text_height_or_zero(header.title) + text_height_or_zero(header.subtitle)) + L.area_top);
    gr::settextstyle(fonts.text_font, 0, 0);
    return L;
}

void draw_titles(const page_layout& L, const std::string& title, const std::string& subtitle,
                 const std::string& chart_name, const std::string& raw_data_file) {
    const chart_fonts fonts = current_chart_fonts();
    if (header_block_on()) {
        gr::settextstyle(fonts.text_font, 1, 0);
        draw_header_block(L.area_top, L.area_bottom, L.area_left, chart_name, raw_data_file);
        gr::settextstyle(fonts.text_font, 0, 0);
    }
    gr::settextstyle(fonts.title_font, 0, L.title_size);
    gr::setcolor(gr::WHITE);
    // Centred on the chart area rather than the page, so the header band shifts the titles to the
    // right. The subtitle starts 1.1 title heights down, in line with the 1.1 in title_bottom.
    gr::outtextxy((L.area_right + L.area_left - gr::textwidth(title)) / 2, L.area_top, title);
    gr::outtextxy((L.area_right + L.area_left - gr::textwidth(subtitle)) / 2,
                  to_pixel(1.1 * gr::textheight(title) + L.area_top), subtitle);
    gr::settextstyle(fonts.text_font, 0, 0);
}

std::string header_date(std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    char buf[64];
    // tm_year counts from 1900, so 92 prints as 1992; the % 12 keeps the index inside the table.
    std::snprintf(buf, sizeof buf, "%3s %02u %02u:%02u:%02u %04u", month_names[t.tm_mon % 12],
                  static_cast<unsigned>(t.tm_mday), static_cast<unsigned>(t.tm_hour),
                  static_cast<unsigned>(t.tm_min), static_cast<unsigned>(t.tm_sec),
                  static_cast<unsigned>(t.tm_year + 1900));
    return buf;
}

void set_chart_clock_for_tests(std::optional<std::time_t> fixed) { g_fixed_clock = fixed; }

void draw_header_block(int top, int bottom, int left, const std::string& chart_name,
                       const std::string& raw_data_file) {
    const int h = gr::textheight("X"), w = gr::textwidth("X");
    // Six text heights is also the width from header_band_width, so the block fills the band
    // reserved left of the area. With h = 8 and left = 48, x0 is 0, the lines stand at 12, 24 and
    // 36, and the frame ends at 44.
    const int x0 = left - 6 * h;
    const std::string printed = header_date(now());
    const std::string line1 = "Chart Type : " + chart_name;
    const std::string line2 = "File : " + platform::utf8_to_cp437(raw_data_file);  // UTF-8 on disk
    const std::string line3 = "Date Printed : " + printed;
    // The printing time stands in when the raw data file is missing or its modification time
    // cannot be had.
    std::string line4 = "Date Created : " + printed;
    const std::string raw_path = platform::system_file(raw_data_file);
    if (!raw_data_file.empty() && platform::is_regular_file(raw_path))
        if (const auto made = platform::modification_time(raw_path)) line4 = "Date Created : " + header_date(*made);
    gr::setcolor(gr::WHITE);
    // The lines are upright, so their textwidth is a distance along y and is taken from bottom.
    // line1 and line2 share a column, one placed from the bottom and the other from the top.
    gr::outtextxy(to_pixel(x0 + 1.5 * h), bottom - gr::textwidth(line1) - w, line1);
    gr::outtextxy(to_pixel(x0 + 3.0 * h), bottom - gr::textwidth(line4) - w, line4);
    gr::outtextxy(to_pixel(x0 + 4.5 * h), bottom - gr::textwidth(line3) - w, line3);
    gr::outtextxy(to_pixel(x0 + 1.5 * h), top + w, line2);
    gr::setcolor(gr::YELLOW);
    gr::rectangle(x0, top, to_pixel(x0 + 5.5 * h), bottom);
    gr::setcolor(gr::WHITE);
}

// An empty title must take no room in the layout, whatever height the font reports.
int text_height_or_zero(std::string_view text) { return text.empty() ? 0 : gr::textheight(text); }

int decimal_places(float value) {
    char pattern[16], buf[64];
    // The doubled percent sign survives the first snprintf, giving "%7.5f".
    std::snprintf(pattern, sizeof pattern, "%%%d.%df", 7, 5);
    std::snprintf(buf, sizeof buf, pattern, static_cast<double>(value));
    const std::string s = buf;
    const auto point = s.find('.');
    // Infinities and not-a-number values print without a point and count as 0 places.
    if (point == std::string::npos) return 0;
    std::size_t end = point + 1;
    while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
    // Walks back over the zeros: 12.5 prints as "12.50000" and gives 1, 3 gives 0. Rounding to
    // five decimals also hides float noise, so 0.1f gives 1.
    std::size_t last = end;
    while (last > point + 1 && s[last - 1] == '0') --last;
    return static_cast<int>(last - point - 1);
}

int decade_shift(float value) {
    // Written as a negated test so that a value that is not a number returns here too, along with
    // zero and negatives.
    if (!(value > 0.0f)) return 0;
    int shift = 0;
    // A positive float reaches 10 after at most 46 steps; the bound only guards the loop.
    while (value < 10.0f && shift < 64) {
        value *= 10.0f;
        ++shift;
    }
    return shift;
}

// An infinity counts as whole, a value that is not a number does not.
int is_whole_number(float value) { return std::ceil(value) == std::floor(value) ? 1 : 0; }

float float_abs(float value) { return value < 0.0f ? value * -1.0f : value; }

int header_band_width() { return 6 * gr::textheight("X"); }

std::string limit_label(const char* pattern, int d, double value) {
    char format[32], buf[128];
    // The pattern must take exactly two ints, width then decimals: with d = 2, "UCL(%%%d.%df) "
    // becomes "UCL(%4.2f) ", which the next call fills with the value.
    std::snprintf(format, sizeof format, pattern, d + 2, d);
    std::snprintf(buf, sizeof buf, format, value);
    std::string s = buf;
    if (s.size() > 19) s.resize(19);
    return s;
}

std::int16_t to_pixel(double value) {
    // Has to come first: comparisons with such a value are false, so it would pass both limits and
    // reach the cast, whose result would be undefined.
    if (std::isnan(value)) return 0;
    // Truncated before the limits are tested: -3.9 gives -3, and 40000.7 is held at 32767.
    value = std::trunc(value);
    if (value > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
    if (value < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int16_t>(value);
}
