// The Pareto diagram ("PARETO"): the categories as three-dimensional bars sorted largest
// first, a cumulative-percentage line over them and a percentage axis on the right.
#pragma once

#include <cstdint>

#include "charts/diagrams/category_data.h"
#include "charts/chart_file.h"
#include "charts/chart_record.h"

class RawDataReader;

// The chart record, 1783 bytes: the diagram head, the sorted categories and page layout of
// sorted_record, then the fields below. Changing an offset changes the chart file format.
namespace diagrams::pareto {
inline constexpr std::size_t record_bytes = 1783;
using namespace sorted_record;
inline constexpr i16_field base_y{"base_y", 906};
inline constexpr i16_field left_axis_x{"left_axis_x", 908};
inline constexpr i16_field right_axis_x{"right_axis_x", 910};
inline constexpr i16_field axis_width{"axis_width", 912};
inline constexpr f32_field max_value{"max_value", 914};
// 918: two reserved bytes, left as zeros.
inline constexpr i16_field max_name_length{"max_name_length", 920};
inline constexpr i16_field bar_width{"bar_width", 922};
inline constexpr i16_field plot_top{"plot_top", 924};  // y of 100 %
inline constexpr i16_field max_bar_height{"max_bar_height", 926};
inline constexpr i16_field full_height{"full_height", 928};
inline constexpr i16_field bar_height{"bar_height", 930, 20};
inline constexpr i16_field bar_left{"bar_left", 970, 20};
inline constexpr i16_field bar_top{"bar_top", 1010, 20};
inline constexpr i16_field bar_right{"bar_right", 1050, 20};
inline constexpr i16_field bar_bottom{"bar_bottom", 1090, 20};
inline constexpr i16_field bar_centre_x{"bar_centre_x", 1130, 20};
inline constexpr i16_field cumulative_y{"cumulative_y", 1170, 20};
inline constexpr text_field chart_name{"chart_name", 1210, 81};
inline constexpr text_field key_prompt{"key_prompt", 1291, 81};
inline constexpr i16_field bar_depth{"bar_depth", 1372};
inline constexpr i16_field bar_top_flag{"bar_top_flag", 1374};
inline constexpr text_field fourth_line{"fourth_line", 1376, 81};
inline constexpr text_field percent_caption{"percent_caption", 1457, 81};
inline constexpr text_field title{"title", 1538, 81};
inline constexpr i16_field title_size{"title_size", 1619};
inline constexpr text_field subtitle{"subtitle", 1621, 81};
inline constexpr text_field third_line{"third_line", 1702, 81};

// Every field in order; layout_is_sound checks that they fit without overlapping.
inline constexpr field_info fields[] = {
    info(diagram_head::one), info(diagram_head::raw_data_file), info(diagram_head::chart_file),
    info(category_count), info(category_value), info(category_total), info(category_share),
    info(cumulative_share), info(category_name), info(all_whole), info(label_decimals), info(max_x),
    info(max_y), info(area_top), info(area_bottom), info(area_left), info(area_right),
    info(title_bottom), info(base_y), info(left_axis_x), info(right_axis_x), info(axis_width),
    info(max_value), info(max_name_length), info(bar_width), info(plot_top), info(max_bar_height),
    info(full_height), info(bar_height), info(bar_left), info(bar_top), info(bar_right),
    info(bar_bottom), info(bar_centre_x), info(cumulative_y), info(chart_name), info(key_prompt),
    info(bar_depth), info(bar_top_flag), info(fourth_line), info(percent_caption), info(title),
    info(title_size), info(subtitle), info(third_line),
};
static_assert(layout_is_sound(fields, record_bytes));
}  // namespace diagrams::pareto

namespace diagrams::pareto {
extern const chart_type_entry chart_type;  // "PARETO"
}

int check_pareto_data(RawDataReader& in);
std::int16_t setupch_PARETO(const char* raw_data_file, const char* chart_file, int print_driver);
std::int16_t showcht_PARETO(const char* chart_file, int print_driver);
bool pareto_record_ok(const ChartRecord& r);
