#include "screen/filename.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dir.h"
#include "screen/hypertext.h"
#include "screen/menu.h"
#include "screen/mouse.h"
#include "screen/paragraph.h"
#include "screen/primitives.h"
#include "screen/screen_state.h"

namespace {

constexpr int help_rows = 10;
constexpr int light_green = 10;

int attr(int fg, int bg) { return (fg & 0x0F) | ((bg & 0x07) << 4); }

void put_text(int x, int y, std::string_view s, int a) {
    for (std::size_t i = 0; i < s.size(); ++i)
        platform::put_cell(x + static_cast<int>(i), y, static_cast<std::uint8_t>(s[i]), static_cast<std::uint8_t>(a));
}

void draw_button(int column, int row, const char* label) {
    const int prompt_colour = cfg ? cfg->input_prompt : 14;
    const int bg = cfg ? cfg->input_bg : 5;
    put_text(column, row, std::string("   ") + label, attr(prompt_colour, bg));
    put_text(column, row, " ", attr(prompt_colour, bg));
    platform::put_cell(column + 1, row, 254, static_cast<std::uint8_t>(attr(light_green, bg)));
}

// The limit counts the bytes of the name's UTF-8 form, as it is stored in a 20-byte field;
// a name with letters beyond ASCII is told so, each of those letters taking 2 to 4 bytes.
void show_too_long(std::size_t limit, const std::string& name) {
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    char msg[160];
    if (ascii)
        std::snprintf(msg, sizeof msg, "***** File name too long: at most %zu characters *****", limit);
    else
        std::snprintf(msg, sizeof msg,
                      "***** File name too long: at most %zu bytes (a letter such as \x81 takes 2 or more) *****",
                      limit);
    show_error_box(msg);
}

}  // namespace

namespace {

bool same_letters(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

}  // namespace

std::int16_t file_type_listed(const char* name) {
    static const char* const excluded[] = {"EXE", "BGI", "COM", "PGH", "IND", "CHR", "SYS", "CFG", "PS", "OBJ"};
    // The work files QVZ writes in the user's directory (the current chart and patterns).
    if (std::strcmp(name, "mlox.pat") == 0 || std::strcmp(name, "mlox.cht") == 0) return 0;
    const char* dot = std::strchr(name, '.');
    if (!dot) return 1;
    for (const char* kind : excluded)
        if (same_letters(dot + 1, kind)) return 0;
    return 1;
}

std::int16_t menu_files(int column, int row, const char* pattern, std::string& name) {
    name.clear();
    std::unique_ptr<text_row[]> rows;
    text_row help[help_rows] = {};
    try {
        rows.reset(new text_row[picker_max_names]());
    } catch (const std::bad_alloc&) {
        platform::cputs("\nmalloc error in menu_files() \n");
        platform::getch();
        return -1;
    }
    std::int16_t help_count = retrieve_paragraph("mlox_scr.ind", "get_fname help", help, help_rows);
    if (help_count < 0) help_count = 0;

    std::string pat = pattern ? pattern : "";
    std::string dir;
    if (auto slash = pat.rfind('/'); slash != std::string::npos) {
        dir = pat.substr(0, slash + 1);
        pat = pat.substr(slash + 1);
    }
    std::vector<std::string> found;
    if (!platform::find_files(dir.empty() ? "" : dir, pat, found)) {
        std::string shown = dir.empty() ? "." : dir;
        if (shown.size() > 40) shown = "..." + shown.substr(shown.size() - 37);
        std::string msg = "***** ERROR!  Could not read directory \"" + shown + "\" in menu_files() *****";
        show_error_box(msg.c_str());
        return 1;
    }
    std::vector<std::string> names;
    for (auto& n : found)
        if (n.size() < static_cast<std::size_t>(row_bytes) && file_type_listed(n.c_str())) names.push_back(std::move(n));
    if (names.empty()) return 1;
    std::sort(names.begin(), names.end());
    if (names.size() > static_cast<std::size_t>(picker_max_names)) {
        char msg[100];
        std::snprintf(msg, sizeof msg, "***** %zu files match: only the first %d are listed *****", names.size(),
                      picker_max_names);
        show_error_box(msg);
        names.resize(picker_max_names);
    }
    // A name wider than the room right of the picker's position is shown shortened, so that
    // the list keeps its frame on the screen; the choice is taken by its index, whole.
    // Names on disk are UTF-8: each row shows what the screen can show of its name.
    const int room = std::max(8, platform::text_cols - 1 - (column + 10));
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string shown = platform::utf8_to_cp437(names[i]);
        if (shown.size() > static_cast<std::size_t>(room))
            std::snprintf(rows[i], row_bytes, "%.*s...", room - 3, shown.c_str());
        else
            std::snprintf(rows[i], row_bytes, "%s", shown.c_str());
    }

