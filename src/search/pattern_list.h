// The patterns found in one chart series, and the gate through which every pattern enters.
#pragma once

#include <cstdint>

inline constexpr int pattern_types = 11;
inline constexpr int max_patterns_per_type = 60;
inline constexpr int max_search_points = 100;  // the capacity of every array of the search

// Pattern types; the numbers index every per-type table and the lists.
enum pattern_type : int {
    pt_run = 0,
    pt_inc_trend = 1,
    pt_dec_trend = 2,
    pt_shift_up = 3,
    pt_shift_down = 4,
    pt_cyclic = 5,
    pt_erratic = 6,
    pt_freak_pattern = 7,
    pt_stratification = 8,
    pt_freak_point = 9,
    pt_extremum_point = 10,
};

// The names written to the pattern file, by type number.
extern const char* const pattern_type_name[pattern_types];

// Per-type parameters. The lengths are fixed; thresholds and overlaps are replaced at every
// search by the search configuration file (read_search_cfg).
extern const std::int16_t pattern_min_length[pattern_types];
extern float pattern_threshold[pattern_types];
extern float pattern_overlap[pattern_types];
extern const float default_pattern_threshold[pattern_types];
extern const float default_pattern_overlap[pattern_types];

// One chart's patterns: per type a count and the first point, last point (1-based) and score
// of each pattern, in the order add_pattern placed them.
struct pattern_list {
    char chart_name[20];
    std::int16_t count[pattern_types];
    std::int16_t start[pattern_types][max_patterns_per_type];
    std::int16_t end[pattern_types][max_patterns_per_type];
    float score[pattern_types][max_patterns_per_type];
};

// Sets the chart name (at most 19 characters are kept) and clears every count.
void init_pattern_list(const char* chart_name, pattern_list& list);

// Offers the pattern of type t with first point b (1-based), length len and score q. It is
// dropped when too short or scored below the type's threshold; when it conflicts with a held
// pattern of its type the better scored of the two stays (the held one on equal scores);
// otherwise it is appended while the type holds fewer than 60.
void add_pattern(pattern_list& list, int t, int b, int len, float q);
