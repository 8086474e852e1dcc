#include "screen/primitives.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/record.h"
#include "screen/menu.h"
#include "screen/mouse.h"
#include "screen/paragraph.h"
#include "screen/screen_state.h"

namespace rec = platform::rec;

const interface_config& screen_colours() {
    if (cfg) return *cfg;
    static interface_config defaults = [] {
        interface_config c{};
        set_config_defaults(&c);
        return c;
    }();
    return defaults;
}

std::uint8_t text_attr(int fg, int bg) { return static_cast<std::uint8_t>((fg & 0x8F) | ((bg & 0x07) << 4)); }

namespace {

// Writes text from column x of row y as the console would (a line feed moves one row
// down, a carriage return to column 1, text past column 80 goes on at column 1 of the
// next row), except that text below row 25 is dropped instead of scrolling the screen.
// The cursor is left after the text when that is on the screen.
void write_at(int x, int y, std::string_view text, std::uint8_t attr) {
    for (char ch : text) {
        if (ch == '\n') {
            ++y;
        } else if (ch == '\r') {
            x = 1;
        } else {
            if (x > platform::text_cols) x = 1, ++y;
            platform::put_cell(x, y, static_cast<std::uint8_t>(ch), attr);
            ++x;
        }
    }
    platform::gotoxy(std::min(x, platform::text_cols), y);
}

void fill(int x_from, int x_to, int y, std::uint8_t ch, std::uint8_t attr) {
    for (int x = x_from; x <= x_to; ++x) platform::put_cell(x, y, ch, attr);
}

std::int16_t draw_box(int column, int row, int press_key, int background, int text_color, int frame_color,
                      const std::vector<std::string_view>& rows) {
    int count = static_cast<int>(rows.size());
    int w = 0;
    for (auto r : rows) w = std::max(w, static_cast<int>(r.size()));
    int y0 = row == -1 ? (platform::text_rows - count) / 2 + 1 : row;
    int x0 = column == -1 ? (platform::text_cols - w) / 2 : column;
    // A centred box as wide as the screen keeps its frame on the screen; text wider than
    // that starts at column 1 and runs on to the next row.
    if (column == -1 && w <= platform::text_cols - 4) x0 = std::max(x0, 3);
    x0 = std::max(x0, 1);

    std::uint8_t frame = text_attr(frame_color, background);
    platform::put_cell(x0 - 2, y0 - 1, 201, frame);
    fill(x0 - 1, x0 + w, y0 - 1, 205, frame);
    platform::put_cell(x0 + w + 1, y0 - 1, 187, frame);
    for (int i = 0; i < count; ++i) {
        platform::put_cell(x0 - 2, y0 + i, 186, frame);
        fill(x0 - 1, x0 + w, y0 + i, ' ', frame);
        platform::put_cell(x0 + w + 1, y0 + i, 186, frame);
    }
    platform::put_cell(x0 - 2, y0 + count, 200, frame);
    fill(x0 - 1, x0 + w, y0 + count, 205, frame);
    platform::put_cell(x0 + w + 1, y0 + count, 188, frame);

    platform::textbackground(background);
    platform::textcolor(text_color);
    for (int i = 0; i < count; ++i) write_at(x0, y0 + i, rows[i], text_attr(text_color, background));

    if (press_key == 1) {
        if (w > 13) {
            platform::textcolor(frame_color);
            write_at(x0 + w - 13, y0 + count, "Press Any Key", frame);
        } else {
            platform::textcolor(15);
            platform::textbackground(1);
            write_at(65, 25, "Press Any Key", text_attr(15, 1));
        }
    }
    return static_cast<std::int16_t>(w);
}

std::string_view row_view(const text_row& r) { return std::string_view(r, strnlen(r, row_bytes)); }

// A fresh 4001-byte screen buffer, or null when there is no memory for one. It is freed on
// every way out, an exception from a wait for input included.
std::unique_ptr<std::uint8_t[]> new_screen_buffer() {
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[4001]);
}

}  // namespace

