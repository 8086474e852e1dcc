// What the four attribute control charts share. The P and U charts plot a fraction or a rate
// of samples whose sizes vary, so every sample has its own sigma and the control limits are
// drawn as stepped lines; the PN and C charts plot counts of one constant size with straight
// limits. Each pair shares one record layout, one reading of its raw data, one scale and one
// drawing sequence; p_chart.cpp, u_chart.cpp, pn_chart.cpp and c_chart.cpp hold what each
// chart does in its own way (its data rules, centre and sigma, names and colours).
#pragma once

#include <array>
#include <optional>
#include <cstdint>

#include "charts/chart_record.h"
#include "charts/control_chart.h"

class RawDataReader;

namespace control {

// ---- the record of the P and U charts: 3416 bytes --------------------------------------
// Changing an offset changes the chart file format; the display and the pattern search
// (sample_count, point_value, centre_value, point_sigma) read these fields back.
namespace p_record {
inline constexpr std::size_t bytes = 3416;
inline constexpr int capacity = 100;  // samples the arrays hold

inline constexpr i32_field whole_size{"sample_size", 52, capacity};   // P: items per sample
inline constexpr f32_field real_size{"sample_size", 52, capacity};    // U: inspection units (same bytes)
inline constexpr i16_field sample_count{"sample_count", 452};
inline constexpr i32_field defect_count{"defect_count", 454, capacity};
inline constexpr f32_field point_value{"point_value", 854, capacity};
inline constexpr f32_field centre_value{"centre_value", 1254};
inline constexpr f32_field point_sigma{"point_sigma", 1258, capacity};
inline constexpr f32_field max_sigma{"max_sigma", 1658};
inline constexpr i16_field point_x{"point_x", 1662, capacity};
inline constexpr i16_field point_y{"point_y", 1862, capacity};
inline constexpr i16_field label_decimals{"label_decimals", 2062};
inline constexpr i16_field max_x{"max_x", 2064};
inline constexpr i16_field max_y{"max_y", 2066};
inline constexpr i16_field area_left{"area_left", 2068};
inline constexpr i16_field area_right{"area_right", 2070};
inline constexpr i16_field area_top{"area_top", 2072};
inline constexpr i16_field area_bottom{"area_bottom", 2074};
inline constexpr i16_field title_bottom{"title_bottom", 2076};
inline constexpr text_field ucl_label{"ucl_label", 2078, 20};
inline constexpr text_field uwl_label{"uwl_label", 2098, 20};
inline constexpr text_field lcl_label{"lcl_label", 2118, 20};
inline constexpr text_field lwl_label{"lwl_label", 2138, 20};
inline constexpr text_field centre_label{"centre_label", 2158, 20};
inline constexpr i16_field ucl_y{"ucl_y", 2178, capacity};
inline constexpr i16_field uwl_y{"uwl_y", 2378, capacity};
inline constexpr i16_field lcl_y{"lcl_y", 2578, capacity};
inline constexpr i16_field lwl_y{"lwl_y", 2778, capacity};
inline constexpr text_field key_prompt{"key_prompt", 2978, 50};
inline constexpr text_field chart_name{"chart_name", 3028, 50};
inline constexpr text_field title{"title", 3078, 81};
inline constexpr i16_field title_size{"title_size", 3159};
inline constexpr text_field subtitle{"subtitle", 3161, 81};
inline constexpr text_field vertical_label{"vertical_label", 3242, 81};
inline constexpr text_field horizontal_label{"horizontal_label", 3323, 81};
inline constexpr i16_field x_step{"x_step", 3404};
inline constexpr i16_field sigma_pixels{"pixels_per_sigma", 3406};
inline constexpr i16_field centre_y{"centre_y", 3408};
inline constexpr i16_field x_origin{"x_origin", 3410};
inline constexpr i16_field zero_y{"zero_y", 3412};
inline constexpr i16_field plot_width{"plot_width", 3414};

inline constexpr field_info fields[] = {
    info(control_head::raw_data_file), info(control_head::chart_file), info(control_head::one),
    info(whole_size), info(sample_count), info(defect_count), info(point_value), info(centre_value),
    info(point_sigma), info(max_sigma), info(point_x), info(point_y), info(label_decimals),
    info(max_x), info(max_y), info(area_left), info(area_right), info(area_top), info(area_bottom),
    info(title_bottom), info(ucl_label), info(uwl_label), info(lcl_label), info(lwl_label),
    info(centre_label), info(ucl_y), info(uwl_y), info(lcl_y), info(lwl_y), info(key_prompt),
    info(chart_name), info(title), info(title_size), info(subtitle), info(vertical_label),
    info(horizontal_label), info(x_step), info(sigma_pixels), info(centre_y), info(x_origin),
    info(zero_y), info(plot_width),
};
static_assert(layout_is_sound(fields, bytes));
static_assert(real_size.offset == whole_size.offset && real_size.bytes() == whole_size.bytes());
}  // namespace p_record

// ---- the record of the PN and C charts: 1430 bytes -------------------------------------
// sample_count, point_value, centre_value and sigma are read back by the pattern search.
namespace pn_record {
inline constexpr std::size_t bytes = 1430;
inline constexpr int capacity = 100;

inline constexpr i32_field sample_size{"sample_size", 52};  // PN only; 0 on the C chart
inline constexpr i16_field sample_count{"sample_count", 56};
inline constexpr f32_field point_value{"point_value", 58, capacity};
inline constexpr f32_field centre_value{"centre_value", 458};
inline constexpr f32_field sigma{"sigma", 462};
inline constexpr i16_field point_x{"point_x", 466, capacity};
inline constexpr i16_field point_y{"point_y", 666, capacity};
inline constexpr i16_field max_x{"max_x", 866};
inline constexpr i16_field max_y{"max_y", 868};
inline constexpr i16_field area_left{"area_left", 870};
inline constexpr i16_field area_right{"area_right", 872};
inline constexpr i16_field area_top{"area_top", 874};
inline constexpr i16_field area_bottom{"area_bottom", 876};
inline constexpr i16_field title_bottom{"title_bottom", 878};
inline constexpr text_field ucl_label{"ucl_label", 880, 20};
inline constexpr text_field uwl_label{"uwl_label", 900, 20};
inline constexpr text_field lcl_label{"lcl_label", 920, 20};
inline constexpr text_field lwl_label{"lwl_label", 940, 20};
inline constexpr text_field centre_label{"centre_label", 960, 20};
// The six levels in record order; a lower level below zero holds -1 (no place on the chart).
inline constexpr i16_field ucl_y{"ucl_y", 980};
inline constexpr i16_field uwl_y{"uwl_y", 982};
inline constexpr i16_field upper_1s_y{"upper_1s_y", 984};
inline constexpr i16_field lcl_y{"lcl_y", 986};
inline constexpr i16_field lwl_y{"lwl_y", 988};
inline constexpr i16_field lower_1s_y{"lower_1s_y", 990};
inline constexpr i16_field levels_y{"levels_y", 980, 6};  // the six above as one array
inline constexpr text_field key_prompt{"key_prompt", 992, 50};
inline constexpr text_field chart_name{"chart_name", 1042, 50};
inline constexpr text_field title{"title", 1092, 81};
inline constexpr i16_field title_size{"title_size", 1173};
inline constexpr text_field subtitle{"subtitle", 1175, 81};
inline constexpr text_field vertical_label{"vertical_label", 1256, 81};
inline constexpr text_field horizontal_label{"horizontal_label", 1337, 81};
inline constexpr i16_field x_step{"x_step", 1418};
inline constexpr i16_field sigma_pixels{"pixels_per_sigma", 1420};
inline constexpr i16_field centre_y{"centre_y", 1422};
inline constexpr i16_field x_origin{"x_origin", 1424};
inline constexpr i16_field zero_y{"zero_y", 1426};
inline constexpr i16_field plot_width{"plot_width", 1428};

inline constexpr field_info fields[] = {
    info(control_head::raw_data_file), info(control_head::chart_file), info(control_head::one),
    info(sample_size), info(sample_count), info(point_value), info(centre_value), info(sigma),
    info(point_x), info(point_y), info(max_x), info(max_y), info(area_left), info(area_right),
    info(area_top), info(area_bottom), info(title_bottom), info(ucl_label), info(uwl_label),
    info(lcl_label), info(lwl_label), info(centre_label), info(ucl_y), info(uwl_y), info(upper_1s_y),
    info(lcl_y), info(lwl_y), info(lower_1s_y), info(key_prompt), info(chart_name), info(title),
    info(title_size), info(subtitle), info(vertical_label), info(horizontal_label), info(x_step),
    info(sigma_pixels), info(centre_y), info(x_origin), info(zero_y), info(plot_width),
};
static_assert(layout_is_sound(fields, bytes));
static_assert(levels_y.offset == ucl_y.offset && levels_y.end() == lower_1s_y.end());
}  // namespace pn_record

// The fields the shared control-chart steps read and write, for each layout. Both are one
// chart drawn on the whole page: the chart's height is the page area's bottom.
inline constexpr control_chart_fields p_fields{
    p_record::sample_count,
    p_record::max_x, p_record::max_y, p_record::area_top, p_record::area_bottom, p_record::area_left,
    p_record::area_right, p_record::title_bottom,
    p_record::area_left, p_record::area_right, p_record::area_bottom, p_record::area_right,
    p_record::key_prompt, p_record::title, p_record::title_size, p_record::subtitle,
    p_record::vertical_label, p_record::horizontal_label, p_record::chart_name,
    p_record::label_decimals,
    p_record::centre_y, p_record::x_origin, p_record::zero_y,
    {p_record::ucl_label, p_record::lcl_label, p_record::centre_label, p_record::ucl_y, p_record::point_x,
     p_record::point_y},
    {p_record::ucl_label, p_record::lcl_label, p_record::centre_label, p_record::ucl_y, p_record::point_x,
     p_record::point_y},
};
inline constexpr control_chart_fields pn_fields{
    pn_record::sample_count,
    pn_record::max_x, pn_record::max_y, pn_record::area_top, pn_record::area_bottom, pn_record::area_left,
    pn_record::area_right, pn_record::title_bottom,
    pn_record::area_left, pn_record::area_right, pn_record::area_bottom, pn_record::area_right,
    pn_record::key_prompt, pn_record::title, pn_record::title_size, pn_record::subtitle,
    pn_record::vertical_label, pn_record::horizontal_label, pn_record::chart_name,
    std::nullopt,  // the labels always have two decimals
    pn_record::centre_y, pn_record::x_origin, pn_record::zero_y,
    {pn_record::ucl_label, pn_record::lcl_label, pn_record::centre_label, pn_record::levels_y,
     pn_record::point_x, pn_record::point_y},
    {pn_record::ucl_label, pn_record::lcl_label, pn_record::centre_label, pn_record::levels_y,
     pn_record::point_x, pn_record::point_y},
};

// The plotted series the pattern search reads: one sigma per point on the P and U charts.
inline constexpr series_layout p_series = plotted_series_of(
    p_record::sample_count, p_record::point_value,
    series_of(p_record::point_value, p_record::centre_value, p_record::point_sigma));
inline constexpr series_layout pn_series = plotted_series_of(
    pn_record::sample_count, pn_record::point_value,
    series_of(pn_record::point_value, pn_record::centre_value, pn_record::sigma));

// ---- reading the raw data ---------------------------------------------------------------
// The largest sample size and count: the set-up sums 99 of them in 32-bit integers.
inline constexpr float max_count = 10'000'000.0f;
// A number token is at most 19 characters.
inline constexpr std::size_t max_token_chars = 19;

// What one chart accepts as a sample size and as a count. A sample size is always above 0
// and at most max_count.
struct sample_rules {
    bool whole_sizes;        // P, PN: a whole number of items
    bool counts_within_size; // P, PN: at most the sample size
    bool counts_bounded;     // P, U, PN: counts at most max_count (they are summed as integers)
};

// The samples after the header lines, checked by the chart's rules. The raw data check and
// the set-up read them alike, so a file the check accepts is the file the set-up charts.
struct sample_data {
    int count = 0;  // samples read (pairs, or counts)
    bool sound = false;  // every number suits the rules and 2 <= count <= 99
    std::array<float, p_record::capacity> size{};    // per sample (P, U), or size[0] for PN
    std::array<float, p_record::capacity> counts{};  // defectives or defects
};
// P and U: one pair per sample, the size then the count. Stops at the end of the file or at
// the 100th pair (which makes the data unsound).
sample_data read_sample_pairs(RawDataReader& in, const sample_rules& rules);
// PN: the one sample size, then the counts; C (with_size false): the counts alone.
sample_data read_sample_counts(RawDataReader& in, const sample_rules& rules, bool with_size);
// The raw data check of a chart: the header lines, only the characters numbers are made
// of, and sound samples. 1 when usable, else 0.
int check_attribute_data(RawDataReader& in, const sample_rules& rules, bool pairs, bool with_size);

// ---- set-up ------------------------------------------------------------------------------
// What a P or U chart computes in its own way.
struct varying_chart {
    const char* setup_name;      // "setupch_P"
    const char* notice;          // "Creating P Control Chart ..."
    const char* chart_name;      // "P CHART"
    const char* centre_pattern;  // "p = %%%d.%df "
    sample_rules rules;
    bool whole_sizes_stored;     // the sizes go to the record as integers (P) or reals (U)
    // The centre line from the samples; the sigma of each sample from the centre.
    float (*centre)(const sample_data& s);
    float (*sigma)(float centre, float size);
    // Console texts said, with a wait for a key, when the raw data file cannot be opened
    // (a format taking its name) or the chart file not written; null: nothing is said.
    const char* unopenable_text = nullptr;
    const char* unwritable_text = nullptr;
};
std::int16_t setup_varying_chart(const varying_chart& c, const char* raw_data_file,
                                 const char* chart_file, int print_driver);

// What a PN or C chart computes in its own way.
struct constant_chart {
    const char* setup_name;
    const char* notice;
    const char* chart_name;      // "PN CHART"
    const char* centre_pattern;  // " pn =  %4.2f "
    sample_rules rules;
    bool with_size;              // PN: the sample size comes first
    float (*variance)(float centre, int size);
};
std::int16_t setup_constant_chart(const constant_chart& c, const char* raw_data_file,
                                  const char* chart_file, int print_driver);

// The scale of a chart around its centre: where the centre line and the zero line lie and
// how many pixels one (largest) sigma spans. Case A when the lower control limit centre - 3
// sigma is not below zero: the centre line at half of the height below the title band,
// measured from the top of the device (from the band's bottom when a deep title band leaves
// no pixel per sigma there); case B otherwise: four sigmas above the centre line,
// the centre and max_z sigmas below it, and one more.
struct attribute_scale {
    bool lower_limit_above_zero = false;  // case A
    int centre_y = 0;
    int pixels_per_sigma = 0;
    int zero_y = 0;
};
// max_z: the largest whole number of sigmas a point lies from the centre, at least 4.
double attribute_max_z(const float* values, int count, float centre, float sigma);
attribute_scale attribute_chart_scale(float centre, float sigma, double max_z, int title_bottom,
                                      int area_bottom);

// ---- record checks -------------------------------------------------------------------------
// The checks of a record read back beyond the generic ones: a sample count of 2 to 99 and a
// page to draw on (and, for PN, a sample size).
bool p_record_ok(const ChartRecord& r);
bool pn_record_ok(const ChartRecord& r);
bool c_record_ok(const ChartRecord& r);
// The most decimals the P and U labels have: the smallest fraction or rate is one in ten
// million.
inline constexpr std::int16_t most_label_decimals = 8;

// ---- drawing steps ---------------------------------------------------------------------------
// Shared steps of the attribute displays (see control_display_steps).
void whole_page_viewport(const control_panel& c);                 // no band: the whole device
void message_under_title(const control_panel& c);                 // yellow, centred, at title_bottom
void message_under_title_default_font(const control_panel& c);    // the same in font 0
void axis_below_title(const control_panel& c);                    // title_bottom to area_bottom
void centre_line_to_edge(const control_panel& c);                 // to area_right
void stepped_limits(const control_panel& c);                      // red dotted steps and risers
void straight_limits(const control_panel& c);                     // ticks at six levels, dotted lines
// The UCL and LCL labels at the first sample's limits, then "0" at the zero line in the
// colour given.
void stepped_limit_labels(const control_panel& c, int zero_colour);
void straight_limit_labels(const control_panel& c);               // "0" in white
void zero_line(const control_panel& c);                           // solid white
// The whole display of the PN and C charts: the zero line under the axis, ticks at the six
// levels, dotted straight control limits.
extern const control_display_steps straight_limit_steps;

}  // namespace control

