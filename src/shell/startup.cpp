#include "shell/startup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "charts/chart_select.h"
#include "consult/consult.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/tempfile.h"
#include "screen/paragraph.h"
#include "screen/primitives.h"
#include "screen/screen_state.h"
#include "settings/config_files.h"
#include "settings/options.h"
#include "settings/printer_menu.h"
#include "shell/current_work.h"

using namespace platform;

const paragraph_file_pair paragraph_files[10] = {
    {"mlox_lsn.pgh", "mlox_lsn.ind"}, {"mlox_scr.pgh", "mlox_scr.ind"}, {"mlox_inf.pgh", "mlox_inf.ind"},
    {"qvz_xr.pgh", "qvz_xr.ind"},     {"qvz_pn.pgh", "qvz_pn.ind"},     {"qvz_p.pgh", "qvz_p.ind"},
    {"qvz_c.pgh", "qvz_c.ind"},       {"qvz_u.pgh", "qvz_u.ind"},       {"qvzpaper.pgh", "qvzpaper.ind"},
    {"mlox_man.pgh", "mlox_man.ind"},
};

int file_exists(const char* name) {
    if (!name || !*name) return 0;
    // A readable regular file (here, or one of the system's own); a directory, a named pipe
    // or a device is none.
    return is_readable_file(system_file(name)) ? 1 : 0;
}

namespace {

// A plain console line, one key, and the end of the program.
[[noreturn]] void fail_at_start(const char* text, int status) {
    cputs(text);
    getch();
    exit_program(status);
}

void set_banner(const char* text) { std::snprintf(banner_text, sizeof banner_text, "%s", text); }

void show_loading_box() {
    static text_row rows[10] = {
        "       One Moment Please ...",
        "",
        "Loading QVZ Version 1.1  March 1992",
        "",
        "  Statistical process control workstation:",
        "  control charts, diagrams, pattern search",
        "  and consultation for the quality engineer.",
        "",
        "  Paragraph texts, charts and lessons are",
        "  loaded from the QVZ data directory.",
    };
    draw_text_box(-1, -1, 0, cfg->message_bg, cfg->message_text, cfg->message_frame, rows, 10);
    park_cursor();
}

void index_all_paragraph_files() {
    for (const auto& f : paragraph_files) {
        int r = index_paragraphs(f.paragraph_file, f.index_file);
        if (r >= 0) continue;
        if (r == -5) {
            char line[100];
            std::snprintf(line, sizeof line, "Lines in text file can have no more than %d characters.\n", 100);
            cputs(line);
        }
        getch();
        exit_program(0);
    }
}

void next_version_notice() {
    notice_rows = 0;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    int year = tm.tm_year + 1900, month = tm.tm_mon + 1;
    if (!((year == 1992 && month > 8) || year > 1992)) return;
    if (!file_exists("new_vers.sys")) return;
    notice_rows = 7;
    char text[80];
    std::snprintf(text, sizeof text, "System Date is %02d/%02d/%4d", month, tm.tm_mday, year);
    set_banner(text);
    clear_screen();
    beep();
    beep();
    show_paragraph_box(-1, -1, 1, 0, 14, 7, "mlox_scr.ind", "Next Version");
}

}  // namespace

void start_up() {
    screen_buffer = new (std::nothrow) std::uint8_t[4001];
    if (!screen_buffer) fail_at_start("\nmalloc error in main() for screen_buffer\n", 0);
    if (!cfg) {
        cfg = new (std::nothrow) interface_config{};
        if (!cfg) fail_at_start("\nMALLOC ERROR for cfg  core left = 0\n", 0);
    }
    system_up();

    // Temporary files of an earlier run that was killed before it could remove them.
    clean_stale_temp_files(".");
    if (!system_dirs().index.empty()) clean_stale_temp_files(system_dirs().index);
    clean_stale_temp_files(temp_directory());

    // The default pattern file exists and is empty at every start. It is replaced, never
    // opened for writing: a link or a named pipe in its place is refused with the reason.
    if (!write_file_atomic("mlox.pat", "", 0))
        show_error_message("\n***** ERROR!  Could not empty the pattern file \"mlox.pat\": %s *****\n",
                           file_error_text(errno).c_str());

    set_banner("QVZ Version 1.1    :    Loading Program");
    banner_on = 1;
    clear_screen();
    show_loading_box();

    shell::reset_current_work();
    index_all_paragraph_files();
    init_select_chart_type();
    load_printer_cfg();
    if (const std::string problem = printer_file_problem("qvzprint.cfg"); !problem.empty())
        show_error_message(" %s. ", problem.c_str());
    load_options_cfg();
    init_options_screen();
    init_printer_screen();
    init_show_consult_pats();
    next_version_notice();

    set_banner("QVZ Version 1.1    :    MAIN MENU");
    clear_screen();
}