void encode_interface_config(const interface_config& c, std::uint8_t* bytes) {
    encode_fields<interface_config>(interface_config_fields, c, rec::Bytes(bytes, interface_config_bytes));
}

void decode_interface_config(const std::uint8_t* bytes, std::size_t size, interface_config& c) {
    decode_fields<interface_config>(interface_config_fields, rec::CBytes(bytes, size), c);
}

void set_config_defaults(interface_config* c) {
    c->screen_bg = 3;
    c->info_bg = 7, c->info_frame = 0, c->info_text = 1;
    c->menu_text_bg = 4, c->menu_text_frame = 14, c->menu_text_text = 15;
    c->response_bg = 9, c->response_frame = 0, c->response_text = 14;
    c->highlight_bg = 7;
    c->keybar_bg = 7, c->keybar_marker = 10, c->keybar_text = 1, c->keybar_active = 4;
    const std::int16_t reserved[6] = {7, 1, 4, 7, 0, 1};
    std::copy(std::begin(reserved), std::end(reserved), c->reserved);
    c->input_bg = 5, c->input_frame = 0, c->input_prompt = 14;
    c->message_bg = 2, c->message_frame = 0, c->message_text = 14;
    c->banner_bg = 5, c->banner_text = 14;
}

std::int16_t create_config(const char* file_name, interface_config* c) {
    std::memset(c->file_name, 0, sizeof c->file_name);
    std::strncpy(c->file_name, file_name, sizeof c->file_name - 1);
    std::uint8_t bytes[interface_config_bytes];
    encode_interface_config(*c, bytes);
    if (platform::is_directory(file_name) || !platform::write_file_atomic(file_name, bytes, sizeof bytes)) {
        show_error_message("\n***** ERROR!  Could not open file \"%s\" in create_config() *****\n", file_name);
        return -1;
    }
    return 1;
}

std::int16_t system_up() {
    replay_delay = 0;
    if (!cfg) cfg = new interface_config{};
    std::vector<std::uint8_t> bytes;
    const platform::ReadError e =
        platform::read_file_part(interface_config_file, 0, interface_config_bytes, bytes);
    set_config_defaults(cfg);
    if (e == platform::ReadError::missing || e == platform::ReadError::not_a_file) {
        create_config(interface_config_file, cfg);
    } else if (e != platform::ReadError::none) {
        show_error_box("\n***** read() ERROR in system_up() *****\n");
        return -1;
    } else {
        // A file shorter than the record keeps the defaults for the bytes it lacks.
        std::memset(cfg->file_name, 0, sizeof cfg->file_name);
        decode_interface_config(bytes.data(), bytes.size(), *cfg);
    }

    if (!mouse_init()) {
        text_row warning[3] = {"Error Initiating Mouse!", "                 Mouse Capability Not Available.",
                               "                                  Press Any Key To Continue."};
        draw_text_box(-1, -1, 0, cfg->message_bg, cfg->message_text, cfg->message_frame, warning, 3);
        park_cursor();
        platform::getch();
    }
    mouse_set_window(0, 0, 24, 79);
    mouse_clear_buttons();
    return mouse_show();
}

void clear_screen() {
    platform::textbackground(screen_colours().screen_bg);
    mouse_hide();
    std::int16_t mx = 0, my = 0;
    mouse_get_position(&mx, &my);
    mouse_set_position(0, 0);
    platform::clrscr();
    if (banner_on == 1) show_banner(1, banner_text);
    mouse_set_position(static_cast<std::int16_t>(my / 8), static_cast<std::int16_t>(mx / 8));
    mouse_show();
}

std::int16_t show_banner(int mode, const char* text) {
    const interface_config& c = screen_colours();
    if (mode == 1) {
        std::size_t len = strnlen(text, 1000);
        if (len >= 80) {
            show_error_box("\n***** ERROR!  Banner is too long for line *****\n");
            return -1;
        }
        platform::textbackground(c.banner_bg);
        platform::gotoxy(1, 1);
        platform::clreol();
        platform::textcolor(c.banner_text);
        int x = std::max(1, (80 - static_cast<int>(len)) / 2);
        write_at(x, 1, std::string_view(text, len), text_attr(c.banner_text, c.banner_bg));
    } else {
        platform::textbackground(c.screen_bg);
        platform::gotoxy(1, 1);
        platform::clreol();
    }
    return 0;
}

