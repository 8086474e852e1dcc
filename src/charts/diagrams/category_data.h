// The raw data of the category diagrams (bar chart, Pareto diagram, pie chart): four text
// lines, then one category per line, its value in the first column and its name after it.
//
//     Customer complaints by cause
//     Division North, first quarter
//     Cause
//     Number of complaints
//     42 Late delivery
//     17 Wrong item
//
// The name is everything after the characters of the value, the blank that separates them
// included (a line is expected to begin with its value). Lines without any token are
// skipped. The values must not be negative and not all 0; 2 to 19 categories.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "charts/chart_record.h"
#include "charts/chart_skeleton.h"

class RawDataReader;

namespace diagrams {

inline constexpr int max_categories = 20;      // entries of the records' arrays
inline constexpr int most_categories = 19;     // what the check accepts
inline constexpr std::size_t name_chars = 29;  // a name's field holds 30 bytes
inline constexpr std::size_t text_chars = 80;  // a text line's field holds 81 bytes

// 1 when the file (already open) suits the category diagrams, 0 otherwise. A first token
// that is not a number counts as the value 0; a value that is not a finite number (such as
// "nan", "inf" or one beyond the range of a real) fails the check, as does a total beyond it.
int check_category_data(RawDataReader& in);

struct category_data {
    int count = 0;
    std::array<float, max_categories> value{};
    std::array<std::string, max_categories> name;  // at most name_chars, tabs made blanks
    int label_decimals = 0;                        // the most decimals any value needs
};
// Reads the categories after the four header lines: at most max_categories.
category_data read_categories(RawDataReader& in);
// True when the categories are what the check accepts (a file changed after its check is
// not charted).
bool categories_usable(const category_data& c);

// The start of the three category set-ups: begin (chart_setup), the creation notice in the
// options' text font, the page layout into L and the categories into c. 0, or the code to
// return: a failure of begin, or chart_data_unusable when the file no longer holds what its
// check accepted.
std::int16_t begin_category_setup(chart_setup& setup, const char* raw_data_file, const char* chart_file,
                                  int print_driver, std::string_view notice, page_layout& L, category_data& c);

// Largest first by the exchange sort: for each i, every later j with a larger value swaps
// with i. Equal values never swap with each other directly: 5 (A), 5 (B), 7 (C) ends as
// C, B, A.
void sort_largest_first(category_data& c);

struct category_summary {
    bool all_whole = true;
    float total = 0.0f;      // single-precision sum
    float max_value = 0.0f;  // starting from 0
    int max_name_length = 0;
};
category_summary summarise(const category_data& c);

// Where a category record keeps the categories (the Pareto diagram and the pie chart also
// keep the shares; the bar chart has no such fields and leaves them at offset 0).
struct category_fields {
    i16_field count;
    f32_field value;
    text_field name;  // the first of max_categories names of name_width bytes
    std::uint16_t name_width;
    i16_field all_whole, label_decimals;
    f32_field total, share, cumulative;  // offset 0: not kept
};
// The categories, the whole-number flag and the decimals; with shares, the total, each
// share (value / total) and the running sum of the shares (single precision).
void store_categories(ChartRecord& r, const category_fields& f, const category_data& c,
                      const category_summary& s);
// The name of category i.
std::string name_of(const ChartRecord& r, const category_fields& f, int i);


// The fields the Pareto diagram and the pie chart lay out alike, from offset 42 to 905:
// the categories sorted largest first with their shares, and the page layout. Changing an
// offset changes both chart file formats.
namespace sorted_record {
inline constexpr i16_field category_count{"category_count", 42};
inline constexpr f32_field category_value{"category_value", 44, 20};
inline constexpr f32_field category_total{"category_total", 124};
inline constexpr f32_field category_share{"category_share", 128, 20};
inline constexpr f32_field cumulative_share{"cumulative_share", 208, 20};
inline constexpr text_field category_name{"category_name", 288, 600};  // 20 x char[30]
inline constexpr i16_field all_whole{"all_whole", 888};
inline constexpr i16_field label_decimals{"label_decimals", 890};
inline constexpr i16_field max_x{"max_x", 892};
inline constexpr i16_field max_y{"max_y", 894};
inline constexpr i16_field area_top{"area_top", 896};
inline constexpr i16_field area_bottom{"area_bottom", 898};
inline constexpr i16_field area_left{"area_left", 900};
inline constexpr i16_field area_right{"area_right", 902};
inline constexpr i16_field title_bottom{"title_bottom", 904};
inline constexpr std::size_t end = 906;

inline constexpr category_fields categories{category_count, category_value, category_name, 30,
                                            all_whole,      label_decimals, category_total,
                                            category_share, cumulative_share};
}  // namespace sorted_record

}  // namespace diagrams
