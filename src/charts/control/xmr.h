// The individuals and moving range chart ("XMR"): every measurement on the upper chart, the
// moving range of consecutive measurements on the lower one, limits from the mean moving
// range.
#pragma once

#include <array>
#include <cstdint>

#include "charts/chart_file.h"
#include "charts/chart_record.h"
#include "charts/control_chart.h"

class RawDataReader;

// The chart record, 2279 bytes. Changing an offset changes the chart file format; the
// display and the pattern search read these fields back.
namespace xmr {
inline constexpr std::size_t record_bytes = 2279;
inline constexpr int max_values = 100;  // measurements the record holds (and the set-up reads)
inline constexpr int min_accepted = 3;  // measurements a raw data file must hold ...
inline constexpr int max_accepted = 99; // ... at most
inline constexpr int span = 2;          // measurements per moving range

inline constexpr i16_field range_span{"span", 52};
inline constexpr i16_field value_count{"N", 54};
inline constexpr f32_field mean{"mean", 56};
inline constexpr f32_field sigma_x{"sigma_x", 60};
inline constexpr f32_field values{"values", 64, max_values};
inline constexpr i16_field point_x{"point_x", 464, max_values};
inline constexpr i16_field point_y{"point_y", 664, max_values};
inline constexpr f32_field moving_ranges{"moving_ranges", 864, max_values};
inline constexpr f32_field mean_moving_range{"mean_moving_range", 1264};
inline constexpr f32_field sigma_mr{"sigma_mr", 1268};
inline constexpr i16_field range_x{"range_x", 1272, max_values};
inline constexpr i16_field range_y{"range_y", 1472, max_values};
inline constexpr i16_field decimals{"d", 1672};
inline constexpr i16_field max_x{"max_x", 1674};
inline constexpr i16_field max_y{"max_y", 1676};
inline constexpr i16_field area_top{"area_top", 1678};
inline constexpr i16_field area_bottom{"area_bottom", 1680};
inline constexpr i16_field area_left{"area_left", 1682};
inline constexpr i16_field area_right{"area_right", 1684};
inline constexpr i16_field title_bottom{"title_bottom", 1686};
inline constexpr i16_field chart1_left{"chart1_left", 1688};
inline constexpr i16_field chart1_right{"chart1_right", 1690};
inline constexpr i16_field chart1_top{"chart1_top", 1692};
inline constexpr i16_field chart1_height{"chart1_height", 1694};
inline constexpr i16_field chart2_left{"chart2_left", 1696};
inline constexpr i16_field chart2_right{"chart2_right", 1698};
inline constexpr i16_field chart2_top{"chart2_top", 1700};
inline constexpr i16_field chart2_bottom{"chart2_bottom", 1702};
inline constexpr text_field ucl_label{"ucl_label", 1704, 20};
inline constexpr text_field lcl_label{"lcl_label", 1724, 20};
inline constexpr text_field mr_ucl_label{"mr_ucl_label", 1744, 20};
inline constexpr text_field mr_lcl_label{"mr_lcl_label", 1764, 20};
inline constexpr text_field centre_label{"centre_label", 1784, 20};
inline constexpr text_field mr_centre_label{"mr_centre_label", 1804, 20};
inline constexpr i16_field limit_y{"limit_y", 1824, 6};  // +1, -1, +2, -2, +3, -3 sigma
inline constexpr i16_field mr_limit_y{"mr_limit_y", 1836, 6};
inline constexpr text_field key_prompt{"key_prompt", 1848, 50};
inline constexpr text_field title{"title", 1898, 81};
inline constexpr i16_field title_size{"title_size", 1979};
inline constexpr text_field subtitle{"subtitle", 1981, 81};
inline constexpr text_field vertical_label{"vertical_label", 2062, 81};
inline constexpr text_field horizontal_label{"horizontal_label", 2143, 81};
inline constexpr text_field chart_name{"chart_name", 2224, 41};
inline constexpr i16_field x_step{"x_step", 2265};
inline constexpr i16_field sigma_pixels{"p", 2267};
inline constexpr i16_field mr_sigma_pixels{"pR", 2269};
inline constexpr i16_field centre_y{"yc", 2271};
inline constexpr i16_field x_origin{"x_origin", 2273};
inline constexpr i16_field zero_y{"zero_y", 2275};
inline constexpr i16_field plot_width{"plot_width", 2277};

// Every field in order (the tests walk it; layout_is_sound checks it).
inline constexpr field_info fields[] = {
    info(control_head::raw_data_file), info(control_head::chart_file), info(control_head::one),
    info(range_span), info(value_count), info(mean), info(sigma_x), info(values), info(point_x),
    info(point_y), info(moving_ranges), info(mean_moving_range), info(sigma_mr), info(range_x),
    info(range_y), info(decimals), info(max_x), info(max_y), info(area_top), info(area_bottom),
    info(area_left), info(area_right), info(title_bottom), info(chart1_left), info(chart1_right),
    info(chart1_top), info(chart1_height), info(chart2_left), info(chart2_right),
    info(chart2_top), info(chart2_bottom), info(ucl_label), info(lcl_label), info(mr_ucl_label),
    info(mr_lcl_label), info(centre_label), info(mr_centre_label), info(limit_y),
    info(mr_limit_y), info(key_prompt), info(title), info(title_size), info(subtitle),
    info(vertical_label), info(horizontal_label), info(chart_name), info(x_step),
    info(sigma_pixels), info(mr_sigma_pixels), info(centre_y), info(x_origin), info(zero_y),
    info(plot_width),
};
static_assert(layout_is_sound(fields, record_bytes));

// The chart sigmas from the mean moving range (span 2): sigma_x = MR / d2(2), written
// MR x 2.66 / 3, and sigma_mr = d3(2) MR / d2(2) from the X-bar R chart's tables at n = 2.
struct moving_range_sigmas {
    float sigma_x;
    float sigma_mr;
};
moving_range_sigmas sigmas_from_mean_moving_range(float mean_moving_range);

// The chart's shared fields, for the control-chart steps.
const control_chart_fields& chart_fields();

// The chart type's table entry.
extern const chart_type_entry chart_type;
}  // namespace xmr

// What moving_range_statistics computes.
struct moving_range_stats {
    float mean = 0.0f;
    float sd = 0.0f;  // of the measurements, divisor N - 1
    std::array<float, xmr::max_values> moving_ranges{};  // entry 0 is 0
    float mean_moving_range = 0.0f;  // of entries 1 .. N - 1
    float moving_ranges_sd = 0.0f;   // of entries 1 .. N - 1, divisor N - 2
};
// Statistics of N measurements in time order; returns N. Gives 0 (and computes nothing)
// unless 3 <= N <= 100.
int moving_range_statistics(const float* values, int N, moving_range_stats& out);

int check_xmr_data(RawDataReader& file);
std::int16_t setupch_XmR(const char* raw_data_file, const char* chart_file, int print_driver);
// Marks 'X' (the measurements) and 'R' (the moving ranges).
std::int16_t showcht_XmR(const char* chart_file, int first, int last, const char* mark,
                         const char* message, int print_driver);
