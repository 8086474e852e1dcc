// The pattern search driver: reads the plotted series of the current chart back from its
// chart file, runs the class searches and (long search) the exhaustive window stage on each
// chart, shows the progress meanwhile, stops early on Ctrl-C, and writes the pattern file.
#pragma once

#include <cstdint>
#include <string>

// What the current pattern file holds, with the numbers the status record keeps.
namespace search_state {
enum kind : std::uint16_t {
    none = 0,           // no search done, nothing retrieved
    short_done = 1,     // a short search ran to its end
    long_done = 2,      // a long search ran to its end
    aborted = 3,        // a search stopped by Ctrl-C; what it found was written
    retrieved = 4,      // a pattern file read in by the user
    demonstration = 5,  // the pattern file named on the command line
};
}  // namespace search_state

// Short: the class searches only; long: the class searches, then every window.
enum class search_length : std::uint8_t { short_search, long_search };

// Results of search_patterns.
inline constexpr std::int16_t search_done = 1;
inline constexpr std::int16_t search_stopped = 2;           // aborted by Ctrl-C; the patterns found so far were written
inline constexpr std::int16_t search_no_pattern_file = -1;  // the pattern file cannot be written
inline constexpr std::int16_t search_no_series = -3;        // the chart file gave no series

// Searches the chart and writes the patterns found to pattern_file, also after an abort.
// Without a readable configuration file the program ends. When the pattern file cannot be
// created or written, or the chart file gives no series, a message is shown, nothing is
// searched or written and a negative result is returned.
std::int16_t search_patterns(const char* chart_type, const char* chart_file, const char* pattern_file,
                             const char* config_file, search_length length);

// The state a finished search leaves, by its result: the length's own state, aborted, or
// none when it could not be done.
search_state::kind state_after_search(std::int16_t result, search_length length);

// Ctrl-C: for the search's length the break mode is BreakMode::as_key and the driver polls
// kbhit between class searches and before windows. A look shows the screen and waits 15 ms
// when no key is there, so the driver looks at most this often (100 ms; tests use 0: at
// every stop); the first stop always looks.
void set_search_poll_interval(int ms);

// The interrupt hint on row 25.
void show_abort_hint();

// What Ctrl-C does during the search: shows the abort box, beeps and waits for a key.
void search_interrupt_handler();

// ---- the search of a chart without screens (the driver, the tools and batch runs) ----
struct chart_series;
struct pattern_list;
class search_observer;

// The list name of a chart type's first chart ("X", or the attribute chart's own "P", "U",
// "PN", "C"); the second chart of a two-chart type is always "R".
const char* first_list_name(const char* chart_type);
inline constexpr const char* second_list_name = "R";

// Searches a chart's plotted series: the first chart into first, then, for a two-chart
// series and when second is given, the second chart into second unless the first search
// was aborted. Each chart's search reports to its own observer. True when aborted.
bool search_chart_series(const char* chart_type, const chart_series& series, search_length length,
                         pattern_list& first, pattern_list* second, search_observer& first_observer,
                         search_observer& second_observer);
// The pattern file's text of a search: the second chart's lines first, then the first's.
std::string chart_pattern_text(const pattern_list& first, const pattern_list* second);

// The configuration file actually read for a name: the one in the current directory when
// it exists there, else the one delivered in the system's data directory.
std::string search_config_path(const char* config_file);
