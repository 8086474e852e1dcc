#include "search/search.h"

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "charts/chart_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "screen/primitives.h"
#include "search/pattern_file.h"
#include "search/pattern_list.h"
#include "search/search_config.h"
#include "search/series_search.h"
#include "screen/screen_state.h"

namespace {

int poll_interval_ms = 100;



void write_at(int x, int y, const char* text, int attr) {
    for (int k = 0; text[k] && x + k <= platform::text_cols; ++k)
        platform::put_cell(x + k, y, static_cast<std::uint8_t>(text[k]), static_cast<std::uint8_t>(attr));
}

void set_row(text_row& row, const char* text) {
    std::snprintf(row, sizeof row, "%s", text);
}


// The progress window: five rows centred in the information-box colours.
void draw_progress_window(const char* chart_name, const char* last_row) {
    const interface_config& c = screen_colours();
    text_row rows[5];
    set_row(rows[0], "Please Wait ........");
    std::snprintf(rows[1], sizeof rows[1], "Searching %s Chart for out-of-control patterns.", chart_name);
    set_row(rows[2], "");
    set_row(rows[3], "");
    set_row(rows[4], last_row);
    draw_text_box(-1, -1, 0, c.info_bg, c.info_text, c.info_frame, rows, 5);
}

// Shows the progress of one chart's search and watches the keyboard for Ctrl-C.
class driver_observer : public search_observer {
public:
    driver_observer(const char* chart_name, bool& aborted) : chart_name_(chart_name), aborted_(aborted) {}

    void class_search(const char* label) override {
        clear_screen();
        show_abort_hint();
        draw_progress_window(chart_name_, "Checking for              ");
        write_at(30, 15, label, text_attr(4 + 128, screen_colours().info_bg));
        platform::flush();
    }
    void exhaustive_stage() override {
        clear_screen();
        show_abort_hint();
        draw_progress_window(chart_name_, "Exhaustively searching patterns of length :");
        platform::flush();
    }
    void window_length(int len) override {
        platform::set_break_mode(platform::BreakMode::as_key);
        char text[8];
        std::snprintf(text, sizeof text, " %3d", len);
        write_at(60, 15, text, text_attr(4, screen_colours().info_bg));
        platform::flush();
    }
    bool abort_requested() override {
        if (aborted_) return true;
        // A look at the keyboard shows the screen and waits a little when no key is there,
        // so the windows, which take microseconds each, look only now and then.
        const auto now = std::chrono::steady_clock::now();
        if (looked_ && now - last_poll_ < std::chrono::milliseconds(poll_interval_ms)) return false;
        looked_ = true;
        last_poll_ = now;
        // Keys typed during the search are not left for the menus; Ctrl-C stops it.
        while (platform::kbhit()) {
            if (platform::getch() == 3) {
                aborted_ = true;
                search_interrupt_handler();
                return true;
            }
        }
        return false;
    }

private:
    const char* chart_name_;
    bool& aborted_;
    bool looked_ = false;  // the first stop always looks, however soon after start-up
    std::chrono::steady_clock::time_point last_poll_{};
};


// Restores what the search changed for its duration.
struct search_scope {
    char banner[sizeof banner_text];
    platform::BreakMode mode;
    search_scope() : mode(platform::break_mode()) {
        std::memcpy(banner, banner_text, sizeof banner);
        platform::set_break_mode(platform::BreakMode::as_key);
    }
    ~search_scope() {
        std::memcpy(banner_text, banner, sizeof banner);
        platform::set_break_mode(mode);
    }
};

[[noreturn]] void console_exit(const char* text, bool wait) {
    platform::cputs(text);
    if (wait) platform::getch();
    platform::shutdown_console();
    std::fputs(text, stderr);
    platform::exit_program(0);
}

// The keyboard is looked at only now and then, and a search of a full chart is over in a
// few milliseconds: a Ctrl-C typed after the last look is still the abort key, and must not
// be left for the next wait, where it would end the program. Other keys typed during the
// search are dropped as at every look.
void take_late_keys(bool& aborted) {
    while (platform::kbhit())
        if (platform::getch() == 3 && !aborted) {
            aborted = true;
            search_interrupt_handler();
        }
}

}  // namespace