void park_cursor() {
    const interface_config& c = screen_colours();
    platform::textcolor(c.screen_bg);
    platform::textbackground(c.screen_bg);
    platform::gotoxy(80, 2);
    platform::set_cursor(platform::CursorShape::off);
}

std::int16_t draw_text_box(int column, int row, int press_key, int background, int text_color, int frame_color,
                           const text_row* rows, int count) {
    std::vector<std::string_view> v;
    for (int i = 0; i < count; ++i) v.push_back(row_view(rows[i]));
    return draw_box(column, row, press_key, background, text_color, frame_color, v);
}

std::int16_t show_paragraph_box(int column, int row, int wait, int background, int text_color, int frame_color,
                                const char* index_file, const char* paragraph_name) {
    text_row rows[25];
    std::int16_t n = retrieve_paragraph(index_file, paragraph_name, rows, 25);
    if (n < 0) return n;
    if (n >= 1) draw_text_box(column, row, wait, background, text_color, frame_color, rows, n);
    park_cursor();
    if (wait == 1) wait_key_or_click();
    platform::textcolor(screen_colours().screen_bg);
    return n;
}

void show_error_box(const char* message) {
    const interface_config& c = screen_colours();
    std::int16_t mx = 0, my = 0;
    mouse_get_position(&mx, &my);
    mouse_set_position(0, 0);
    const auto saved = new_screen_buffer();
    if (saved) save_screen(1, 1, 80, 25, saved.get());
    // A message too wide for one row of the box (a long file name in it) is broken at
    // blanks into rows of its own, so that no part of it runs off the screen.
    std::string_view text(message);
    std::vector<std::string_view> rows{text};
    const std::size_t room = static_cast<std::size_t>(platform::text_cols - 4);
    if (text.size() > room) {
        while (!text.empty() && text.front() == '\n') text.remove_prefix(1);
        while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        rows.clear();
        while (text.size() > room) {
            std::size_t cut = text.rfind(' ', room);
            if (cut == std::string_view::npos || cut == 0) cut = room;
            rows.push_back(text.substr(0, cut));
            text.remove_prefix(cut);
            while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        }
        if (!text.empty()) rows.push_back(text);
    }
    draw_box(-1, -1, 0, c.message_bg, c.message_text, c.message_frame, rows);
    park_cursor();
    mouse_set_position(static_cast<std::int16_t>(my / 8), static_cast<std::int16_t>(mx / 8));
    wait_key_or_click();
    if (saved) restore_screen(1, 1, 80, 25, saved.get());
}

void show_error_message(const char* format, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    // A file name in the message is UTF-8, as on disk: shown as the screen can show it.
    show_error_box(platform::utf8_to_cp437(buf).c_str());
}

int wait_key_or_click() {
    if (replay_delay != 0) {
        platform::sleep_ms(replay_delay * 1000);
        return 0;
    }
    for (;;) {
        if (platform::kbhit()) return platform::getch();
        std::int16_t button = 0, row = 0, col = 0;
        if (mouse_get_click(&button, &row, &col)) return button + 1;
    }
}

namespace {
bool (*sound_switch)() = nullptr;
}

void set_sound_switch(bool (*on)()) { sound_switch = on; }

void beep() {
    // Before the options are loaded the sound is on, as by default.
    if (!sound_switch || sound_switch()) platform::bell();
}

void save_screen(int left, int top, int right, int bottom, std::uint8_t* buffer) {
    mouse_hide();
    platform::gettext(left, top, right, bottom, buffer);
    mouse_show();
}

void restore_screen(int left, int top, int right, int bottom, const std::uint8_t* buffer) {
    mouse_hide();
    platform::puttext(left, top, right, bottom, buffer);
    mouse_show();
}

