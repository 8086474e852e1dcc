// A raw data file for an attribute chart (the first byte names P, U, PN or C, the rest is the
// file): checked, set up whatever the check said, and the chart built from it read back,
// then (one action per input) drawn with a highlight or searched for patterns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "charts/chart_file.h"
#include "harness_support.h"
#include "search/search.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* type = fuzz::attribute_type(data[0]);
    fuzz::start();
    fuzz::console();
    fuzz::remove_file("a.cht");
    fuzz::write_file("a.dat", data + 1, size - 1);
    fuzz::guarded([&] {
        const std::int16_t usable = check_raw_data("a.dat", type);
        fuzz::console();
        const std::int16_t built = setup_chart(type, "a.dat", "a.cht", 0);
        // The check and the set-up read the file alike: what one accepts the other charts.
        check(usable != 1 || built == 1);
        if (built != 1) return;
        chart_series s;
        fuzz::console();
        check(read_plotted_series(type, "a.cht", s) == 1);
        check(s.point_count >= 2 && s.point_count < max_series_points);
        const int first = 1 + (size > 1 ? data[1] % s.point_count : 0);
        const int last = first + (size > 2 ? data[2] % (s.point_count - first + 1) : 0);
        // One of: the chart drawn, its short search, its long search.
        const unsigned action = fuzz::action_of(data, size, 3);
        if (action == 0) {
            fuzz::console();
            check(show_chart(type, "a.cht", first, last, type, "Fuzz", 0) == 1);
            return;
        }
        const bool long_search = action == 2 && s.point_count <= fuzz::long_search_points;
        const auto result = fuzz::search_once(
            "a.cht", "a.pat", long_search ? search_length::long_search : search_length::short_search, type);
        check(result.value_or(search_done) == search_done);
    });
    return 0;
}
