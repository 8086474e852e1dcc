// The scatter diagram ("SCATTER"): up to 199 (x, y) pairs with the two median lines, the
// median (quadrant) test of correlation with its verdict, and the least-squares line, drawn
// when the regression-line option is on.
#pragma once

#include <cstdint>
#include <string>

#include "charts/chart_file.h"
#include "charts/chart_record.h"

class RawDataReader;

// The chart record, 3128 bytes. Changing an offset changes the chart file format.
namespace diagrams::scatter {
inline constexpr std::size_t record_bytes = 3128;
inline constexpr int most_pairs = 199;  // what the check accepts
inline constexpr int max_pairs = 200;   // what the record holds

inline constexpr i16_field pair_count{"pair_count", 42};
inline constexpr i16_field all_whole{"all_whole", 44};
inline constexpr f32_field largest_x{"largest_x", 46};
inline constexpr f32_field smallest_x{"smallest_x", 50};
inline constexpr f32_field largest_y{"largest_y", 54};
inline constexpr f32_field smallest_y{"smallest_y", 58};
inline constexpr f32_field x_range{"x_range", 62};
inline constexpr f32_field y_range{"y_range", 66};
inline constexpr f32_field mean_x{"mean_x", 70};
inline constexpr f32_field mean_y{"mean_y", 74};
inline constexpr f32_field end_x{"end_x", 78, 2};  // the regression line's end points
inline constexpr f32_field end_y{"end_y", 86, 2};
inline constexpr f32_field mean_y_copy{"mean_y_copy", 94};
inline constexpr f32_field slope{"slope", 98};
inline constexpr f32_field intercept{"intercept", 102};
inline constexpr f32_field slope_copy{"slope_copy", 106};
inline constexpr f32_field median_x{"median_x", 110};
inline constexpr f32_field median_y{"median_y", 114};
inline constexpr i16_field quadrant{"quadrant", 118, 4};  // I, II, III, IV
inline constexpr i16_field verdict_code{"verdict_code", 126};
inline constexpr i16_field decimals{"decimals", 128};
inline constexpr i16_field max_x{"max_x", 130};
inline constexpr i16_field max_y{"max_y", 132};
inline constexpr i16_field end_px{"end_px", 134, 2};
inline constexpr i16_field end_py{"end_py", 138, 2};
inline constexpr i16_field median_x_px{"median_x_px", 142};
inline constexpr i16_field median_y_px{"median_y_px", 144};
inline constexpr i16_field area_top{"area_top", 146};
inline constexpr i16_field area_bottom{"area_bottom", 148};
inline constexpr i16_field area_left{"area_left", 150};
inline constexpr i16_field area_right{"area_right", 152};
inline constexpr i16_field plot_bottom{"plot_bottom", 154};  // the x axis
inline constexpr i16_field plot_left{"plot_left", 156};      // the y axis
inline constexpr i16_field plot_right{"plot_right", 158};
inline constexpr i16_field plot_width{"plot_width", 160};
inline constexpr i16_field plot_height{"plot_height", 162};
inline constexpr i16_field inner_top{"inner_top", 164};  // y of the largest y
inline constexpr i16_field inner_bottom{"inner_bottom", 166};
inline constexpr i16_field inner_left{"inner_left", 168};  // x of the smallest x
inline constexpr i16_field inner_right{"inner_right", 170};
inline constexpr i16_field inner_width{"inner_width", 172};
inline constexpr i16_field inner_height{"inner_height", 174};
inline constexpr i16_field plot_top{"plot_top", 176};
inline constexpr text_field chart_name{"chart_name", 178, 41};
// 219: forty bytes not written.
inline constexpr text_field key_prompt{"key_prompt", 259, 21};
inline constexpr text_field verdict_text{"verdict_text", 280, 81};
inline constexpr text_field equation{"equation", 361, 41};
inline constexpr text_field vertical_label{"vertical_label", 402, 81};      // line 4
inline constexpr text_field horizontal_label{"horizontal_label", 483, 81};  // line 3
inline constexpr text_field title{"title", 564, 81};
inline constexpr i16_field title_size{"title_size", 645};
inline constexpr text_field subtitle{"subtitle", 647, 81};
inline constexpr f32_field x_values{"x_values", 728, max_pairs};
inline constexpr f32_field y_values{"y_values", 1528, max_pairs};
inline constexpr i16_field x_px{"x_px", 2328, max_pairs};
inline constexpr i16_field y_px{"y_px", 2728, max_pairs};

// Every field in order; layout_is_sound checks that they fit without overlapping.
inline constexpr field_info fields[] = {
    info(diagram_head::one), info(diagram_head::raw_data_file), info(diagram_head::chart_file),
    info(pair_count), info(all_whole), info(largest_x), info(smallest_x), info(largest_y),
    info(smallest_y), info(x_range), info(y_range), info(mean_x), info(mean_y), info(end_x),
    info(end_y), info(mean_y_copy), info(slope), info(intercept), info(slope_copy), info(median_x),
    info(median_y), info(quadrant), info(verdict_code), info(decimals), info(max_x), info(max_y),
    info(end_px), info(end_py), info(median_x_px), info(median_y_px), info(area_top),
    info(area_bottom), info(area_left), info(area_right), info(plot_bottom), info(plot_left),
    info(plot_right), info(plot_width), info(plot_height), info(inner_top), info(inner_bottom),
    info(inner_left), info(inner_right), info(inner_width), info(inner_height), info(plot_top),
    info(chart_name), info(key_prompt), info(verdict_text), info(equation), info(vertical_label),
    info(horizontal_label), info(title), info(title_size), info(subtitle), info(x_values),
    info(y_values), info(x_px), info(y_px),
};
static_assert(layout_is_sound(fields, record_bytes));

// The median of count values (a sorted copy): the middle one, or the mean of the two in the
// middle for an even count.
float median_of(int count, const float* values);
// The sign test's limit for N points off the medians at level 5 or 1 (per cent), by the
// normal approximation c = (N - 1) / 2 - K sqrt(N + 1), K = 0.98 at 5 % and 1.2879 at 1 %:
// trunc(c) for "lower", N - trunc(c) for "upper".
int quadrant_limit(int N, const char* which, int level);

// The quadrant counts and the verdict of the median test.
struct quadrant_test {
    int count[4] = {0, 0, 0, 0};  // I (x and y above their medians), II, III, IV
    int code = 0;                 // 0 none, 1 / -1 may be positive / negative, 2 / -2 strong
    const char* text = "";
};
quadrant_test judge(int n, const float* x, const float* y, float median_x, float median_y);

// The least-squares line y = a + b x with double-precision sums; b is 100000000.0 when all
// x are equal.
struct least_squares {
    double mean_x = 0, mean_y = 0;
    float a = 0, b = 0;
};
least_squares fit_line(int n, const float* x, const float* y);
extern const chart_type_entry chart_type;  // "SCATTER"
}  // namespace diagrams::scatter

// 1 when the file holds 2 to 199 complete (x, y) pairs and nothing but numbers, else 0.
int check_scatter_data(RawDataReader& in);
std::int16_t setupch_SCATTER(const char* raw_data_file, const char* chart_file, int print_driver);
std::int16_t showcht_SCATTER(const char* chart_file, int print_driver);
bool scatter_record_ok(const ChartRecord& r);
