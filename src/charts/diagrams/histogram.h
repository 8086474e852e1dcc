// The histogram ("HISTOGRAM"), the frequency polygon ("POLYGON") and the ogive ("CDF"):
// up to 499 single values sorted into equal-width classes. One set-up writes one record for
// all three; each type has its own display of it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "charts/chart_file.h"
#include "charts/chart_record.h"

class RawDataReader;

// The chart record, 2245 bytes. Changing an offset changes the chart file format.
namespace diagrams::histogram {
inline constexpr std::size_t record_bytes = 2245;
inline constexpr int max_values = 499;   // what the check accepts
inline constexpr int most_classes = 21;
inline constexpr std::uint16_t label_width = 40;  // each boundary label's field

inline constexpr i16_field class_count{"class_count", 42};  // k, 5 to 21
inline constexpr i16_field value_count{"value_count", 44};  // n
inline constexpr i16_field frequency{"frequency", 46, 21};
inline constexpr f32_field relative_frequency{"relative_frequency", 88, 21};
inline constexpr f32_field cumulative_frequency{"cumulative_frequency", 172, 21};
inline constexpr text_field boundary_label{"boundary_label", 256, 22 * label_width};  // 22 x char[40]
// 1136: two bytes not written.
inline constexpr f32_field largest_value{"largest_value", 1138};
inline constexpr f32_field smallest_value{"smallest_value", 1142};
inline constexpr f32_field value_range{"value_range", 1146};
inline constexpr f32_field class_width{"class_width", 1150};
inline constexpr i16_field label_decimals{"label_decimals", 1154};
inline constexpr i16_field max_x{"max_x", 1156};
inline constexpr i16_field max_y{"max_y", 1158};
inline constexpr i16_field area_top{"area_top", 1160};
inline constexpr i16_field area_bottom{"area_bottom", 1162};
inline constexpr i16_field area_left{"area_left", 1164};
inline constexpr i16_field area_right{"area_right", 1166};
inline constexpr i16_field title_bottom{"title_bottom", 1168};
inline constexpr i16_field base_y{"base_y", 1170};      // the class axis
inline constexpr i16_field x_origin{"x_origin", 1172};  // the frequency axis
inline constexpr i16_field right_end{"right_end", 1174};
inline constexpr i16_field axis_length{"axis_length", 1176};
inline constexpr i16_field largest_count{"largest_count", 1178};
// 1180: two bytes not written.
inline constexpr i16_field longest_label{"longest_label", 1182};
inline constexpr i16_field bar_width{"bar_width", 1184};
inline constexpr i16_field plot_top{"plot_top", 1186};
inline constexpr i16_field plot_height{"plot_height", 1188};
inline constexpr i16_field percent_height{"percent_height", 1190};
inline constexpr i16_field bar_height{"bar_height", 1192, 21};
inline constexpr i16_field bar_left{"bar_left", 1234, 22};  // entry k: the last bar's right edge
inline constexpr i16_field bar_top{"bar_top", 1278, 21};
inline constexpr i16_field bar_right{"bar_right", 1320, 21};
inline constexpr i16_field bar_bottom{"bar_bottom", 1362, 21};
inline constexpr i16_field ogive_x{"ogive_x", 1404, 21};
inline constexpr i16_field ogive_y{"ogive_y", 1446, 21};
inline constexpr text_field histogram_name{"histogram_name", 1488, 41};
inline constexpr text_field ogive_name{"ogive_name", 1529, 41};
// 1570: forty bytes not written.
inline constexpr text_field polygon_name{"polygon_name", 1610, 41};
inline constexpr text_field key_prompt{"key_prompt", 1651, 21};
inline constexpr i16_field bar_depth{"bar_depth", 1672};
inline constexpr i16_field bar_top_flag{"bar_top_flag", 1674};
inline constexpr text_field vertical_label{"vertical_label", 1676, 81};  // line 4
inline constexpr text_field cumulative_caption{"cumulative_caption", 1757, 81};
inline constexpr text_field horizontal_label{"horizontal_label", 1838, 81};  // line 3
// 1919: 81 bytes not written.
inline constexpr text_field title{"title", 2000, 81};
inline constexpr i16_field title_size{"title_size", 2081};
inline constexpr text_field subtitle{"subtitle", 2083, 81};
inline constexpr text_field total_text{"total_text", 2164, 81};

// Every field in order; layout_is_sound checks that they fit without overlapping.
inline constexpr field_info fields[] = {
    info(diagram_head::one), info(diagram_head::raw_data_file), info(diagram_head::chart_file),
    info(class_count), info(value_count), info(frequency), info(relative_frequency),
    info(cumulative_frequency), info(boundary_label), info(largest_value), info(smallest_value),
    info(value_range), info(class_width), info(label_decimals), info(max_x), info(max_y),
    info(area_top), info(area_bottom), info(area_left), info(area_right), info(title_bottom),
    info(base_y), info(x_origin), info(right_end), info(axis_length), info(largest_count),
    info(longest_label), info(bar_width), info(plot_top), info(plot_height), info(percent_height),
    info(bar_height), info(bar_left), info(bar_top), info(bar_right), info(bar_bottom),
    info(ogive_x), info(ogive_y), info(histogram_name), info(ogive_name), info(polygon_name),
    info(key_prompt), info(bar_depth), info(bar_top_flag), info(vertical_label),
    info(cumulative_caption), info(horizontal_label), info(title), info(title_size),
    info(subtitle), info(total_text),
};
static_assert(layout_is_sound(fields, record_bytes));

// The number of classes for n values: 5 below 50, one more per ten values up to 10 for 90
// to 199, then n / 20, at most 21.
int classes_for(int n);

// The classes of a set of values: equal widths from the smallest to the largest value,
// each closed on the right (a value on a boundary belongs to the lower class); the first
// class also takes the smallest value and the last every value beyond the one before it.
struct classes {
    int k = 0;
    float smallest = 0.0f, largest = 0.0f, range = 0.0f, width = 0.0f;
    int decimals = 0;  // of the boundary labels
    std::array<int, most_classes> count{};
    std::array<float, most_classes> relative{}, cumulative{};
    std::array<std::string, most_classes + 1> label;  // the k + 1 boundaries
};
classes classify(const float* values, int n);

// The boundary label of a value: "%w.df" with w = d + 2; a label too long for its field is
// written with six significant digits and an exponent instead of being cut.
std::string boundary_text(float value, int d);
// The three table entries over the one record.
extern const chart_type_entry chart_type;    // "HISTOGRAM"
extern const chart_type_entry polygon_type;  // "POLYGON"
extern const chart_type_entry ogive_type;    // "CDF"
}  // namespace diagrams::histogram

// The number of values (2 to 499) when the file suits the three types, else 0.
int histogram_value_count(RawDataReader& in);
// The raw data check of the chart type table: 1 when histogram_value_count is not 0.
int check_histogram_data(RawDataReader& in);
std::int16_t setupch_HISTOGRAM(const char* raw_data_file, const char* chart_file, int print_driver);
std::int16_t showcht_HISTOGRAM(const char* chart_file, int print_driver);
std::int16_t showcht_POLYGON(const char* chart_file, int print_driver);
std::int16_t showcht_CDF(const char* chart_file, int print_driver);
bool histogram_record_ok(const ChartRecord& r);
