// The chart type table, the dispatch from a chart type name to the type's operations, the
// chart file and the plotted series the pattern search reads from it.
//
// Each chart type is built in two steps: its set-up reads the raw data file and writes one
// fixed-size chart record as the chart file; its display reads that file back and draws.
// Names are the literal keys of the data ("XBAR_R" ...) and are compared case-sensitively.
//
// Adding a chart type takes one file and one line in the list:
//  1. Its own source file (charts/control/<type>.cpp and .h, or charts/diagrams/...) declares
//     the record field by field with platform/record_layout.h, starting with the head of its
//     kind (charts/chart_record.h), next to a static_assert on layout_is_sound. It defines
//     its raw data check, set-up and display, the checks of a record read back that are its
//     own (counts and sizes inside the record's capacity; the size, the head's marker, the
//     title size, the decimals and the chart name are checked for every type by
//     chart_record_sound), and its table entry `const chart_type_entry chart_type` in its
//     own namespace. A control chart builds the entry with control_chart_entry
//     (control_chart.h) from its control_display, its series from its record's fields with
//     plotted_series_of, and runs the shared steps of control_chart.h; the statistics
//     shared by the control charts are in charts/control/subgroups.h.
//  2. Its line in the list of chart_file.cpp names that entry (a type not built yet has a
//     planned_chart_type entry there). The fifteen names and their order never change.
// A type whose entry has no check, set-up or display is refused with chart_unavailable_text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "charts/chart_record.h"

class RawDataReader;

// Results of the chart operations. A set-up returns a positive value on success, a display
// returns 1 after drawing.
inline constexpr std::int16_t chart_raw_data_unopenable = -1;  // raw data file not openable
inline constexpr std::int16_t chart_file_unopenable = -2;      // set-up: not creatable; display: not openable
inline constexpr std::int16_t chart_file_unreadable = -3;      // set-up: not writable; display: not readable or damaged
inline constexpr std::int16_t chart_data_unusable = -4;        // the raw data no longer suit the type
inline constexpr std::int16_t chart_not_available = -5;        // the type is not built into this program

enum class chart_kind : std::uint8_t { control, diagram };

// Where the pattern search finds a control chart's plotted series in its record.
struct series_fields {
    std::uint16_t values = 0;  // first float of the values
    std::uint16_t centre = 0;
    std::uint16_t sigma = 0;   // one float, or the first of one per point
    bool sigma_per_point = false;
};
struct series_layout {
    std::uint16_t point_count = 0;  // offset of the int16 count
    std::uint16_t capacity = 0;     // points the record holds
    series_fields first;
    bool has_second = false;
    std::uint16_t subgroup_size = 0;  // offset of the int16 that decides the second chart; 0: always
    series_fields second;
};

// One chart's series from its record's fields: the values (one float per point), the
// centre and the sigma (one float, or one per point).
constexpr series_fields series_of(const f32_field& values, const f32_field& centre,
                                  const f32_field& sigma) {
    return {values.offset, centre.offset, sigma.offset, sigma.count > 1};
}
// The series of a one-chart type: the point count and its chart.
constexpr series_layout plotted_series_of(const i16_field& point_count, const f32_field& values,
                                          series_fields first) {
    return {point_count.offset, values.count, first, false, 0, {}};
}
// The series of a two-chart type; the second chart is searched always, or only when the
// subgroup size field holds 2 or more.
constexpr series_layout plotted_series_of(const i16_field& point_count, const f32_field& values,
                                          series_fields first, series_fields second) {
    return {point_count.offset, values.count, first, true, 0, second};
}
constexpr series_layout plotted_series_of(const i16_field& point_count, const f32_field& values,
                                          series_fields first, series_fields second,
                                          const i16_field& subgroup_size) {
    return {point_count.offset, values.count, first, true, subgroup_size.offset, second};
}

using raw_data_check_fn = int (*)(RawDataReader& file);
using setup_fn = std::int16_t (*)(const char* raw_data_file, const char* chart_file, int print_driver);
using control_display_fn = std::int16_t (*)(const char* chart_file, int first, int last,
                                            const char* mark, const char* message, int print_driver);
using diagram_display_fn = std::int16_t (*)(const char* chart_file, int print_driver);
// The checks of a record read back that are the type's own (counts and indexes inside the
// record's capacity), run after the generic ones of chart_record_sound.
using record_check_fn = bool (*)(const ChartRecord& record);

// The fields every chart record holds that the generic check reads, and what they must hold.
struct record_marks {
    i16_field title_size;
    std::optional<i16_field> decimals;  // none for a type whose labels have fixed decimals
    text_field chart_name;
    const char* chart_name_text = nullptr;  // null: only the size and the marker are checked
    std::int16_t most_decimals = 5;
};

struct chart_type_entry {
    const char* name;
    chart_kind kind;
    std::uint16_t record_bytes;
    raw_data_check_fn check;        // null: not available in this build
    setup_fn setup;
    control_display_fn show_control;
    diagram_display_fn show_diagram;
    record_check_fn record_ok;      // null: nothing beyond the generic checks
    record_marks marks;
    series_layout series;           // control charts only
};

