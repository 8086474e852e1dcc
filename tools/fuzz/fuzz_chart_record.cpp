// A chart file of any content named as the chart of measurements whose record size it has
// (an X-bar R chart when none has it): read as the record, as the plotted
// series the pattern search takes, and then (one action per input) drawn with a highlight or
// searched for patterns (short or long search) as the search menu does.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "charts/chart_file.h"
#include "harness_support.h"
#include "search/search.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start();
    fuzz::write_file("c.cht", data, size);
    const char* type = "XBAR_R";
    for (const char* name : fuzz::measurement_types)
        if (find_chart_type(name)->record_bytes == size) type = name;
    fuzz::console();
    fuzz::guarded([&] {
        std::vector<std::uint8_t> buffer;
        read_chart_record(type, "c.cht", buffer);
    });
    int points = 0;
    fuzz::console();
    fuzz::guarded([&] {
        chart_series s;
        if (read_plotted_series(type, "c.cht", s) == 1) points = s.point_count;
    });
    const int first = points > 0 ? 1 + (size > 7 ? data[7] : 0) % points : 0;
    const int last = points > 0 ? first + (size > 9 ? data[9] : 0) % (points - first + 1) : 0;
    // One of: drawn with the highlight on the upper or the lower chart, searched short or long.
    const unsigned action = fuzz::action_of(data, size, 4);
    if (action < 2) {
        fuzz::console();
        fuzz::guarded([&] { show_chart(type, "c.cht", first, last, action == 0 ? "X" : "R", "Fuzz", 0); });
        return 0;
    }
    if (points == 0) return 0;
    const bool long_search = action == 3 && points <= fuzz::long_search_points;
    fuzz::search_once("c.cht", "c.pat", long_search ? search_length::long_search : search_length::short_search, type);
    return 0;
}
