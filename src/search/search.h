// The pattern search driver: reads the plotted series of the current chart back from its
// chart file, runs the class searches and (long search) the exhaustive window stage on each
// chart, shows the progress meanwhile, stops early on Ctrl-C, and writes the pattern file.
#pragma once

#include <cstdint>
#include <string>

// Results of search_patterns.
inline constexpr std::int16_t search_done = 1;
inline constexpr std::int16_t search_no_pattern_file = -1;  // the pattern file cannot be written
inline constexpr std::int16_t search_no_series = -3;        // the chart file gave no series

// Searches the chart (short search when current_status.short_search is 1) and writes the
// patterns found to pattern_file, also after an abort (current_status.search_aborted is then
// 1). Without a readable configuration file the program ends. When the pattern file cannot
// be created or written, or the chart file gives no series, a message is shown, nothing is
// searched or written and a negative result is returned.
std::int16_t search_patterns(const char* chart_type, const char* chart_file, const char* pattern_file,
                             const char* config_file);

// Items 1 and 2 of the pattern-search submenu: sets short_search, pattern_file ("mlox.pat")
// and search_state (1 short, 2 long, 3 aborted, 0 when the search could not be done) and
// counts the lines of the new pattern file into pattern_count. search_aborted is left for the
// caller to read and reset.
void run_short_search();
void run_long_search();

// How often the search looks at the keyboard for Ctrl-C, at most (100 ms; tests use 0: at
// every stop).
void set_search_poll_interval(int ms);

// The interrupt hint on row 25.
void show_abort_hint();

// What Ctrl-C does during the search: marks the search aborted, shows the abort box, beeps
// and waits for a key.
void search_interrupt_handler();

// The configuration file actually read for a name: the one in the current directory when
// it exists there, else the one delivered in the system's data directory.
std::string search_config_path(const char* config_file);
