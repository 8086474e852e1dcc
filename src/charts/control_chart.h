// The steps every control chart shares: the set-up skeleton (graphics, record, files, header
// lines, layout, scale, point positions, writing the chart file) and the display skeleton
// (titles, one or two charts with centre line, limit lines and ticks, labels, points and the
// highlight of a pattern, the closing prompt). Each control chart names the fields of its own
// record in a control_chart_fields and runs these steps with it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "charts/chart_drawing.h"
#include "charts/chart_file.h"
#include "charts/chart_record.h"
#include "charts/chart_skeleton.h"
#include "charts/raw_data.h"

// The six limit lines of a chart (kept in an i16[6] field of the record).
enum limit_line : std::uint8_t { line_ucl = 0, line_uwl, line_lcl, line_lwl, line_plus1, line_minus1 };
// Where each limit line lies in a record's i16[6] field, indexed by limit_line.
using limit_slots = std::array<std::uint8_t, 6>;
inline constexpr limit_slots xbar_r_slots{0, 1, 2, 3, 4, 5};       // UCL, UWL, LCL, LWL, +1, -1 sigma
inline constexpr limit_slots sigma_first_slots{4, 2, 5, 3, 0, 1};  // +1, -1, +2, -2, +3, -3 sigma

// The fields of one chart of a control chart (the upper one, or the lower one of a two-chart
// type).
struct control_panel_fields {
    text_field ucl_label;
    text_field lcl_label;
    text_field centre_label;
    i16_field limit_y;  // six y positions, placed as `slots` says
    i16_field point_x;
    i16_field point_y;
    limit_slots slots = xbar_r_slots;
};
// The y of one limit line of a chart.
std::int16_t limit_line_y(const ChartRecord& r, const control_panel_fields& panel, limit_line l);

// Where a control chart's record keeps what the shared steps read and write.
struct control_chart_fields {
    i16_field point_count;
    i16_field max_x, max_y, area_top, area_bottom, area_left, area_right, title_bottom;
    i16_field chart1_left, chart1_right, chart1_height, chart2_right;
    text_field key_prompt, title;
    i16_field title_size;
    text_field subtitle, vertical_label, horizontal_label, chart_name;
    std::optional<i16_field> decimals;  // none for a type whose labels have fixed decimals
    i16_field centre_y, x_origin, zero_y;
    control_panel_fields chart1, chart2;
};

// ---- the set-up skeleton --------------------------------------------------------------
// The shared set-up steps of chart_skeleton.h over the control-chart head, with the layout
// and header texts stored through the chart's fields.
class control_setup : public chart_setup {
public:
    // operation names the set-up in its messages ("setupch_X"); record_bytes is the record size.
    control_setup(const char* operation, std::size_t record_bytes)
        : chart_setup(operation, record_bytes, control_record_head) {}

    // max_x and max_y, the creation notice (screen only), the page layout and the header
    // texts, stored through the chart's fields.
    page_layout lay_out(std::string_view notice, const control_chart_fields& f);
};

// A subgroup size or count token read as a number: its whole value when it is a whole
// number within lo..hi, else -1 (the raw data check and the set-up read it alike, so
// "5.0" is a subgroup size of 5).
int read_whole_number(RawDataReader& in, int lo, int hi);

// Reads up to `capacity` measurement tokens; returns their number.
int read_measurements(RawDataReader& in, float* values, int capacity);

// Reads the measurements of a chart of single values (at most the values field holds) into
// x and into the record: their number in `count`, each value, the head's 1 and the largest
// decimal_places in `decimals`. Gives their number, or 0 with nothing stored when it lies
// outside lo..hi (a file changed since its check).
int read_single_values(control_setup& setup, float* x, const f32_field& values, const i16_field& count,
                       const i16_field& decimals, int lo, int hi);

// Counts the measurement tokens from the reader's place, stopping after `limit`: their
// number, or -1 at the first token that is not a plain finite number (a lone sign or point,
// two points, a value too long to be one).
int count_measurements(RawDataReader& in, int limit);

// Pixels per sigma: the largest distance of a value from the centre, in sigmas, at least 4,
// plus `room` sigmas (one unless told), fitted into `band` pixels (yc for a chart in its own
// viewport).
std::int16_t pixels_per_sigma(const float* values, int count, float centre, float sigma, int band,
                              int room = 1);
// The six limit lines of a chart around the centre y with p pixels per sigma.
void store_limit_lines(ChartRecord& r, const control_panel_fields& panel, int yc, int p);
// The y of a value in its chart's viewport.
std::int16_t value_y(float value, float centre, int p, float sigma, int yc);
// The x of every point and the y of every value of one chart.
void store_points(ChartRecord& r, const control_panel_fields& panel, const float* values, int count,
                  float centre, float sigma, int p, int yc, int x_origin, int x_step);

