// The option menu: the status block of the current options, toggles, value prompts and
// the font menus; the chart is rebuilt with the new options when the menu closes.
#include "settings/options.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/console.h"
#include "screen/menu.h"
#include "screen/paragraph_table.h"
#include "screen/primitives.h"
#include "screen/screen_state.h"
#include "settings/config_files.h"
#include "settings/current_settings.h"
#include "settings/sub_menu.h"

namespace {

// The paragraphs of the option menu and its sub-menus, with the room each has.
enum Para { OPTION_MENU, CL_TEXT, CL_MENU, OD_TEXT, OD_MENU, FONT_TEXT, FONT_MENU, FONTSIZE_TEXT, FONTSIZE_MENU, TEXT_TEXT, PARA_COUNT };
constexpr paragraph_slot kSlots[PARA_COUNT] = {
    {"mlox_scr.ind", "OPTION_MENU", 17},  {"mlox_scr.ind", "CL_TEXT", 5},       {"mlox_scr.ind", "CL_MENU", 8},
    {"mlox_scr.ind", "OD_TEXT", 5},       {"mlox_scr.ind", "OD_MENU", 5},       {"mlox_scr.ind", "FONT_TEXT", 4},
    {"mlox_scr.ind", "FONT_MENU", 5},     {"mlox_scr.ind", "FONTSIZE_TEXT", 4}, {"mlox_scr.ind", "FONTSIZE_MENU", 12},
    {"mlox_scr.ind", "TEXT_TEXT", 4},
};

}  // namespace

struct options_screen {
    std::unique_ptr<ParagraphTable> paragraphs;
    text_row status[17];
};

namespace {

options_screen* work = nullptr;

ParagraphTable& menu() { return *work->paragraphs; }

const char* state_word(int flag) { return flag ? "ON" : "OFF"; }

// Every line of the status block is at most as wide as its title lines: a wider line widens
// the description box and pushes the item box off the right edge of the screen.
constexpr std::size_t status_width = 36;

// A text field in its 16-column slot: longer texts (a long directory, a foreign file's
// bytes) are cut, a directory keeping its end.
std::string in_slot(const char* text, bool keep_end = false, std::size_t width = 16) {
    std::string t = text;
    if (t.size() <= width) return t;
    return keep_end ? "..." + t.substr(t.size() - (width - 3)) : t.substr(0, width);
}

// " (mu = %f  sigma = %f)" and its kin, with fewer digits when the two values are too wide.
void two_values(char* line, const char* first, float a, const char* second, float b) {
    char f[64];
    for (const char* format : {"%f", "%.6g", "%.3g"}) {
        std::snprintf(f, sizeof f, " (%s = %s  %s = %s)", first, format, second, format);
        std::snprintf(line, row_bytes, f, a, b);
        if (std::strlen(line) <= status_width) return;
    }
}

void load_paragraphs() {
    if (work->paragraphs) work->paragraphs->reload();
    else work->paragraphs = ParagraphTable::load(kSlots, "load_options_cfg() for the option screen");
    std::snprintf(work->status[0], row_bytes, "      CURRENT OPTIONS SETTINGS    ");
    std::snprintf(work->status[1], row_bytes, "------------------------------------");
    work->status[2][0] = '\0';
}

// Rewrites an item line addressed by its letter's position, when the menu has that line.
void set_item(char letter, char key, const char* label, int flag) {
    int i = letter - 'A';
    if (i >= menu().count(OPTION_MENU)) return;
    std::snprintf(menu().rows(OPTION_MENU)[i], row_bytes, "%c. %s %s", key, label, state_word(flag));
}

// "nan", "inf" and numbers beyond the float range scan, but are no value for a limit.
// The font menu under a header of its own: sub-items A to E choose fonts 0 to 4 and
// name them with the item's text; Esc leaves both unchanged.
template <std::size_t N>
void choose_font(Para header, const char* help, std::int16_t& cursor, std::int16_t& font, char (&name)[N]) {
    char chosen[50] = {};
    char k = sub_menu(menu(), header, FONT_MENU, help, cursor, chosen);
    if (k < 'A' || k > 'E') return;
    font = static_cast<std::int16_t>(k - 'A');
    copy_item_name(name, N, chosen);
}

void prompt_float(int row, const char* text, float& field) {
    float value = field;
    if (prompt_and_scan(row, text, "%f", &value) == 1 && std::isfinite(value)) field = value;
}

}  // namespace

std::span<const paragraph_slot> option_menu_paragraphs() { return kSlots; }

void init_options_screen() {
    if (!work) {
        work = new (std::nothrow) options_screen{};
        if (!work) {
            platform::cputs("\nmalloc error in load_options_cfg() for the option screen\n");
            platform::getch();
            platform::exit_program(0);
        }
    }
    load_paragraphs();
}

