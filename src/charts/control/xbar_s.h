// The X-bar S chart ("XBAR_S"): subgroup means on the upper chart, subgroup standard
// deviations on the lower one, for subgroups of 2 to 25, limits from the mean standard
// deviation through the factor tables (charts/control/subgroups.h).
#pragma once

#include <cstdint>

#include "charts/chart_file.h"
#include "charts/chart_record.h"
#include "charts/control_chart.h"

class RawDataReader;

// The chart record, 1485 bytes. Changing an offset changes the chart file format; the
// display and the pattern search read these fields back.
namespace xbar_s {
inline constexpr std::size_t record_bytes = 1485;
inline constexpr int max_values = 1250;   // measurements read (the work area); 1250 refuses a file
inline constexpr int max_subgroups = 50;  // subgroups the record holds
inline constexpr int min_subgroup_size = 2;
inline constexpr int max_subgroup_size = 25;

inline constexpr i16_field value_count{"N", 52};
inline constexpr i16_field subgroup_size{"n", 54};
inline constexpr i16_field subgroup_count{"k", 56};
inline constexpr f32_field grand_mean{"grand_mean", 58};
inline constexpr f32_field overall_sd{"overall_sd", 62};
inline constexpr f32_field means{"means", 66, max_subgroups};
inline constexpr f32_field sigma_x{"sigma_x", 266};
inline constexpr i16_field mean_x{"mean_x", 270, max_subgroups};
inline constexpr i16_field mean_y{"mean_y", 370, max_subgroups};
inline constexpr f32_field deviations{"deviations", 470, max_subgroups};
inline constexpr f32_field mean_deviation{"mean_deviation", 670};
inline constexpr f32_field sigma_s{"sigma_s", 674};
inline constexpr i16_field deviation_x{"deviation_x", 678, max_subgroups};
inline constexpr i16_field deviation_y{"deviation_y", 778, max_subgroups};
inline constexpr i16_field decimals{"d", 878};
inline constexpr i16_field max_x{"max_x", 880};
inline constexpr i16_field max_y{"max_y", 882};
inline constexpr i16_field area_right{"area_right", 884};
inline constexpr i16_field area_left{"area_left", 886};
inline constexpr i16_field area_top{"area_top", 888};
inline constexpr i16_field area_bottom{"area_bottom", 890};
inline constexpr i16_field title_bottom{"title_bottom", 892};
inline constexpr i16_field chart1_left{"chart1_left", 894};
inline constexpr i16_field chart1_right{"chart1_right", 896};
inline constexpr i16_field chart1_top{"chart1_top", 898};
inline constexpr i16_field chart1_height{"chart1_height", 900};
inline constexpr i16_field chart2_left{"chart2_left", 902};
inline constexpr i16_field chart2_right{"chart2_right", 904};
inline constexpr i16_field chart2_top{"chart2_top", 906};
inline constexpr i16_field chart2_bottom{"chart2_bottom", 908};
inline constexpr text_field ucl_label{"ucl_label", 910, 20};
inline constexpr text_field lcl_label{"lcl_label", 930, 20};
inline constexpr text_field s_ucl_label{"s_ucl_label", 950, 20};
inline constexpr text_field s_lcl_label{"s_lcl_label", 970, 20};
inline constexpr text_field centre_label{"centre_label", 990, 20};
inline constexpr text_field s_centre_label{"s_centre_label", 1010, 20};
inline constexpr i16_field limit_y{"limit_y", 1030, 6};  // UCL, LCL, +2, -2, +1, -1 sigma
inline constexpr i16_field s_limit_y{"s_limit_y", 1042, 6};
inline constexpr text_field key_prompt{"key_prompt", 1054, 50};
inline constexpr text_field title{"title", 1104, 81};
inline constexpr i16_field title_size{"title_size", 1185};
inline constexpr text_field subtitle{"subtitle", 1187, 81};
inline constexpr text_field vertical_label{"vertical_label", 1268, 81};
inline constexpr text_field horizontal_label{"horizontal_label", 1349, 81};
inline constexpr text_field chart_name{"chart_name", 1430, 41};
inline constexpr i16_field x_step{"x_step", 1471};
inline constexpr i16_field sigma_pixels{"p", 1473};
inline constexpr i16_field s_sigma_pixels{"pS", 1475};
inline constexpr i16_field centre_y{"yc", 1477};
inline constexpr i16_field x_origin{"x_origin", 1479};
inline constexpr i16_field zero_y{"zero_y", 1481};
inline constexpr i16_field plot_width{"plot_width", 1483};

// Every field in order (the tests walk it; layout_is_sound checks it).
inline constexpr field_info fields[] = {
    info(control_head::raw_data_file), info(control_head::chart_file), info(control_head::one),
    info(value_count), info(subgroup_size), info(subgroup_count), info(grand_mean),
    info(overall_sd), info(means), info(sigma_x), info(mean_x), info(mean_y), info(deviations),
    info(mean_deviation), info(sigma_s), info(deviation_x), info(deviation_y), info(decimals),
    info(max_x), info(max_y), info(area_right), info(area_left), info(area_top),
    info(area_bottom), info(title_bottom), info(chart1_left), info(chart1_right),
    info(chart1_top), info(chart1_height), info(chart2_left), info(chart2_right),
    info(chart2_top), info(chart2_bottom), info(ucl_label), info(lcl_label), info(s_ucl_label),
    info(s_lcl_label), info(centre_label), info(s_centre_label), info(limit_y), info(s_limit_y),
    info(key_prompt), info(title), info(title_size), info(subtitle), info(vertical_label),
    info(horizontal_label), info(chart_name), info(x_step), info(sigma_pixels),
    info(s_sigma_pixels), info(centre_y), info(x_origin), info(zero_y), info(plot_width),
};
static_assert(layout_is_sound(fields, record_bytes));

// The line order of limit_y and s_limit_y: UCL, LCL, +2, -2, +1, -1 sigma.
inline constexpr limit_slots slots{0, 2, 1, 3, 4, 5};

// The chart's shared fields, for the control-chart steps.
const control_chart_fields& chart_fields();

// The chart type's table entry.
extern const chart_type_entry chart_type;
}  // namespace xbar_s

int check_xbar_s_data(RawDataReader& file);
std::int16_t setupch_XS(const char* raw_data_file, const char* chart_file, int print_driver);
// Marks 'X' (the means) and 'S' (the standard deviations); 'R', the name the pattern file
// gives the second chart, marks the standard deviations too.
std::int16_t showcht_XS(const char* chart_file, int first, int last, const char* mark,
                        const char* message, int print_driver);