void show_abort_hint() {
    const interface_config& c = screen_colours();
    const int attr = text_attr(c.response_text, c.response_bg);
    for (int x = 1; x <= platform::text_cols; ++x) platform::put_cell(x, 25, ' ', static_cast<std::uint8_t>(attr));
    write_at(12, 25, "To ABORT Pattern Search   -   Enter ^C  (Ctrl C)", attr);
}

void search_interrupt_handler() {
    const interface_config& c = screen_colours();
    text_row row;
    set_row(row, "-------------  Pattern Search Aborted  ---------------");
    draw_text_box(-1, -1, 1, c.message_bg, c.message_text, c.message_frame, &row, 1);
    beep();
    platform::getch();
}

std::string search_config_path(const char* config_file) { return platform::system_file(config_file); }

const char* first_list_name(const char* chart_type) {
    for (const char* own : {"PN", "C", "P", "U"})
        if (std::strcmp(chart_type, own) == 0) return own;
    return "X";
}

bool search_chart_series(const char* chart_type, const chart_series& series, search_length length,
                         pattern_list& first, pattern_list* second, search_observer& first_observer,
                         search_observer& second_observer) {
    const bool short_search = length == search_length::short_search;
    const int n = series.point_count;
    init_pattern_list(first_list_name(chart_type), first);
    bool aborted = search_series(first, n, series.first.values.data(), series.first.centre,
                                 series.first.sigma.data(), short_search, first_observer);
    if (second && series.extra_charts == 1) {
        init_pattern_list(second_list_name, *second);
        if (!aborted)
            aborted = search_series(*second, n, series.second.values.data(), series.second.centre,
                                    series.second.sigma.data(), short_search, second_observer);
    }
    return aborted;
}

std::string chart_pattern_text(const pattern_list& first, const pattern_list* second) {
    std::string text;
    if (second) write_pattern_list(text, *second);
    write_pattern_list(text, first);
    return text;
}

std::int16_t search_patterns(const char* chart_type, const char* chart_file, const char* pattern_file,
                             const char* config_file, search_length length) {
    search_scope scope;
    const bool short_search = length == search_length::short_search;
    bool aborted = false;
    std::snprintf(banner_text, sizeof banner_text, "QVZ Chart Interpretation  :  %s Pattern Search Routine",
                  short_search ? "Short" : "Long");

    char message[160];
    if (read_search_cfg(search_config_path(config_file).c_str()) < 0) {
        std::snprintf(message, sizeof message, "\nCould not open configuration file \"%s\"\n", config_file);
        console_exit(message, false);
    }

    // Every search empties the pattern file first, so a failed search leaves no old result.
    if (!platform::write_file_atomic(pattern_file, "", 0)) {
        show_error_message("\n***** ERROR!  Could not create pattern file \"%s\" in search_patterns() *****\n%s\n",
                           pattern_file, platform::file_error_text(errno).c_str());
        return search_no_pattern_file;
    }

    chart_series series;
    if (read_plotted_series(chart_type, chart_file, series) != 1) return search_no_series;
    const bool two_charts = series.extra_charts == 1;

    std::unique_ptr<pattern_list> x_list, r_list;
    try {
        x_list = std::make_unique<pattern_list>();
    } catch (const std::bad_alloc&) {
        console_exit("\nmalloc error for X_list \n", true);
    }
    if (two_charts) {
        try {
            r_list = std::make_unique<pattern_list>();
        } catch (const std::bad_alloc&) {
            console_exit("\nmalloc error for R_list \n", true);
        }
    }
    driver_observer first_chart(first_list_name(chart_type), aborted);
    driver_observer second_chart(second_list_name, aborted);
    search_chart_series(chart_type, series, length, *x_list, r_list.get(), first_chart, second_chart);

    take_late_keys(aborted);

    const std::string text = chart_pattern_text(*x_list, r_list.get());
    if (!platform::write_file_atomic(pattern_file, text.data(), text.size())) {
        show_error_message("\n***** ERROR!  Could not write pattern file \"%s\" in search_patterns() *****\n%s\n",
                           pattern_file, platform::file_error_text(errno).c_str());
        return search_no_pattern_file;
    }
    return aborted ? search_stopped : search_done;
}

search_state::kind state_after_search(std::int16_t result, search_length length) {
    if (result < 0) return search_state::none;
    if (result == search_stopped) return search_state::aborted;
    return length == search_length::short_search ? search_state::short_done : search_state::long_done;
}

void set_search_poll_interval(int ms) { poll_interval_ms = ms < 0 ? 0 : ms; }

