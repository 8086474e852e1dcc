// The main menu: the status panel of the current work, the actions, and the pattern-search
// submenu. Every action runs to completion and returns here.
#include "shell/main_menu.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "charts/chart_file.h"
#include "charts/chart_select.h"
#include "consult/consult.h"
#include "editor/file_manager.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "screen/filename.h"
#include "screen/hypertext.h"
#include "screen/menu.h"
#include "screen/mouse.h"
#include "screen/paragraph.h"
#include "screen/paragraph_table.h"
#include "screen/primitives.h"
#include "screen/screen_state.h"
#include "search/search.h"
#include "settings/current_settings.h"
#include "settings/options.h"
#include "shell/current_work.h"
#include "shell/demonstration.h"
#include "shell/startup.h"
#include "shell/status.h"

using namespace platform;

namespace {

// Written over the first character of a menu row to switch the item off. That character is also
// the choice main_menu switches on, and no case there has this value. It does not fit a signed
// char, hence the casts.
constexpr std::uint8_t kDisabled = 254;



// The main menu's paragraphs: its items, and the pattern-search submenu's items and header.
enum MainPara { TOP_MENU_RESPONSES, FIND_PAT_MENU, FIND_PAT_TEXT, MAIN_PARA_COUNT };
// Indexed by MainPara, so the entries must stay in the enum's order.
constexpr paragraph_slot kSlots[MAIN_PARA_COUNT] = {
    {"mlox_scr.ind", "TOP_MENU_RESPONSES", 12},
    {"mlox_scr.ind", "FIND_PAT_MENU", 6},
    {"mlox_scr.ind", "FIND_PAT_TEXT", 2},
};

// The main menu's screen record.
struct MainScreen {
    std::unique_ptr<ParagraphTable> paragraphs;
    text_row status[17];
    char help[2][100];
    char find_help[2][100];