void format_options_status(options_screen* w, options_config* o) {
    options_screen* saved = work;
    work = w;
    text_row* s = w->status;
    std::snprintf(s[3], row_bytes, "Control Limit Type  %16s", in_slot(o->control_limit_type).c_str());
    if (std::strcmp(o->control_limit_type, "User Defined") == 0)
        two_values(s[4], "mu", o->process_mean, "sigma", o->process_sigma);
    else
        s[4][0] = '\0';
    std::snprintf(s[5], row_bytes, "Upper/Lower Specs   %16s", state_word(o->show_specs));
    if (o->show_specs)
        two_values(s[6], "USL", o->upper_spec, "LSL", o->lower_spec);
    else
        s[6][0] = '\0';
    std::snprintf(s[7], row_bytes, "Process Potential   %16s", state_word(o->process_potential));
    std::snprintf(s[8], row_bytes, "Detailed Statistics %16s", state_word(o->detailed_statistics));
    std::snprintf(s[9], row_bytes, "Eliminate Outliers  %16s", state_word(o->eliminate_outliers));
    std::snprintf(s[10], row_bytes, "Highlight Outliers  %16s", state_word(o->highlight_outliers));
    std::snprintf(s[11], row_bytes, "Outlier Definition  %16s", in_slot(o->outlier_definition).c_str());
    std::snprintf(s[12], row_bytes, "Enhanced Print      %16s", state_word(o->enhanced_print));
    std::snprintf(s[13], row_bytes, "Regression Line     %16s", state_word(o->regression_line));
    std::snprintf(s[14], row_bytes, "Default Directory   %16s", in_slot(o->default_directory, true).c_str());
    std::snprintf(s[15], row_bytes, "Sound               %16s", state_word(o->sound));
    if (o->title_font_size != 0)
        std::snprintf(s[16], row_bytes, "Titles Font  %18s   %2d", in_slot(o->title_font_name, false, 18).c_str(),
                      o->title_font_size);
    else
        std::snprintf(s[16], row_bytes, "Titles Font  %18s Auto", in_slot(o->title_font_name, false, 18).c_str());

    // An item names the state that choosing it sets; the status block shows the current one.
    // Items E to H can never be chosen, yet they read the same way.
    set_item('C', 'C', "Show USL/LSL", !o->show_specs);
    set_item('J', 'J', "Enhanced Print", !o->enhanced_print);
    set_item('K', 'K', "Regression Line", !o->regression_line);
    set_item('M', 'M', "Sound", !o->sound);
    const char disabled = static_cast<char>(254);
    set_item('E', disabled, "Process Potential", !o->process_potential);
    set_item('F', disabled, "Detailed Statistics", !o->detailed_statistics);
    set_item('G', disabled, "Eliminate Outliers", !o->eliminate_outliers);
    set_item('H', disabled, "Highlight Outliers", !o->highlight_outliers);
    work = saved;
}

options_screen* options_work_record() { return work; }

const char* options_status_line(const options_screen* w, int line) {
    return line >= 1 && line <= 17 ? w->status[line - 1] : "";
}

void options_menu() {
    if (!work) init_options_screen();
    options_config* o = optcfg;
    // Items E to I and L are shown but can never be chosen.
    for (char letter : {'E', 'F', 'G', 'H', 'I', 'L'}) {
        int i = letter - 'A';
        if (i < menu().count(OPTION_MENU)) menu().rows(OPTION_MENU)[i][0] = static_cast<char>(254);
    }
    std::int16_t cursor = 0, string_cursor = 0, font_cursor = 0;
    for (bool open = true; open;) {
        format_options_status(work, o);
        if (menu().count(OPTION_MENU) == 0) break;
        char key = select_menu_choice(&cursor, 6, 5, work->status, 17, menu().rows(OPTION_MENU),
                                      menu().count(OPTION_MENU), kSlots[OPTION_MENU].index, "OPTION_HELP");
        char chosen[50] = {};
        switch (key) {
            case 'A':
                switch (sub_menu(menu(), CL_TEXT, CL_MENU, "CL_HELP", string_cursor)) {
                    case 'A': std::snprintf(o->control_limit_type, 21, "TABLE"); break;
                    case 'B': std::snprintf(o->control_limit_type, 21, "SIGMA(N)"); break;
                    case 'C': std::snprintf(o->control_limit_type, 21, "SIGMA(N-1)"); break;
                    case 'D': std::snprintf(o->control_limit_type, 21, "User Defined"); break;
                    default: break;
                }
                restore_screen(1, 1, 80, 25, screen_buffer);
                break;
            case 'B':
                prompt_float(12, "Enter The Process Average", o->process_mean);
                prompt_float(17, "Enter The Process Standard Deviation", o->process_sigma);
                restore_screen(1, 1, 80, 25, screen_buffer);
                break;
            case 'C': o->show_specs = !o->show_specs; break;
            case 'D':
                prompt_float(12, "Enter The Process Upper Specification Limit", o->upper_spec);
                prompt_float(17, "Enter The Process Lower Specification Limit", o->lower_spec);
                restore_screen(1, 1, 80, 25, screen_buffer);
                break;
            case 'J': o->enhanced_print = !o->enhanced_print; break;
            case 'K': o->regression_line = !o->regression_line; break;
            case 'M': o->sound = !o->sound; break;
            case 'N':
                choose_font(FONT_TEXT, "FONT_HELP", font_cursor, o->title_font, o->title_font_name);
                restore_screen(1, 1, 80, 25, screen_buffer);
                break;
            case 'O': {
                if (sub_menu(menu(), FONTSIZE_TEXT, FONTSIZE_MENU, "FONTSIZE_HELP", font_cursor, chosen) != 0) {
                    int size = 0;
                    // A size outside the font sizes would be drawn as nothing sensible.
                    if (std::sscanf(chosen, "%d", &size) == 1 && size >= 0 && size <= 10)
                        o->title_font_size = static_cast<std::int16_t>(size);
                }
                restore_screen(1, 1, 80, 25, screen_buffer);
                break;
            }
            case 'P': save_options_cfg("qvzopt.cfg", o); break;
            case 'R':
                choose_font(TEXT_TEXT, "TEXT_HELP", font_cursor, o->text_font, o->text_font_name);
                restore_screen(1, 1, 80, 25, screen_buffer);
                open = false;
                break;
            case 0: open = false; break;
            default: break;
        }
    }

    active_enhanced_print = o->enhanced_print;
    active_regression_line = o->regression_line;
}
