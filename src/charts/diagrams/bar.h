// The bar chart ("BAR"): the categories as three-dimensional bars in the order of the raw
// data file, each labelled with its value, on a value axis from 0 to the largest value.
#pragma once

#include <cstdint>

#include "charts/diagrams/category_data.h"
#include "charts/chart_file.h"
#include "charts/chart_record.h"

class RawDataReader;

// The chart record, 1456 bytes. Changing an offset changes the chart file format.
namespace diagrams::bar {
inline constexpr std::size_t record_bytes = 1456;
inline constexpr i16_field category_count{"category_count", 42};
inline constexpr f32_field category_value{"category_value", 44, 20};  // in file order
inline constexpr text_field category_name{"category_name", 124, 600};  // 20 x char[30]
inline constexpr i16_field all_whole{"all_whole", 724};
inline constexpr i16_field label_decimals{"label_decimals", 726};
inline constexpr i16_field max_x{"max_x", 728};
inline constexpr i16_field max_y{"max_y", 730};
inline constexpr i16_field area_top{"area_top", 732};
inline constexpr i16_field area_bottom{"area_bottom", 734};
inline constexpr i16_field area_left{"area_left", 736};
inline constexpr i16_field area_right{"area_right", 738};
inline constexpr i16_field title_bottom{"title_bottom", 740};
inline constexpr i16_field base_y{"base_y", 742};
inline constexpr i16_field left_axis_x{"left_axis_x", 744};
inline constexpr i16_field right_axis_x{"right_axis_x", 746};  // right end of the base line
inline constexpr i16_field axis_width{"axis_width", 748};
inline constexpr f32_field max_value{"max_value", 750};
// 754: two reserved bytes, left as zeros.
inline constexpr i16_field max_name_length{"max_name_length", 756};
inline constexpr i16_field bar_width{"bar_width", 758};
inline constexpr i16_field plot_top{"plot_top", 760};  // top of the tallest bar
inline constexpr i16_field full_height{"full_height", 762};
inline constexpr i16_field bar_height{"bar_height", 764, 20};
inline constexpr i16_field bar_left{"bar_left", 804, 20};
inline constexpr i16_field bar_top{"bar_top", 844, 20};
inline constexpr i16_field bar_right{"bar_right", 884, 20};
inline constexpr i16_field bar_bottom{"bar_bottom", 924, 20};
inline constexpr text_field chart_name{"chart_name", 964, 81};
inline constexpr text_field key_prompt{"key_prompt", 1045, 81};
inline constexpr i16_field bar_depth{"bar_depth", 1126};
inline constexpr i16_field bar_top_flag{"bar_top_flag", 1128};
inline constexpr text_field title{"title", 1130, 81};
inline constexpr i16_field title_size{"title_size", 1211};
inline constexpr text_field subtitle{"subtitle", 1213, 81};
inline constexpr text_field fourth_line{"fourth_line", 1294, 81};
inline constexpr text_field third_line{"third_line", 1375, 81};

// No shares: the bar chart keeps the values and names in file order only.
inline constexpr category_fields categories{category_count, category_value, category_name, 30, all_whole,
                                            label_decimals, {},             {},            {}};

// Every field in order; layout_is_sound checks that they fit without overlapping.
inline constexpr field_info fields[] = {
    info(diagram_head::one), info(diagram_head::raw_data_file), info(diagram_head::chart_file),
    info(category_count), info(category_value), info(category_name), info(all_whole),
    info(label_decimals), info(max_x), info(max_y), info(area_top), info(area_bottom),
    info(area_left), info(area_right), info(title_bottom), info(base_y), info(left_axis_x),
    info(right_axis_x), info(axis_width), info(max_value), info(max_name_length), info(bar_width),
    info(plot_top), info(full_height), info(bar_height), info(bar_left), info(bar_top),
    info(bar_right), info(bar_bottom), info(chart_name), info(key_prompt), info(bar_depth),
    info(bar_top_flag), info(title), info(title_size), info(subtitle), info(fourth_line),
    info(third_line),
};
static_assert(layout_is_sound(fields, record_bytes));
}  // namespace diagrams::bar

namespace diagrams::bar {
extern const chart_type_entry chart_type;  // "BAR"
}

int check_bar_data(RawDataReader& in);
std::int16_t setupch_BAR(const char* raw_data_file, const char* chart_file, int print_driver);
std::int16_t showcht_BAR(const char* chart_file, int print_driver);
bool bar_record_ok(const ChartRecord& r);