    text_row* responses() { return paragraphs->rows(TOP_MENU_RESPONSES); }
    std::int16_t response_count() const { return paragraphs->count(TOP_MENU_RESPONSES); }
    const text_row* find_menu() const { return paragraphs->rows(FIND_PAT_MENU); }
    std::int16_t find_count() const { return paragraphs->count(FIND_PAT_MENU); }
};

void set_row(text_row& row, const char* text) { std::snprintf(row, row_bytes, "%s", text); }

void fill_screen_record(MainScreen& s) {
    s.paragraphs = ParagraphTable::load(kSlots, "main for scr");
    std::snprintf(s.help[0], 100, "mlox_scr.ind");
    std::snprintf(s.help[1], 100, "TOP_MENU_HELP");
    std::snprintf(s.find_help[0], 100, "mlox_scr.ind");
    std::snprintf(s.find_help[1], 100, "FIND_PAT_HELP");

    // Rows 3, 4, 6, 8 and 9 are placeholders that update_status_panel rewrites; the others stay as
    // set here. main_menu shows the first 10 rows plus notice_rows more, so notice_rows must not
    // exceed the 7 rows that follow them.
    static const char* const rows[17] = {
        "         CURRENT STATUS",
        "----------------------------------",
        "",
        "Raw Data File",
        "Chart Type",
        "",
        "Valid Chart?",
        "",
        "Pattern Search",
        "# Patterns",
        "----------------------------------",
        "QVZ Version 1.2 is Scheduled For",
        "Release In September 1992.",
        "",
        "Contact:",
        "  QVZ Quality Software Support",
        "  support@qvz.example",
    };
    for (int i = 0; i < 17; ++i) set_row(s.status[i], rows[i]);
}

// Runs one choice and returns to the main menu. The cursor belongs to the caller, so the submenu
// reopens where it was left.
void pattern_search_submenu(MainScreen& s, std::int16_t& cursor) {
    char result[3][50] = {};
    if (s.find_count() > 0) {
        // The menu gets a copy because the loaded rows are const here. There is room for 6 rows,
        // so the paragraph must not be longer.
        text_row responses[6];
        std::memcpy(responses, s.find_menu(), sizeof(text_row) * static_cast<std::size_t>(s.find_count()));
        select_menu(&cursor, 35, 13, nullptr, 0, responses, s.find_count(), s.find_help, -1, result, "single");
    }
    char answer[20] = {};
    switch (result[0][0]) {
        case '1':
            shell::run_short_search();
            break;
        case '2':
            shell::run_long_search();
            break;
        case '3':
            shell::retrieve_pattern_file();
            break;
        case '4':
            if (current_status.search_state == search_state::none) {
                beep();
                break;
            }
            get_file_name(answer, sizeof answer, "Enter The Pattern Filename To Save To (<ENTER> for Menu)", 18, 10,
                          20);
            // The patterns never replace the raw data file they were found in.
            if (answer[0] != '\0' && platform::same_file(answer, current_status.raw_data_file)) {
                char text[200];
                std::snprintf(text, sizeof text,
                              "\n***** ERROR!  \"%s\" is the raw data file of the chart; save the patterns under "
                              "another name *****\n",
                              answer);
                // File names are held as UTF-8, while the text screen takes CP437.
                show_error_box(platform::utf8_to_cp437(text).c_str());
                break;
            }
            if (answer[0] != '\0' && !platform::copy_file(current_status.pattern_file, answer)) {
                char text[200];
                std::snprintf(text, sizeof text, "\n***** ERROR!  Could not save the patterns to \"%s\": %s *****\n",
                              answer, file_error_text(errno).c_str());
                show_error_box(platform::utf8_to_cp437(text).c_str());
            }
            break;
        case '5':
            if (current_status.search_state == search_state::none) {
                beep();
                break;
            }
            shell::summarize_patterns();
            break;
        default:
            break;
    }
    shell::end_search_items();
    // A search that could not be done (it said why) has no patterns to sum up.
    bool search_not_done =
        (result[0][0] == '1' || result[0][0] == '2') && current_status.search_state == search_state::none;
    if (search_not_done) return;
    // retrieve_pattern_file clears pattern_file_retrieved before it looks for the file, so a
    // failed retrieval leads to no summary here.
    if (cursor == 0 || cursor == 1 || (cursor == 2 && current_status.pattern_file_retrieved == 1))
        shell::summarize_patterns();
}

// The command-line preset: up to three arguments name the raw data file, the chart type
// and the pattern file.
void apply_preset(int argc, char** argv, MainScreen& s, std::int16_t& cursor) {
    // The show runs to its end before anything is preset. Without a seconds argument, or with one
    // that is no number, the delay is 0.
    if (argc > 1 && std::strcmp(argv[1], "-d") == 0) shell::chart_slide_show(argc > 2 ? std::atoi(argv[2]) : 0);
    shell::set_chart_file("mlox.cht");
    if (argc < 2) return;
    shell::set_raw_data_file(argv[1]);
    shell::tell_if_raw_data_unreadable();
    if (current_status.raw_data_ok) {
        // The menu opens on item B with A switched off. update_status_panel rewrites only rows 2
        // to 5, so rows 0 and 1, once switched off, stay off for the rest of this main_menu call;
        // the next call loads the paragraphs again.
        cursor = 1;
        if (s.response_count() > 0) s.responses()[0][0] = static_cast<char>(kDisabled);
    }
    if (argc < 3) return;
    shell::set_chart_type(argv[2]);
    shell::tell_if_unavailable();
    // Checks the file against the type, so it comes after both are set. It also forgets any
    // search, so the stored patterns must be named after it, not before.
    shell::check_again();
    // A failed set-up does not count as a chart that is ready.
    const bool all_set = current_status.raw_data_ok && current_status.chart_ready && current_status.valid_chart &&
                         current_status.chart_type_selected;
    if (all_set) {
        cursor = 2;
        if (s.response_count() > 1) s.responses()[1][0] = static_cast<char>(kDisabled);
    }
    if (argc < 4) return;
    if (current_status.chart_ready == 1) {
        // The first call names the file and sets search_state; the second reads that file and
        // fills pattern_count.
        shell::use_demonstration_patterns(argv[3]);
        shell::summarize_patterns();
        if (current_status.search_state != search_state::none && all_set && s.response_count() > 3)
            s.responses()[3][0] = static_cast<char>(kDisabled);
    }
}

// A name given on the command line must fit the status field it goes into; a longer one
// is refused rather than cut (a cut name could name another file).
bool arguments_fit(int argc, char** argv) {
    // Lengths are in bytes, since a status field holds 20 with its terminator. Only the three
    // arguments the preset uses are looked at.
    for (int i = 1; i < argc && i <= 3; ++i) {
        const std::size_t n = std::strlen(argv[i]);
        if (n > 19) {
            // The message box's line holds at most 72 characters: the name is shortened.
            char text[160];
            // A name of 20 characters is shown whole; from 21 on it becomes its first 17 and three
            // dots, again 20, which keeps the line at 70 characters.
            std::snprintf(text, sizeof text, "\n Command line not used: \"%.*s%s\" has over 19 characters \n",
                          n > 20 ? 17 : 20, argv[i], n > 20 ? "..." : "");
            show_error_box(text);
            return false;
        }
    }
    return true;
}

}  // namespace

