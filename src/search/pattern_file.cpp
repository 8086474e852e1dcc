#include "search/pattern_file.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/files.h"

const int pattern_file_order[pattern_types] = {
    pt_freak_point, pt_freak_pattern, pt_run,     pt_stratification, pt_inc_trend,      pt_dec_trend,
    pt_shift_up,    pt_shift_down,    pt_cyclic, pt_erratic,        pt_extremum_point};

void write_pattern_list(std::string& file_text, const pattern_list& list) {
    char name[sizeof list.chart_name + 1] = {};
    for (std::size_t k = 0; k < sizeof list.chart_name && list.chart_name[k]; ++k) name[k] = list.chart_name[k];
    char line[128];
    for (int t : pattern_file_order) {
        const int count = list.count[t] < max_patterns_per_type ? list.count[t] : max_patterns_per_type;
        for (int j = 0; j < count; ++j) {
            const int n = std::snprintf(line, sizeof line, "%s %4d %4d %s %5.3f\n", name, list.start[t][j],
                                        list.end[t][j], pattern_type_name[t], double(list.score[t][j]));
            if (n > 0) file_text.append(line, std::size_t(n) < sizeof line ? std::size_t(n) : sizeof line - 1);
        }
    }
}

int count_pattern_lines(const char* file_name) {
    std::vector<std::uint8_t> bytes;
    if (platform::read_file(file_name, bytes) != platform::ReadError::none) return 0;
    int lines = 0;
    for (std::uint8_t b : bytes) lines += b == '\n';
    if (!bytes.empty() && bytes.back() != '\n') ++lines;
    return lines;
}