void draw_key_bar(int flags) {
    const interface_config& c = screen_colours();
    std::uint8_t text = text_attr(c.keybar_text, c.keybar_bg);
    fill(1, 80, 25, ' ', text);
    write_at(1, 25, "   Prev (Esc)      Home (Ctrl-Home)      Exit (F2)      Help (F1)", text);
    struct key_name {
        int flag, name_col, marker_col;
        const char* name;
    };
    static constexpr key_name keys[] = {
        {key_esc, 10, 2, "Esc"}, {key_ctrl_home, 26, 18, "Ctrl-Home"}, {key_f2, 48, 40, "F2"}, {key_f1, 63, 55, "F1"}};
    for (const key_name& k : keys) {
        bool active = (flags & k.flag) != 0;
        write_at(k.name_col, 25, k.name, active ? text_attr(c.keybar_active, c.keybar_bg) : text);
        platform::put_cell(k.marker_col, 25, 254, text_attr(active ? c.keybar_marker : 0, c.keybar_bg));
    }
    platform::textbackground(c.keybar_bg);
    platform::textcolor(c.keybar_text);
}

void prompt_line(int row, const char* prompt) {
    const interface_config& c = screen_colours();
    std::uint8_t frame = text_attr(c.input_frame, c.input_bg);
    std::uint8_t label = text_attr(c.input_prompt, c.input_bg);
    fill(1, 80, row, ' ', frame);
    platform::put_cell(1, row, 201, frame);
    fill(2, 79, row, 205, frame);
    platform::put_cell(80, row, 187, frame);

    fill(1, 80, row + 1, ' ', frame);
    platform::put_cell(1, row + 1, 186, frame);
    platform::put_cell(80, row + 1, 186, frame);
    std::size_t len = strnlen(prompt, 200);
    write_at(std::max(1, 40 - static_cast<int>(len) / 2), row + 1, std::string_view(prompt, len), label);

    fill(1, 80, row + 3, ' ', frame);
    platform::put_cell(1, row + 3, 200, frame);
    fill(2, 79, row + 3, 205, frame);
    platform::put_cell(80, row + 3, 188, frame);

    fill(1, 5, row + 2, ' ', frame);
    fill(76, 80, row + 2, ' ', frame);
    platform::put_cell(1, row + 2, 186, frame);
    platform::put_cell(80, row + 2, 186, frame);
    platform::put_cell(6, row + 2, '>', label);
    fill(7, 6 + prompt_field_width, row + 2, ' ', text_attr(c.input_prompt, 0));
    platform::textbackground(0);
    platform::textcolor(c.input_prompt);
    platform::gotoxy(7, row + 2);
}

std::int16_t prompt_and_scan(int row, const char* prompt, const char* format, void* result) {
    draw_key_bar(0);
    prompt_line(row, prompt);
    platform::set_cursor(platform::CursorShape::solid);
    std::string line = platform::read_line(prompt_field_width);
    platform::set_cursor(platform::CursorShape::off);
    int n = std::sscanf(line.c_str(), format, result);
    return static_cast<std::int16_t>(n < 0 ? 0 : n);
}

std::int16_t ask_yes_no(const char* question, int default_answer) {
    const auto saved = new_screen_buffer();
    if (saved) save_screen(1, 1, 80, 25, saved.get());
    park_cursor();
    text_row text[1] = {};
    std::strncpy(text[0], question, row_bytes - 1);
    text_row responses[2] = {"no", "yes"};
    text_row help[1] = {"Select a response 'no' or 'yes'"};
    menu_result result[3] = {};
    std::int16_t cursor = default_answer == 1 ? 1 : 0;
    int column = 35 - static_cast<int>(std::strlen(text[0])) / 2;
    while (select_menu(&cursor, column, 12, text, 1, responses, 2, help, 1, result, "single") != 1) {
    }
    if (saved) restore_screen(1, 1, 80, 25, saved.get());
    return cursor;
}

std::int16_t confirm_exit() { return ask_yes_no("Exit Program?", 0); }
