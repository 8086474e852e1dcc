#include "search/pattern_list.h"

#include <cstring>

const char* const pattern_type_name[pattern_types] = {
    "run",    "inc_trend", "dec_trend",      "shift_up",    "shift_down",     "cyclic",
    "erratic", "freak_pattern", "stratification", "freak_point", "extremum_point"};

const std::int16_t pattern_min_length[pattern_types] = {7, 7, 7, 10, 10, 8, 10, 3, 10, 1, 1};

const float default_pattern_threshold[pattern_types] = {0.0f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f,
                                                        0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
const float default_pattern_overlap[pattern_types] = {0.01f, 0.01f, 0.01f, 0.01f,
                                                      0.01f, 0.01f, 0.01f, 0.01f,
                                                      0.01f, 0.01f, 0.01f};

float pattern_threshold[pattern_types] = {0.0f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f,
                                          0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
float pattern_overlap[pattern_types] = {0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f,
                                        0.01f, 0.01f, 0.01f, 0.01f, 0.01f};

void init_pattern_list(const char* chart_name, pattern_list& list) {
    std::memset(&list, 0, sizeof list);
    std::strncpy(list.chart_name, chart_name, sizeof list.chart_name - 1);
}

void add_pattern(pattern_list& list, int t, int b, int len, float q) {
    if (t < 0 || t >= pattern_types) return;
    if (len < pattern_min_length[t]) return;
    if (q < pattern_threshold[t]) return;
    const int v = b + len - 1;
    const float limit = pattern_overlap[t];
    for (int j = 0; j < list.count[t]; ++j) {
        const int w = list.start[t][j];
        const int e = list.end[t][j];
        int overlap = 0;
        if (w <= b && b <= e)
            overlap = (v < e ? v : e) - b + 1;
        else if (w <= v && v <= e)
            overlap = v - w + 1;
        // A held pattern lying strictly inside the new one counts as no overlap.

        if ((t == pt_cyclic || t == pt_erratic) && overlap != 0) return;
        const bool conflict = static_cast<float>(overlap) / static_cast<float>(len) >= limit &&
                              static_cast<float>(overlap) / static_cast<float>(e - w + 1) >= limit;
        if (conflict) {
            if (list.score[t][j] >= q) return;
            list.start[t][j] = static_cast<std::int16_t>(b);
            list.end[t][j] = static_cast<std::int16_t>(v);
            list.score[t][j] = q;
            return;
        }
    }
    const int c = list.count[t];
    if (c >= max_patterns_per_type) return;
    list.start[t][c] = static_cast<std::int16_t>(b);
    list.end[t][c] = static_cast<std::int16_t>(v);
    list.score[t][c] = q;
    list.count[t] = static_cast<std::int16_t>(c + 1);
}
