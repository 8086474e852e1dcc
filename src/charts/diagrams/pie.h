// The pie chart ("PIE"): the categories as slices of a disc, largest first, counter-clockwise
// from three o'clock, each with its percentage inside the rim and its name outside on a
// leader line; a central disc shows the total and the fourth text line.
#pragma once

#include <cstdint>

#include "charts/diagrams/category_data.h"
#include "charts/chart_file.h"
#include "charts/chart_record.h"

class RawDataReader;

// The chart record, 1549 bytes: the diagram head, the sorted categories and page layout of
// sorted_record, then the fields below (angles in whole degrees). Changing an offset changes
// the chart file format.
namespace diagrams::pie {
inline constexpr std::size_t record_bytes = 1549;
using namespace sorted_record;
inline constexpr f32_field max_value{"max_value", 906};
inline constexpr i16_field max_name_length{"max_name_length", 910};
inline constexpr i16_field start_angle{"start_angle", 912, 20};
inline constexpr i16_field end_angle{"end_angle", 952, 20};
inline constexpr i16_field mid_angle{"mid_angle", 992, 20};
inline constexpr i16_field pie_radius{"pie_radius", 1032};
inline constexpr i16_field hub_radius{"hub_radius", 1034};
inline constexpr i16_field centre_x{"centre_x", 1036};
inline constexpr i16_field centre_y{"centre_y", 1038};
inline constexpr text_field chart_name{"chart_name", 1040, 81};
inline constexpr text_field key_prompt{"key_prompt", 1121, 81};
inline constexpr text_field title{"title", 1202, 81};
inline constexpr i16_field title_size{"title_size", 1283};
inline constexpr text_field subtitle{"subtitle", 1285, 81};
inline constexpr text_field fourth_line{"fourth_line", 1366, 81};  // at most 21 characters
inline constexpr text_field third_line{"third_line", 1447, 81};
inline constexpr text_field total_label{"total_label", 1528, 21};

inline constexpr std::size_t hub_text_chars = 21;  // of the fourth line, shown in the hub

// The slice angles of cumulative shares: each slice starts where the one before ended (the
// first at 0) and ends at 360 x its cumulative share, truncated; its middle is the mean of
// both, truncated.
struct slice_angles {
    int start = 0, end = 0, mid = 0;
};
slice_angles slice_of(int previous_end, float cumulative_share);
// The percentage shown on a slice: 100 x share rounded half up ("13%" for 0.125).
int shown_percent(float share);

// Every field in order; layout_is_sound checks that they fit without overlapping.
inline constexpr field_info fields[] = {
    info(diagram_head::one), info(diagram_head::raw_data_file), info(diagram_head::chart_file),
    info(category_count), info(category_value), info(category_total), info(category_share),
    info(cumulative_share), info(category_name), info(all_whole), info(label_decimals), info(max_x),
    info(max_y), info(area_top), info(area_bottom), info(area_left), info(area_right),
    info(title_bottom), info(max_value), info(max_name_length), info(start_angle), info(end_angle),
    info(mid_angle), info(pie_radius), info(hub_radius), info(centre_x), info(centre_y),
    info(chart_name), info(key_prompt), info(title), info(title_size), info(subtitle),
    info(fourth_line), info(third_line), info(total_label),
};
static_assert(layout_is_sound(fields, record_bytes));
extern const chart_type_entry chart_type;  // "PIE"
}  // namespace diagrams::pie

int check_pie_data(RawDataReader& in);
std::int16_t setupch_PIE(const char* raw_data_file, const char* chart_file, int print_driver);
std::int16_t showcht_PIE(const char* chart_file, int print_driver);
bool pie_record_ok(const ChartRecord& r);