// The zero line of the lower chart; when the lower control limit lies below zero it is
// raised to the zero line and labelled "LCL(0) " (unless raise_limit is false: the limit then
// keeps its place and its label).
void place_zero_line(ChartRecord& r, const control_chart_fields& f, float centre, float sigma, int p,
                     int yc, bool raise_limit = true);

// ---- the display skeleton -------------------------------------------------------------
// One chart of a display (the upper one, or the lower one of a two-chart type) as the
// drawing steps see it.
struct control_panel {
    const ChartRecord& r;
    const control_chart_fields& f;
    const control_panel_fields& fields;  // this chart's labels, limit lines and points
    int index;           // 0 the upper chart, 1 the lower one
    page_layout L;       // as the set-up stored it
    int k;               // points
    int x0, yc;          // the value axis and the centre line
    int height;          // of the chart's viewport (the chart1_height field)
    int radius;          // of a point's circle: (area_right - area_left) / 200
    int centre_colour;   // light grey on the screen, white on the printer device
    int print_driver;
    int first, last;     // points to highlight on this chart, 1-based inside 1..k (0: none)
    const char* message;
};

using panel_step = void (*)(const control_panel&);
using panel_colour = int (*)(const control_panel&);

// The steps a chart type draws in its own way. A step left null is drawn the common way,
// as noted with it. The display draws each chart in this order: viewport, the two axis
// labels, centre line, message, under_axis, value axis, limits, limit labels, centre label,
// points and their joining lines (dotted), over_points, highlight circles.
struct control_display_steps {
    // The upper chart below the title band, chart1_height high; the lower chart in the lower
    // half of the area.
    panel_step viewport = nullptr;
    // Solid, centre colour, from the axis to 1.5 text heights (vertical text) short of
    // area_right.
    panel_step centre_line = nullptr;
    // Yellow, centred on the device, one text height and 3 pixels below the chart's top;
    // drawn only when the point mark names this chart (see control_display).
    panel_step message = nullptr;
    // Nothing; drawn before the value axis.
    panel_step under_axis = nullptr;
    // Centre colour, solid: from the height of the title (upper chart) or of the subtitle
    // (lower chart) down to the chart's height.
    panel_step axis = nullptr;
    // Red ticks at -1 and +1 sigma and at both warning limits (3 pixels either side of the
    // axis on the upper chart, the point radius on the lower), then both control limits as
    // dotted straight lines to area_right.
    panel_step limits = nullptr;
    // Magenta UCL and LCL labels at the left edge; the lower chart first draws its white zero
    // line with the text "0".
    panel_step limit_labels = nullptr;
    // The centre colour.
    panel_colour point_colour = nullptr;
    // The line style of the points and their joining lines: dotted.
    panel_colour point_style = nullptr;
    // Nothing; drawn over the points, before the highlight.
    panel_step over_points = nullptr;
    // Yellow.
    panel_colour highlight_colour = nullptr;

    // Variations of the common steps.
    int upper_tick_half = 3;  // half length of the upper chart's ticks; 0: the point radius
    bool zero_label = true;   // the text "0" beside the lower chart's zero line
};

struct control_display {
    const char* type_name;   // "XBAR_R"
    const char* operation;   // "showcht_X"
    const control_chart_fields* fields;
    // The mark letter of the upper chart ('X'): the message is drawn on the chart the point
    // mark names. 0: a one-chart type that ignores the mark and always draws the message.
    char first_mark;
    char second_mark;        // of the lower chart ('R'); 0 for a one-chart type
    bool (*two_charts)(const ChartRecord& r) = nullptr;  // null: always one chart
    const control_display_steps* steps = nullptr;        // null: every step the common way
    // Console texts (a format taking the chart file name) said, with a wait for a key, when
    // the chart file cannot be opened or read; null: nothing is said.
    const char* unopenable_text = nullptr;
    const char* unreadable_text = nullptr;
};

// The table entry of a control chart: its name and marks (title size, decimals) from its
// display and fields, the chart name its set-up stores ("X-Bar R Chart"), its record size,
// its operations, the record checks that are its own (null: none) and its plotted series
// (plotted_series_of); the decimals stored may be at most most_decimals.
constexpr chart_type_entry control_chart_entry(const control_display& d, const char* chart_name,
                                               std::uint16_t record_bytes, raw_data_check_fn check,
                                               setup_fn setup, control_display_fn show,
                                               record_check_fn own_check, series_layout series,
                                               std::int16_t most_decimals = 5) {
    const control_chart_fields& f = *d.fields;
    return {d.type_name, chart_kind::control, record_bytes, check, setup, show, nullptr, own_check,
            {f.title_size, f.decimals, f.chart_name, chart_name, most_decimals}, series};
}

// Reads the chart file and draws the chart, highlighting points first..last (1-based, 0 for
// none) of the chart the mark names. chart_file_unopenable / chart_file_unreadable without
// drawing when the file cannot be opened or read; a file too short, foreign or damaged is
// also reported on the console. 1 after drawing.
std::int16_t show_control_chart(const control_display& d, const char* chart_file, int first,
                                int last, const char* mark, const char* message, int print_driver);