std::span<const paragraph_slot> main_menu_paragraphs() { return kSlots; }

// Works out both the panel and the enabled items afresh from current_status, so an action need
// only change the record and the next pass of main_menu shows it. The caller supplies at least 10
// status rows and 6 responses.
void update_status_panel(text_row* status, text_row* responses) {
    const status_record& c = current_status;
    // Names are right-aligned in 14 columns: run.gph gets 7 blanks before it. A longer name, up to
    // 19 characters, widens the row instead of being cut.
    if (c.raw_data_ok)
        std::snprintf(status[3], row_bytes, "Raw Data File      %14.19s", platform::utf8_to_cp437(c.raw_data_file).c_str());
    else
        set_row(status[3], "Raw Data File       <Not  Selected>");
    if (c.chart_type_selected)
        std::snprintf(status[4], row_bytes, "Chart Type         %14.19s", c.chart_type);
    else
        set_row(status[4], "Chart Type          <Not  Selected>");
    bool has_type = c.chart_type_selected != 0;
    // valid_chart records only the check of the data against the type, so it can still be set
    // after a failed set-up. The failure must be tested first, or the panel would say Yes.
    if (c.valid_chart && c.setup_failed) set_row(status[6], "Valid Chart?                   No");
    else if (c.valid_chart) set_row(status[6], "Valid Chart?                  Yes");
    else if (c.raw_data_ok && has_type) set_row(status[6], "Valid Chart?     Data,Type Invalid");
    else if (c.raw_data_ok) set_row(status[6], "Valid Chart?          Type Missing");
    else if (has_type) set_row(status[6], "Valid Chart?          Data Missing");
    else set_row(status[6], "Valid Chart?     Data,Type Missing");

    // The letters are put back first; otherwise an item switched off once would never come on
    // again. The rules below only switch items off.
    responses[2][0] = 'C';
    responses[3][0] = 'D';
    responses[4][0] = 'E';
    responses[5][0] = 'F';
    const char off = static_cast<char>(kDisabled);
    // A failed set-up does not switch these off, because valid_chart stays set; choosing C then
    // repeats the reason through chart_file_usable.
    if (!c.valid_chart) responses[2][0] = responses[3][0] = responses[4][0] = responses[5][0] = off;
    if (c.search_state == search_state::none) responses[4][0] = responses[5][0] = off;
    // With D off, the stored patterns stay current until check_again resets search_state.
    if (c.search_state == search_state::demonstration) responses[3][0] = off;
    if (c.search_not_applicable) {
        set_row(status[8], "Pattern Search            N/A      ");
        set_row(status[9], "# Patterns                N/A      ");
        responses[3][0] = responses[4][0] = responses[5][0] = off;
        return;
    }
    switch (c.search_state) {
        case search_state::none: set_row(status[8], "Pattern Search      <Not Completed>"); break;
        case search_state::short_done: set_row(status[8], "Pattern Search    Complete (Short)"); break;
        case search_state::long_done: set_row(status[8], "Pattern Search    Complete (Long)"); break;
        case search_state::aborted: set_row(status[8], "Pattern Search    Complete (Abort)"); break;
        case search_state::retrieved: std::snprintf(status[8], row_bytes, "Pattern Search     %14.19s", platform::utf8_to_cp437(c.pattern_file).c_str()); break;
        case search_state::demonstration: std::snprintf(status[8], row_bytes, "Pattern Search (DEMO)%12.19s", platform::utf8_to_cp437(c.pattern_file).c_str()); break;
        default: break;
    }
    if (c.search_state != search_state::none)
        std::snprintf(status[9], row_bytes, "# Patterns         %14d", c.pattern_count);
    else
        set_row(status[9], "# Patterns          <Not Completed>");
}