// The entry of a type not built yet: its name, kind, record size and (control charts) where
// its series lie; it is refused until its file replaces the entry.
constexpr chart_type_entry planned_chart_type(const char* name, chart_kind kind, std::uint16_t bytes,
                                              series_layout series = {}) {
    return {name, kind, bytes, nullptr, nullptr, nullptr, nullptr, nullptr, {}, series};
}

// The fifteen chart types, in the table's order.
const std::array<const chart_type_entry*, 15>& chart_type_table();
// The entry of a name, or null.
const chart_type_entry* find_chart_type(const char* name);
// True when the type's check, set-up and display are built into this program.
bool chart_type_available(const char* name);
// "Chart type \"P\" is not available in this build"
std::string chart_unavailable_text(const char* name);

// True when the name is one of the diagrams (the pattern search is not offered for them).
bool is_diagram_type(const char* name);
// 1 when the name is one of the fifteen, else 0.
std::int16_t is_chart_type(const char* name);
// 0 when either name is empty, the type is unknown or not available, or the file cannot be
// opened; otherwise the type's raw data check on the open file (1 usable, 0 not).
std::int16_t check_raw_data(const char* raw_data_file, const char* chart_type);
// Runs the type's set-up. A name not in the table runs nothing and gives 0; a type not built
// into this program shows chart_unavailable_text, waits for a key and gives chart_not_available.
std::int16_t setup_chart(const char* chart_type, const char* raw_data_file, const char* chart_file,
                         int print_driver);
// The system's reason (an errno value) why the last set-up could not create or write its
// chart file; 0 when it gave none (or succeeded). A set-up notes it with note_setup_error.
int last_setup_error();
// What a failed set-up's result (and the error beside it) says, as a message box shows it:
// "\n***** ERROR!  The XBAR_R chart was not set up: the chart file \"mlox.cht\" could not
// be written (the disk is full) *****\n". Empty for chart_not_available, whose own message
// was shown.
std::string setup_failure_text(std::int16_t result, int error, const char* chart_type, const char* raw_data_file,
                               const char* chart_file);
void note_setup_error(int error);
// Runs the type's display (first and last point 1-based, 0 and 0 for no highlight; the
// diagrams use only the chart file and print_driver). Results as setup_chart.
std::int16_t show_chart(const char* chart_type, const char* chart_file, int first, int last,
                        const char* mark, const char* message, int print_driver);

// A zeroed buffer of the type's record size (empty for an unknown type).
std::vector<std::uint8_t> alloc_chart_record(const char* chart_type);
// Reads the chart file into the buffer (at most the type's record size; a short file is not
// an error here) and returns the number of bytes read. A file that cannot be opened prints
// "ERROR! chartfd = -1 for file ..." and ends the program with status -2; a read error
// prints "ERROR!! could not read <type>_chart from file ..." and ends it with status -3.
std::int32_t read_chart_record(const char* chart_type, const char* chart_file,
                               std::vector<std::uint8_t>& buffer);

// How a display or the pattern search finds a chart file.
enum class chart_load { ok, unopenable, unreadable, damaged };
// The check of every record read back: the type's record size, the 1 of its head, a title
// size of 0 to 10, the decimals inside 0 to the type's most, the type's chart name, then the
// type's own check.
bool chart_record_sound(const chart_type_entry& type, const ChartRecord& record);
// Reads the whole record without ending the program: ok only when the file has exactly the
// type's record size and chart_record_sound accepts it.
chart_load load_chart_record(const chart_type_entry& type, const char* chart_file, ChartRecord& record);
// The console text for a damaged or foreign chart file.
std::string damaged_chart_text(const char* chart_type, const char* chart_file);

// ---- the plotted series, for the pattern search ---------------------------------------
inline constexpr int max_series_points = 100;

struct plotted_series {
    float centre = 0.0f;
    std::array<float, max_series_points> sigma{};   // the sigma at each point
    std::array<float, max_series_points> values{};  // the plotted value of each point
};

struct chart_series {
    std::int16_t extra_charts = 0;  // number of charts less one: 0 or 1
    std::int16_t point_count = 0;   // 0..max_series_points
    plotted_series first;           // searched into X_list
    plotted_series second;          // searched into R_list, when extra_charts is 1
};

// Fills the series from the chart file. 1 when they were read. 0 for a type without a
// plotted series (the diagrams) or an unknown type. A chart file that cannot be opened or
// read ends the program as read_chart_record does. A file too short, foreign or damaged
// for its type (a point count outside the record's capacity, a wrong size) prints
// damaged_chart_text, waits for a key and gives chart_file_unreadable; nothing is filled.
std::int16_t read_plotted_series(const char* chart_type, const char* chart_file, chart_series& out);

// ---- where a chart file came from ------------------------------------------------------
// What a chart file is for the current work: made from the named raw data file (its record
// head names that file and it has its type's record size), missing, unreadable (the system's
// reason in error), or something else (another raw data file's chart, or no chart of the type).
enum class chart_origin { same, missing, unreadable, other };
chart_origin chart_file_origin(const char* chart_type, const char* chart_file, const char* raw_data_file,
                               int* error = nullptr);
