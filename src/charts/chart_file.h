// The chart type table, the dispatch from a chart type name to the type's operations, the
// chart file and the plotted series the pattern search reads from it.
//
// Each chart type is built in two steps: its set-up reads the raw data file and writes one
// fixed-size chart record as the chart file; its display reads that file back and draws.
// Names are the literal keys of the data ("XBAR_R" ...) and are compared case-sensitively.
//
// Adding a chart type: one source file under charts/control/ or charts/diagrams/ declares the
// record field by field (platform/record_layout.h), its raw data check, set-up, display and record
// check; its row of the table in chart_file.cpp gets those four functions. A control chart
// runs the shared steps of control_chart.h (control_setup, the scale and position helpers,
// show_control_chart) with a control_chart_fields naming its own record's fields. Until its
// row has them, a type is refused with chart_unavailable_text.
#pragma once

#include <array>
#include <cstdint>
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

using raw_data_check_fn = int (*)(RawDataReader& file);
using setup_fn = std::int16_t (*)(const char* raw_data_file, const char* chart_file, int print_driver);
using control_display_fn = std::int16_t (*)(const char* chart_file, int first, int last,
                                            const char* mark, const char* message, int print_driver);
using diagram_display_fn = std::int16_t (*)(const char* chart_file, int print_driver);
// Whether a record read back is whole and sound for its type (counts and indexes inside
// the record's capacity). Null for types not built yet.
using record_check_fn = bool (*)(const ChartRecord& record);

struct chart_type_entry {
    const char* name;
    chart_kind kind;
    std::uint16_t record_bytes;
    raw_data_check_fn check;        // null: not available in this build
    setup_fn setup;
    control_display_fn show_control;
    diagram_display_fn show_diagram;
    record_check_fn record_ok;
    series_layout series;           // control charts only
};

// The fifteen chart types, in the table's order.
const std::array<chart_type_entry, 15>& chart_type_table();
// The entry of a name, or null.
const chart_type_entry* find_chart_type(const char* name);
// True when the type's check, set-up and display are built into this program.
bool chart_type_available(const char* name);
// "Chart type \"P\" is not available in this build"
std::string chart_unavailable_text(const char* name);

// 1 when the name is one of the fifteen, else 0.
std::int16_t is_chart_type(const char* name);
// 0 when either name is empty, the type is unknown or not available, or the file cannot be
// opened; otherwise the type's raw data check on the open file (1 usable, 0 not).
std::int16_t check_raw_data(const char* raw_data_file, const char* chart_type);
// Runs the type's set-up. A name not in the table runs nothing and gives 0; a type not built
// into this program shows chart_unavailable_text, waits for a key and gives chart_not_available.
std::int16_t setup_chart(const char* chart_type, const char* raw_data_file, const char* chart_file,
                         int print_driver);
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
// Reads the whole record without ending the program: ok only when the file has exactly the
// type's record size and the type's record check accepts it.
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