// ---- the four charts' operations and table entries (each in its own file) ---------------------
namespace p_chart {
extern const chart_type_entry chart_type;
}
namespace u_chart {
extern const chart_type_entry chart_type;
}
namespace pn_chart {
extern const chart_type_entry chart_type;
}
namespace c_chart {
extern const chart_type_entry chart_type;
}

int check_p_data(RawDataReader& file);
std::int16_t setupch_P(const char* raw_data_file, const char* chart_file, int print_driver);
std::int16_t showcht_P(const char* chart_file, int first, int last, const char* mark,
                       const char* message, int print_driver);

int check_u_data(RawDataReader& file);
std::int16_t setupch_U(const char* raw_data_file, const char* chart_file, int print_driver);
std::int16_t showcht_U(const char* chart_file, int first, int last, const char* mark,
                       const char* message, int print_driver);

int check_pn_data(RawDataReader& file);
std::int16_t setupch_PN(const char* raw_data_file, const char* chart_file, int print_driver);
std::int16_t showcht_PN(const char* chart_file, int first, int last, const char* mark,
                        const char* message, int print_driver);

int check_c_data(RawDataReader& file);
std::int16_t setupch_C(const char* raw_data_file, const char* chart_file, int print_driver);
std::int16_t showcht_C(const char* chart_file, int first, int last, const char* mark,
                       const char* message, int print_driver);
