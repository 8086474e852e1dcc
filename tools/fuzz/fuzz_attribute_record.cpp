// A chart file of any content named as an attribute chart (the first byte names P, U, PN or
// C, the rest is the file): read as the record and as the plotted series, then (one action
// per input) drawn with a highlight or searched for patterns.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "charts/chart_file.h"
#include "harness_support.h"
#include "search/search.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* type = fuzz::attribute_type(data[0]);
    fuzz::start();
    fuzz::write_file("b.cht", data + 1, size - 1);
    fuzz::console();
    fuzz::guarded([&] {
        std::vector<std::uint8_t> buffer;
        read_chart_record(type, "b.cht", buffer);
    });
    int points = 0;
    fuzz::console();
    fuzz::guarded([&] {
        chart_series s;
        if (read_plotted_series(type, "b.cht", s) == 1) points = s.point_count;
    });
    const int first = points > 0 ? 1 + (size > 7 ? data[7] : 0) % points : 0;
    const int last = points > 0 ? first + (size > 9 ? data[9] : 0) % (points - first + 1) : 0;
    // One of: drawn with a highlight, searched short or long.
    const unsigned action = fuzz::action_of(data, size, 3);
    if (action == 0) {
        fuzz::console();
        fuzz::guarded([&] { show_chart(type, "b.cht", first, last, type, "Fuzz", 0); });
        return 0;
    }
    if (points == 0) return 0;
    const bool long_search = action == 2 && points <= fuzz::long_search_points;
    fuzz::search_once("b.cht", "b.pat", long_search ? search_length::long_search : search_length::short_search, type);
    return 0;
}