    std::int16_t cursor = 0;
    menu_result result[3] = {};
    std::int16_t r = select_menu_scrolled(&cursor, column, row, nullptr, 0, rows.get(), static_cast<int>(names.size()),
                                          help, help_count, result, "single", picker_visible);
    // The chosen row by its index: the menu's result entry is narrower than a long name and
    // padded with blanks, the name on disk is neither (a blank at its end is its own).
    if (r == 1 && cursor >= 0 && cursor < static_cast<int>(names.size()))
        name = dir + names[static_cast<std::size_t>(cursor)];
    return 1;
}

std::int16_t menu_files(int column, int row, const char* pattern, char* name, std::size_t name_size) {
    std::string chosen;
    std::int16_t r = menu_files(column, row, pattern, chosen);
    if (name_size == 0) return r;
    if (chosen.size() >= name_size) {
        show_too_long(name_size - 1, chosen);
        chosen.clear();
    }
    std::snprintf(name, name_size, "%s", chosen.c_str());
    return r;
}

void get_file_name(char* name, std::size_t name_size, const char* prompt, int row, int picker_row,
                   int picker_column) {
    if (name_size == 0) return;
    name[0] = '\0';
    for (;;) {
        mouse_set_window(0, 0, 24, 79);
        mouse_clear_buttons();
        mouse_set_position(static_cast<std::int16_t>(row + 2), 73);
        mouse_show();
        prompt_line(row, prompt);
        const int field_attr = platform::current_attr();
        draw_button(4, row + 3, "Help");
        draw_button(73, row + 3, "Menu");
        platform::textattr(field_attr);
        platform::gotoxy(7, row + 2);
        platform::set_cursor(platform::CursorShape::solid);

        std::string answer;
        bool cancelled = false, untypable = false;
        for (;;) {
            if (platform::kbhit()) {
                // The name is taken whole, blanks and all (a blank is part of a good name);
                // only a line of nothing but blanks is no answer. Typed in the screen's
                // characters, it is opened by its UTF-8 form, the form names have on disk.
                std::string line = platform::read_line(file_name_field, &untypable);
                if (line.find_first_not_of(" \t") != std::string::npos) answer = platform::cp437_to_utf8(line);
                break;
            }
            std::int16_t button, mrow, mcol;
            if (mouse_get_click(&button, &mrow, &mcol)) {
                const int r1 = mrow + 1, c1 = mcol + 1;
                if (button == 1) {
                    cancelled = true;
                    break;
                }
                if (r1 == row + 3 && c1 >= 73 && c1 <= 75) break;  // "Menu": an empty answer
                if (r1 == row + 3 && c1 >= 4 && c1 <= 6) {
                    platform::set_cursor(platform::CursorShape::off);
                    hypertext_window(-1, -1, "mlox_scr.ind", "get_fname help1", 15, 0);
                    platform::textattr(field_attr);
                    platform::gotoxy(7, row + 2);
                    platform::set_cursor(platform::CursorShape::solid);
                }
                continue;
            }
            if (mouse_moved(&mrow, &mcol)) mouse_show();
        }
        if (cancelled) return;
        // A name typed with a character the field could not take lacks it: it is refused
        // rather than taken cut. The list shows every name.
        if (untypable) {
            show_error_box("***** A character of that name cannot be typed here: choose the file from the "
                           "list (Enter on an empty line) *****");
            continue;
        }
        if (answer.empty()) answer = "*.*";
        if (answer.find('*') != std::string::npos) {
            std::string chosen;
            menu_files(picker_column, picker_row, answer.c_str(), chosen);
            answer = chosen;
        }
        if (answer.size() >= name_size) {
            show_too_long(name_size - 1, answer);
            continue;
        }
        std::snprintf(name, name_size, "%s", answer.c_str());
        return;
    }
}
