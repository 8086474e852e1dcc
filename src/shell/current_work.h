// The only writer of current_status: every change of the current work goes through here, so
// that a new raw data file, chart type, option set, search or retrieved pattern file always
// leaves the record in one of the states the main menu knows. Menus (the main menu, the
// printer menu, the file manager) call these instead of writing the record.
#pragma once

#include <cstdint>

#include "charts/chart_select.h"
#include "search/search.h"

namespace shell {

// Start-up: no raw data file, no chart type, no search, no pattern file retrieved; the
// default pattern file "mlox.pat", configuration "qvz.cfg" and chart file "mlox.cht".
void reset_current_work();

// The chart file every set-up writes and every display reads ("mlox.cht").
void set_chart_file(const char* name);
// A raw data file named by the user or the command line (at most 19 characters; callers
// refuse longer names). Sets raw_data_ok by whether the file can be read.
void set_raw_data_file(const char* name);
// When the raw data file named last exists but cannot be read as a file, a message box says
// so with the reason (a missing file is the panel's "Data Missing").
void tell_if_raw_data_unreadable();
// A chart type named on the command line: selected when it is one of the table's names;
// the search applies to control charts only.
void set_chart_type(const char* name);
// What the chart-type dialog decided about the name it was given.
void record_chart_type_choice(const chart_type_choice& choice, const char* name);

// The transition after any change of the raw data file, the chart type or the data: the
// search result is forgotten, the raw data are checked against the type again, and a valid
// chart is set up anew. A set-up that fails says what failed in a message box with the
// system's reason; the chart is then not ready and the panel shows it as not valid.
void check_again();
// After the option menu: the same check and set-up with the new options, the search result
// kept.
void set_up_again();

// Main menu A and B: asks, then check_again().
void choose_raw_data_file();
void choose_chart_type();
// A chart type of the table that this build cannot draw yet is said so once, when it is
// chosen or named on the command line, instead of leaving the user with an invalid chart
// and no reason.
void tell_if_unavailable();

// Whether the chart file can be shown, searched, viewed or consulted: the chart is ready and
// its file was made from the current raw data file. When it is not, a message box says why
// (a chart that was ready is then no longer ready, and the panel shows it as not valid) and
// the result is false; a chart that was never set up only beeps.
bool chart_file_usable();

// Main menu C: the current chart, when chart_file_usable().
void show_current_chart();

// Main menu H: the printer menu over the current work; the printer types whose driver has
// been registered are kept in printer_driver_loaded.
void open_printer_menu();

// Pattern-search items 1 and 2: the search into "mlox.pat"; search_state by its result
// (none when it could not be done), pattern_count by the lines written, search_aborted 1
// after Ctrl-C (left for the caller to reset with end_search_items). Nothing is searched
// when chart_file_usable() says no.
void run_pattern_search(search_length length);
void run_short_search();
void run_long_search();
void end_search_items();

// Pattern-search item 3: asks for a pattern file to read; an existing one becomes the
// current pattern file (search_state retrieved, pattern_file_retrieved 1).
void retrieve_pattern_file();
// The pattern file named on the command line: the demonstration's patterns when it exists.
void use_demonstration_patterns(const char* name);
// Reads the current pattern file into the consultation's tables, shows its summary and
// counts the patterns kept into pattern_count.
void summarize_patterns();

}  // namespace shell
