// The run chart ("RUN"): single measurements in time order against their mean, with marks
// at one, two and three sigma, the options' control-limit type deciding centre, sigma and
// whether limit lines are drawn, optional tolerance lines and an optional least-squares
// trend line. Drawn as one chart in whole-device coordinates.
#pragma once

#include <cstdint>

#include "charts/chart_file.h"
#include "charts/chart_record.h"
#include "charts/control_chart.h"

class RawDataReader;
struct options_config;

// The chart record, 1447 bytes. Changing an offset changes the chart file format; the
// display and the pattern search read these fields back.
namespace run_chart {
inline constexpr std::size_t record_bytes = 1447;
inline constexpr int max_values = 100;  // measurements the record holds (and the set-up reads)
inline constexpr int min_accepted = 2;
inline constexpr int max_accepted = 99;

inline constexpr i16_field value_count{"N", 52};
inline constexpr f32_field values{"values", 54, max_values};
inline constexpr f32_field centre{"centre", 454};
inline constexpr f32_field sigma{"sigma", 458};
inline constexpr i16_field point_x{"point_x", 462, max_values};
inline constexpr i16_field point_y{"point_y", 662, max_values};
inline constexpr i16_field decimals{"d", 862};
inline constexpr f32_field trend_intercept{"trend_intercept", 864};
inline constexpr f32_field trend_slope{"trend_slope", 868};
inline constexpr i16_field trend_start_x{"trend_start_x", 872};
inline constexpr i16_field trend_start_y{"trend_start_y", 874};
inline constexpr i16_field trend_end_x{"trend_end_x", 876};
inline constexpr i16_field trend_end_y{"trend_end_y", 878};
inline constexpr i16_field max_x{"max_x", 880};
inline constexpr i16_field max_y{"max_y", 882};
inline constexpr i16_field area_left{"area_left", 884};
inline constexpr i16_field area_right{"area_right", 886};
inline constexpr i16_field area_top{"area_top", 888};
inline constexpr i16_field area_bottom{"area_bottom", 890};
inline constexpr i16_field title_bottom{"title_bottom", 892};
inline constexpr text_field upper_label{"upper_label", 894, 20};
inline constexpr text_field lower_label{"lower_label", 914, 20};
inline constexpr text_field centre_label{"centre_label", 934, 20};
inline constexpr i16_field limit_y{"limit_y", 954, 6};  // +1, -1, +2, -2, +3, -3 sigma
inline constexpr i16_field upper_spec_y{"upper_spec_y", 966};
inline constexpr i16_field lower_spec_y{"lower_spec_y", 968};
inline constexpr text_field key_prompt{"key_prompt", 970, 50};
inline constexpr text_field chart_name{"chart_name", 1020, 50};
inline constexpr text_field title{"title", 1070, 81};
inline constexpr i16_field title_size{"title_size", 1151};
inline constexpr text_field subtitle{"subtitle", 1153, 81};
inline constexpr text_field vertical_label{"vertical_label", 1234, 81};
inline constexpr text_field horizontal_label{"horizontal_label", 1315, 81};
inline constexpr text_field trend_label{"trend_label", 1396, 41};
inline constexpr i16_field x_step{"x_step", 1437};
inline constexpr i16_field sigma_pixels{"p", 1439};
inline constexpr i16_field centre_y{"yc", 1441};
inline constexpr i16_field x_origin{"x_origin", 1443};
inline constexpr i16_field plot_width{"plot_width", 1445};

// Every field in order (the tests walk it; layout_is_sound checks it).
inline constexpr field_info fields[] = {
    info(control_head::raw_data_file), info(control_head::chart_file), info(control_head::one),
    info(value_count), info(values), info(centre), info(sigma), info(point_x), info(point_y),
    info(decimals), info(trend_intercept), info(trend_slope), info(trend_start_x),
    info(trend_start_y), info(trend_end_x), info(trend_end_y), info(max_x), info(max_y),
    info(area_left), info(area_right), info(area_top), info(area_bottom), info(title_bottom),
    info(upper_label), info(lower_label), info(centre_label), info(limit_y), info(upper_spec_y),
    info(lower_spec_y), info(key_prompt), info(chart_name), info(title), info(title_size),
    info(subtitle), info(vertical_label), info(horizontal_label), info(trend_label),
    info(x_step), info(sigma_pixels), info(centre_y), info(x_origin), info(plot_width),
};
static_assert(layout_is_sound(fields, record_bytes));

// The character drawn as sigma in the limit labels (code page 437).
inline constexpr char sigma_char = static_cast<char>(229);

// Centre and sigma of the measurements by the options' control-limit type: the mean and the
// deviation with divisor N - 1 for "TABLE" and "SIGMA(N-1)", divisor N for "SIGMA(N)", the
// options' process mean and sigma for "User Defined". Without options, "TABLE". A type
// other than the four words is taken as "TABLE"; a user sigma below zero counts by its
// size, and a user mean or sigma that is not a finite number gives the data's own.
struct centre_and_sigma {
    float centre;
    float sigma;
};
centre_and_sigma run_centre_and_sigma(const float* values, int N, const options_config* options);

// Whether the display draws the dotted limit lines: for every type but "TABLE".
bool run_limit_lines_drawn(const options_config* options);

// The chart's shared fields, for the control-chart steps.
const control_chart_fields& chart_fields();

// The chart type's table entry.
extern const chart_type_entry chart_type;
}  // namespace run_chart

// The least-squares line y = a + b t through the N measurements at times t = 1 .. N.
struct trend_line {
    float intercept;  // a
    float slope;      // b
};
trend_line least_squares_trend(const float* values, int N);

int check_run_data(RawDataReader& file);
std::int16_t setupch_RUN(const char* raw_data_file, const char* chart_file, int print_driver);
// The point mark is not looked at; the message is always drawn.
std::int16_t showcht_RUN(const char* chart_file, int first, int last, const char* mark,
                         const char* message, int print_driver);