// Serves both the program proper and each pass of the demonstration menu, so a normal exit returns
// to the caller instead of ending the program. Both cursors live outside the loop, so each menu
// reopens at its last position.
void main_menu(int argc, char** argv) {
    std::snprintf(banner_text, sizeof banner_text, "QVZ Version 1.1    :    MAIN MENU");
    clear_screen();
    auto* s = new (std::nothrow) MainScreen{};
    if (!s) {
        cputs("\nmalloc error in main for scr\n");
        getch();
        exit_program(0);
    }
    fill_screen_record(*s);
    std::int16_t cursor = 0, find_cursor = 0;
    // If one name is too long, the whole command line is dropped: a count of 1 makes apply_preset
    // set only the chart file name and leave the items on.
    if (arguments_fit(argc, argv)) apply_preset(argc, argv, *s, cursor);
    else apply_preset(1, argv, *s, cursor);
    clear_screen();

    for (;;) {
        clear_screen();
        update_status_panel(s->status, s->responses());
        char result[3][50] = {};
        // With too few rows no menu is shown; the forced q leads to the exit question, and
        // refusing it brings the error again.
        if (s->response_count() < 6) {
            show_error_box("\n***** ERROR!  The main menu's texts are missing from \"mlox_scr.pgh\" *****\n");
            result[0][0] = 'q';
        } else {
            select_menu_scrolled(&cursor, 4, 6, s->status, 10 + notice_rows, s->responses(), s->response_count(), s->help,
                                 -1, result, "single", s->response_count());
        }
        // The choices are the first characters of the loaded rows, so the paragraph text and these
        // cases must agree.
        switch (static_cast<unsigned char>(result[0][0])) {
            case 'A':
                shell::choose_raw_data_file();
                break;
            case 'B':
                shell::choose_chart_type();
                break;
            case 'C':
                shell::show_current_chart();
                break;
            case 'D':
                if (current_status.valid_chart && !current_status.search_not_applicable)
                    pattern_search_submenu(*s, find_cursor);
                else
                    beep();
                break;
            case 'E':
                if (current_status.search_state != search_state::none && !current_status.search_not_applicable) {
                    // The chart is needed only when there are patterns to view, so with a count of
                    // 0 it is not checked and a text box is shown instead. chart_file_usable has
                    // already beeped or said why, hence the plain break.
                    if (current_status.pattern_count > 0 && !shell::chart_file_usable()) break;
                    if (current_status.pattern_count > 0)
                        view_patterns_menu(current_status.chart_type, current_status.chart_file,
                                           current_status.pattern_count, consult_pattern_tables());
                    else
                        show_paragraph_box(-1, -1, 1, cfg->info_bg, cfg->info_text, cfg->info_frame, "mlox_scr.ind",
                                           "view_in_control_chart");
                } else {
                    beep();
                }
                break;
            case 'F':
                if (current_status.search_state != search_state::none && !current_status.search_not_applicable) {
                    if (current_status.pattern_count > 0 && !shell::chart_file_usable()) break;
                    consult_patterns(current_status.chart_type, current_status.chart_file,
                                     current_status.pattern_count, consult_pattern_tables(), current_status.search_state);
                } else {
                    beep();
                }
                break;
            case 'G':
                show_banner(1, "QVZ Version 1.1  :  MORE INFORMATION");
                hypertext_window(-1, -1, "mlox_inf.ind", "MORE_INFO_MENU", 18, 0);
                clear_screen();
                mouse_show();
                break;
            case 'H':
                shell::open_printer_menu();
                clear_screen();
                break;
            case 'I':
                options_menu();
                // Done whether or not an option was changed, which makes leaving this menu a way
                // to set up a refused chart again.
                shell::set_up_again();
                clear_screen();
                break;
            case 'J': {
                // Starts at 0 so that only a change reported by the editor causes a new set-up,
                // which also discards the search result.
                int changed = 0;
                Call_QVZ_editor(&changed, current_status.raw_data_file, current_status.raw_data_ok != 0);
                if (changed) shell::check_again();
                break;
            }
            case 'q':
            // A result left empty asks to exit just like q.
            case 0:
                if (confirm_exit()) {
                    clear_screen();
                    // s is a plain pointer and this is the function's only return, so the record
                    // is released here; a refused exit keeps it for the next pass.
                    delete s;
                    mouse_hide();
                    set_cursor(CursorShape::normal);
                    textbackground(0);
                    textcolor(7);
                    clrscr();
                    return;
                }
                break;
            default:
                break;
        }
    }
}
