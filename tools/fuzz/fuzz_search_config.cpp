// The search configuration: parsed from memory and read as the file "qvz.cfg", then a short
// search of a fixed series run with the thresholds and overlaps it gave, and its patterns
// written as a pattern file would hold them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "harness_support.h"
#include "search/pattern_file.h"
#include "search/pattern_list.h"
#include "search/search_config.h"
#include "search/series_search.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start();
    const int parsed = parse_search_cfg(reinterpret_cast<const char*>(data), size);
    check(parsed >= 0 && parsed <= 2 * pattern_types);
    fuzz::write_file("qvz.cfg", data, size);
    const int read = read_search_cfg("qvz.cfg");
    check(read == parsed);

    // A series with a trend, a shift and a freak point in it.
    float x[60], s[60];
    for (int i = 0; i < 60; ++i) {
        x[i] = std::sin(static_cast<float>(i) * 0.7f) + (i > 20 && i < 30 ? 0.15f * static_cast<float>(i - 20) : 0.0f) +
               (i > 40 ? 1.5f : 0.0f) + (i == 35 ? 5.0f : 0.0f);
        s[i] = 1.0f;
    }
    pattern_list list;
    init_pattern_list("X", list);
    search_observer quiet;
    search_series(list, 60, x, 0.0f, s, true, quiet);
    for (int t = 0; t < pattern_types; ++t) {
        check(list.count[t] >= 0 && list.count[t] <= max_patterns_per_type);
        for (int j = 0; j < list.count[t]; ++j)
            check(list.start[t][j] >= 1 && list.start[t][j] <= list.end[t][j] && list.end[t][j] <= 60);
    }
    std::string text;
    write_pattern_list(text, list);
    return 0;
}
