// The screen primitives and the interface configuration: the banner on row 1, boxes with
// a double-line frame, the key bar on row 25, the framed input line, the one-line message
// box, the yes/no question and whole-screen save and restore. Positions are 1-based
// (column 1-80, row 1-25); colours are the sixteen text colours by number.
#pragma once

#include <cstdint>

#include "screen/interface_config.h"
#include "screen/rows.h"

// "intface.cfg", the record of the interface colours (screen/interface_config.h).
inline constexpr const char* interface_config_file = "intface.cfg";
// The serialiser: encode writes all 73 bytes; decode takes the fields that lie wholly
// within size bytes and leaves the others as they were (a short file keeps the defaults).
void encode_interface_config(const interface_config& c, std::uint8_t* bytes /* 73 */);
void decode_interface_config(const std::uint8_t* bytes, std::size_t size, interface_config& c);

// Loads "intface.cfg" into cfg (allocated when null), creating the file with the defaults
// when it is missing, then starts the mouse (a warning box when there is none). -1 when
// the file cannot be read, else the last mouse call's result.
std::int16_t system_up();
void set_config_defaults(interface_config* c);
// The colours in force: the loaded record, or the defaults while none is loaded (boxes
// and menus work before system_up).
const interface_config& screen_colours();
// The attribute byte of a foreground 0-15 (blink bit 0x80 kept) on a background 0-7.
std::uint8_t text_attr(int fg, int bg);
// Writes the record as the file; 1, or -1 (with its message box) when it cannot.
std::int16_t create_config(const char* file_name, interface_config* c);

void clear_screen();
// Mode 1 draws text as the banner on row 1, mode 0 clears row 1; -1 when the text is too
// long (80 characters or more).
std::int16_t show_banner(int mode, const char* text);
void park_cursor();
// A framed box of rows; column or row -1 centres it. Returns the width of the widest row.
std::int16_t draw_text_box(int column, int row, int press_key, int background, int text_color,
                           int frame_color, const text_row* rows, int count);
// A paragraph (at most 25 lines) in a box; negative when it cannot be retrieved.
std::int16_t show_paragraph_box(int column, int row, int wait, int background, int text_color,
                                int frame_color, const char* index_file, const char* paragraph_name);
// One line of message in a centred box in the message colours, until a key or a click;
// the screen under it comes back afterwards.
void show_error_box(const char* message);
// show_error_box with a printf-style message.
void show_error_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The next key's character code (0 for an extended key, whose scan code stays waiting),
// 1 for a click of the left or middle button, 2 for the right one.
int wait_key_or_click();
// A short tone, when the sound switch is on.
void beep();
// The sound switch beep asks (the options' sound option, handed over by the settings); the
// sound is on while none is set.
void set_sound_switch(bool (*sound_on)());
// Copy a rectangle of the screen (inclusive, two bytes per cell) to or from buffer.
void save_screen(int left, int top, int right, int bottom, std::uint8_t* buffer);
void restore_screen(int left, int top, int right, int bottom, const std::uint8_t* buffer);

// Flags of the active keys on the key bar.
inline constexpr int key_esc = 8, key_ctrl_home = 4, key_f2 = 2, key_f1 = 1;
void draw_key_bar(int flags);
// The framed input line on rows row to row + 3; the cursor is left in its field, which
// spans columns 7 to 75.
inline constexpr int prompt_field_width = 69;
void prompt_line(int row, const char* prompt);
// Asks for one line on the input line and scans it with format into result (one
// conversion; give %s a width that fits the result). The answer takes at most the field's
// width. Returns the number of fields scanned.
std::int16_t prompt_and_scan(int row, const char* prompt, const char* format, void* result);
// 0 for "no", 1 for "yes"; the answer is asked until one is chosen.
std::int16_t ask_yes_no(const char* question, int default_answer);
std::int16_t confirm_exit();
