// The X-bar R chart ("XBAR_R"): subgroup means on the upper chart, subgroup ranges on the
// lower one, limits from the mean range through the factor tables (charts/control/subgroups.h).
#pragma once

#include <array>
#include <cstdint>

#include "charts/chart_file.h"
#include "charts/chart_record.h"
#include "charts/control_chart.h"

// A declaration is enough, since the check takes the reader by reference.
class RawDataReader;

// The chart record, 6365 bytes. Changing an offset changes the chart file format; the
// display and the pattern search read these fields back.
namespace xbar_r {
// The last field, plot_width, starts at 6363 and takes 2 bytes, which gives 6365.
inline constexpr std::size_t record_bytes = 6365;
// The check and setupch_X refuse a full 1000, so at most 999 slots are filled.
inline constexpr int max_values = 1000;    // measurements the record holds
// Likewise 99 is the largest count setupch_X stores.
inline constexpr int max_subgroups = 100;  // subgroups the record holds
inline constexpr int max_subgroup_size = 10;

// The second number is the byte offset, the third the number of elements, or of bytes for text.
// The fields of control_head come before offset 52. Each field starts where the one before it
// ends, so a wider or added field moves all that follow.
inline constexpr i16_field value_count{"N", 52};
inline constexpr i16_field subgroup_size{"n", 54};
inline constexpr i16_field subgroup_count{"k", 56};
// 1000 floats of 4 bytes fill 58 to 4057, so grand_mean starts at 4058. Setup writes the first N
// slots.
inline constexpr f32_field values{"values", 58, max_values};
// Centre line of the upper chart. It includes measurements left over after the last complete
// subgroup, so it can differ from the mean of the stored means.
inline constexpr f32_field grand_mean{"grand_mean", 4058};
inline constexpr f32_field overall_sd{"overall_sd", 4062};
// The first k slots are set, in subgroup order; mean_x and mean_y run parallel to them.
inline constexpr f32_field means{"means", 4066, max_subgroups};
// Comes from the mean range for n of 2 or more, and from the spread of the values for n = 1. A
// computed 0 is stored as 1.0, so the limit labels cannot always be recomputed from it.
inline constexpr f32_field sigma_x{"sigma_x", 4466};
inline constexpr i16_field mean_x{"mean_x", 4470, max_subgroups};
inline constexpr i16_field mean_y{"mean_y", 4670, max_subgroups};
// All 0 when the subgroup size is 1.
inline constexpr f32_field ranges{"ranges", 4870, max_subgroups};
inline constexpr f32_field mean_range{"mean_range", 5270};
inline constexpr f32_field sigma_r{"sigma_r", 5274};
inline constexpr i16_field range_x{"range_x", 5278, max_subgroups};
inline constexpr i16_field range_y{"range_y", 5478, max_subgroups};
// The largest number of decimals found in any measurement; the labels are formatted with it.
inline constexpr i16_field decimals{"d", 5678};
inline constexpr i16_field max_x{"max_x", 5680};
inline constexpr i16_field max_y{"max_y", 5682};
inline constexpr i16_field area_top{"area_top", 5684};
inline constexpr i16_field area_bottom{"area_bottom", 5686};
inline constexpr i16_field area_left{"area_left", 5688};
inline constexpr i16_field area_right{"area_right", 5690};
inline constexpr i16_field title_bottom{"title_bottom", 5692};
inline constexpr i16_field chart1_left{"chart1_left", 5694};
inline constexpr i16_field chart1_right{"chart1_right", 5696};
inline constexpr i16_field chart1_top{"chart1_top", 5698};
// Half the plot height, or all of it when n = 1.
inline constexpr i16_field chart1_height{"chart1_height", 5700};
inline constexpr i16_field chart2_left{"chart2_left", 5702};
inline constexpr i16_field chart2_right{"chart2_right", 5704};
inline constexpr i16_field chart2_top{"chart2_top", 5706};
inline constexpr i16_field chart2_bottom{"chart2_bottom", 5708};
inline constexpr text_field ucl_label{"ucl_label", 5710, 20};
inline constexpr text_field uwl_label{"uwl_label", 5730, 20};
inline constexpr text_field lcl_label{"lcl_label", 5750, 20};
inline constexpr text_field lwl_label{"lwl_label", 5770, 20};
// The range chart's labels are written for n of 2 or more, as are r_limit_y and r_sigma_pixels.
inline constexpr text_field r_ucl_label{"r_ucl_label", 5790, 20};
inline constexpr text_field r_uwl_label{"r_uwl_label", 5810, 20};
inline constexpr text_field r_lcl_label{"r_lcl_label", 5830, 20};
inline constexpr text_field r_lwl_label{"r_lwl_label", 5850, 20};
inline constexpr text_field centre_label{"centre_label", 5870, 20};
inline constexpr text_field r_centre_label{"r_centre_label", 5890, 20};
// xbar_r.cpp names no slots for its charts, so this order has to match the default of the shared
// fields; the X-bar S chart orders its lines differently and passes its own.
inline constexpr i16_field limit_y{"limit_y", 5910, 6};  // UCL, UWL, LCL, LWL, +1, -1 sigma
inline constexpr i16_field r_limit_y{"r_limit_y", 5922, 6};
inline constexpr text_field key_prompt{"key_prompt", 5934, 50};
inline constexpr text_field title{"title", 5984, 81};
inline constexpr i16_field title_size{"title_size", 6065};
inline constexpr text_field subtitle{"subtitle", 6067, 81};
inline constexpr text_field vertical_label{"vertical_label", 6148, 81};
inline constexpr text_field horizontal_label{"horizontal_label", 6229, 81};
inline constexpr text_field chart_name{"chart_name", 6310, 41};
// Pixels between neighbouring subgroups, plot_width / (k + 1) rounded down; both charts use it.
inline constexpr i16_field x_step{"x_step", 6351};
inline constexpr i16_field sigma_pixels{"p", 6353};
inline constexpr i16_field r_sigma_pixels{"pR", 6355};
// One value serves both charts, since they are equally high.
inline constexpr i16_field centre_y{"yc", 6357};
inline constexpr i16_field x_origin{"x_origin", 6359};
inline constexpr i16_field zero_y{"zero_y", 6361};
inline constexpr i16_field plot_width{"plot_width", 6363};

// Every field in order (the tests walk it; layout_is_sound checks it).
inline constexpr field_info fields[] = {
    info(control_head::raw_data_file), info(control_head::chart_file), info(control_head::one),
    info(value_count), info(subgroup_size), info(subgroup_count), info(values),
    info(grand_mean), info(overall_sd), info(means), info(sigma_x), info(mean_x), info(mean_y),
    info(ranges), info(mean_range), info(sigma_r), info(range_x), info(range_y), info(decimals),
    info(max_x), info(max_y), info(area_top), info(area_bottom), info(area_left),
    info(area_right), info(title_bottom), info(chart1_left), info(chart1_right),
    info(chart1_top), info(chart1_height), info(chart2_left), info(chart2_right),
    info(chart2_top), info(chart2_bottom), info(ucl_label), info(uwl_label), info(lcl_label),
    info(lwl_label), info(r_ucl_label), info(r_uwl_label), info(r_lcl_label), info(r_lwl_label),
    info(centre_label), info(r_centre_label), info(limit_y), info(r_limit_y), info(key_prompt),
    info(title), info(title_size), info(subtitle), info(vertical_label), info(horizontal_label),
    info(chart_name), info(x_step), info(sigma_pixels), info(r_sigma_pixels),
    info(centre_y), info(x_origin), info(zero_y), info(plot_width),
};
// Checked at compile time against the array above, so a new field must be entered there as well as
// given an offset.
static_assert(layout_is_sound(fields, record_bytes));

// The chart's shared fields, for the control-chart steps.
const control_chart_fields& chart_fields();

// The chart type's table entry.
extern const chart_type_entry chart_type;
}  // namespace xbar_r

// Returns 1 when the file can be charted and 0 when it cannot.
int check_xbar_r_data(RawDataReader& file);
// Repeats the bounds of the check on its own reading, and fails with chart_data_unusable if the
// file no longer meets them.
std::int16_t setupch_X(const char* raw_data_file, const char* chart_file, int print_driver);
// Works from the chart file alone; the raw data is not needed again.
std::int16_t showcht_X(const char* chart_file, int first, int last, const char* mark,
                       const char* message, int print_driver);
