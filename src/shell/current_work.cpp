#include "shell/current_work.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "charts/chart_file.h"
#include "consult/consult.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "screen/filename.h"
#include "screen/primitives.h"
#include "search/pattern_file.h"
#include "settings/printer_menu.h"
#include "shell/startup.h"
#include "shell/status.h"

namespace shell {

namespace {

status_record& work = current_status;

// Names that do not fit their 20-byte field were refused before they got here.
void set_field(char (&field)[20], const char* text) {
    const std::size_t n = std::min(std::strlen(text), sizeof field - 1);
    std::memmove(field, text, n);
    field[n] = '\0';
}

void forget_search() {
    work.search_state = search_state::none;
    work.pattern_count = 0;
}

// Why the raw data file named last could not be opened (errno; 0 when it could).
int raw_data_error = 0;

// Why the chart is no chart to use, said again (with the way back) when an item that needs
// it is chosen.
std::string refusal_text;

// A message box's text ("\n***** ... *****\n") with the ways to set the chart up again.
// With the raw data file preset on the command line item A is disabled: leaving the option
// menu sets the chart up again as well.
std::string with_way_back(std::string text) {
    const std::string end = " *****\n";
    if (text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0)
        text.resize(text.size() - end.size());
    return text + "; choose the raw data file again, or open and leave Chart Options, to set it up again" + end;
}

// The chart is no chart to use: the panel shows it as not valid and C to F read nothing.
void chart_not_ready(const std::string& why) {
    work.chart_ready = 0;
    work.setup_failed = 1;
    refusal_text = why.empty() ? std::string() : with_way_back(why);
}

std::string reason_text(int error) { return error ? platform::file_error_text(error) : std::string("no reason given"); }

void set_up(bool keep_search) {
    if (!keep_search) forget_search();
    work.valid_chart = check_raw_data(work.raw_data_file, work.chart_type);
    work.chart_ready = 0;
    work.setup_failed = 0;
    if (!(work.raw_data_ok && work.chart_type_selected && work.valid_chart)) return;
    const std::int16_t result = setup_chart(work.chart_type, work.raw_data_file, work.chart_file, 0);
    const int error = last_setup_error();
    if (result > 0) {
        work.chart_ready = 1;
        return;
    }
    const std::string text = setup_failure_text(result, error, work.chart_type, work.raw_data_file, work.chart_file);
    chart_not_ready(text);
    if (!text.empty()) show_error_box(text.c_str());
}

}  // namespace

void reset_current_work() {
    work = status_record{};
    work.search_not_applicable = 1;
    set_field(work.search_config_file, "qvz.cfg");
    set_field(work.pattern_file, "mlox.pat");
    set_field(work.chart_file, "mlox.cht");
}

void set_chart_file(const char* name) { set_field(work.chart_file, name); }

void set_raw_data_file(const char* name) {
    set_field(work.raw_data_file, name);
    errno = 0;
    work.raw_data_ok = static_cast<std::int16_t>(file_exists(work.raw_data_file));
    raw_data_error = work.raw_data_ok ? 0 : errno;
}

void tell_if_raw_data_unreadable() {
    // A name of nothing leaves the panel's "Data Missing" to say it; a name of something
    // that cannot be read as a file (a directory, a named pipe, a device, a file without
    // read permission) is said with the reason.
    if (work.raw_data_ok || work.raw_data_file[0] == '\0' || raw_data_error == 0 || raw_data_error == ENOENT)
        return;
    char text[200];
    std::snprintf(text, sizeof text, "\n***** ERROR!  \"%s\" cannot be read as raw data: %s *****\n",
                  work.raw_data_file, platform::file_error_text(raw_data_error).c_str());
    show_error_box(platform::utf8_to_cp437(text).c_str());
}

void set_chart_type(const char* name) {
    set_field(work.chart_type, name);
    work.chart_type_selected = is_chart_type(work.chart_type);
    work.search_not_applicable = is_diagram_type(work.chart_type) ? 1 : 0;
}

void record_chart_type_choice(const chart_type_choice& choice, const char* name) {
    if (choice.named) {
        set_field(work.chart_type, name);
        work.chart_type_selected = 1;
    }
    if (choice.search_applicable >= 0) work.search_not_applicable = choice.search_applicable ? 0 : 1;
}

void check_again() { set_up(false); }

void set_up_again() {
    // The set-up draws its notice over the screen; the menu's screen comes back after it.
    std::uint8_t saved[4001];
    save_screen(1, 1, 80, 25, saved);
    set_up(true);
    restore_screen(1, 1, 80, 25, saved);
}

void choose_raw_data_file() {
    char answer[20] = {};
    get_file_name(answer, sizeof answer, "Enter Raw Data File Name  (<Enter> for Menu)", 12, 10, 35);
    set_raw_data_file(answer[0] != '\0' ? answer : work.raw_data_file);
    tell_if_raw_data_unreadable();
    check_again();
}

void choose_chart_type() {
    char name[20];
    set_field(name, work.chart_type);
    record_chart_type_choice(select_chart_type(name), name);
    tell_if_unavailable();
    check_again();
}

void tell_if_unavailable() {
    const char* type = work.chart_type;
    if (work.chart_type_selected && is_chart_type(type) && !chart_type_available(type)) {
        clear_screen();  // not over the boxes of the dialog just left
        // Shown inside its box: the console form's line feeds are left out.
        std::string text = chart_unavailable_text(type);
        while (!text.empty() && text.front() == '\n') text.erase(text.begin());
        while (!text.empty() && text.back() == '\n') text.pop_back();
        show_error_box((" " + text + " ").c_str());
    }
}

bool chart_file_usable() {
    if (!work.chart_ready || !work.valid_chart || work.setup_failed) {
        beep();
        // A chart whose set-up failed, or whose file was refused, says why again.
        if (work.setup_failed && !refusal_text.empty()) show_error_box(refusal_text.c_str());
        return false;
    }
    int error = 0;
    const chart_origin origin = chart_file_origin(work.chart_type, work.chart_file, work.raw_data_file, &error);
    if (origin == chart_origin::same) return true;
    std::string text = "\n***** ERROR!  The chart file \"" + std::string(work.chart_file) + "\" ";
    switch (origin) {
        case chart_origin::missing: text += "is missing (" + reason_text(error) + ")"; break;
        case chart_origin::unreadable: text += "cannot be read (" + reason_text(error) + ")"; break;
        default: text += "was not made from \"" + std::string(work.raw_data_file) + "\""; break;
    }
    text += " *****\n";
    chart_not_ready(text);
    show_error_box(refusal_text.c_str());
    return false;
}

void show_current_chart() {
    if (!chart_file_usable()) return;
    show_chart(work.chart_type, work.chart_file, 0, 0, "", "", 0);
}

namespace {

bool printer_driver_loaded(int printer_type) {
    return printer_type >= 0 && printer_type < 10 && work.printer_driver_loaded[printer_type] != 0;
}

void set_printer_driver_loaded(int printer_type) {
    if (printer_type >= 0 && printer_type < 10) work.printer_driver_loaded[printer_type] = 1;
}

}  // namespace

void open_printer_menu() {
    printing_work w;
    w.chart_ready = work.chart_ready != 0;
    w.chart_type = work.chart_type;
    w.raw_data_file = work.raw_data_file;
    w.chart_file = work.chart_file;
    w.driver_loaded = printer_driver_loaded;
    w.set_driver_loaded = set_printer_driver_loaded;
    w.show_on_screen = show_current_chart;
    printer_menu(w);
}

void run_pattern_search(search_length length) {
    if (!chart_file_usable()) {
        forget_search();
        return;
    }
    const bool short_search = length == search_length::short_search;
    work.short_search = short_search ? 1 : 0;
    set_field(work.pattern_file, "mlox.pat");
    const std::int16_t result =
        search_patterns(work.chart_type, work.chart_file, work.pattern_file, work.search_config_file, length);
    work.search_aborted = result == search_stopped ? 1 : 0;
    work.search_state = state_after_search(result, length);
    work.pattern_count = result < 0 ? 0 : static_cast<std::int16_t>(count_pattern_lines(work.pattern_file));
}

void run_short_search() { run_pattern_search(search_length::short_search); }
void run_long_search() { run_pattern_search(search_length::long_search); }

void end_search_items() { work.search_aborted = 0; }

void retrieve_pattern_file() {
    char answer[20] = {};
    get_file_name(answer, sizeof answer, "Enter The Pattern Filename To Retrieve From (<ENTER> for Menu)", 18, 10,
                  20);
    work.pattern_file_retrieved = 0;
    if (!file_exists(answer)) return;
    work.pattern_file_retrieved = 1;
    work.search_state = search_state::retrieved;
    set_field(work.pattern_file, answer);
}

void use_demonstration_patterns(const char* name) {
    set_field(work.pattern_file, name);
    work.search_state = file_exists(work.pattern_file) ? search_state::demonstration : search_state::none;
}

void summarize_patterns() {
    show_pattern_summary(work.pattern_file, consult_pattern_tables(), &work.pattern_count);
}

}  // namespace shell
