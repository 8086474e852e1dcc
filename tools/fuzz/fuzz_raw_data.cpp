// A raw data file for a chart of measurements (X-bar R or S, individuals, run; the input's
// first byte, a character of the title, chooses): checked, set up into a chart file whatever the check said (the file
// may change between the two), and the chart built from it read back; one chart in twelve is
// then (one action per input) drawn or searched for patterns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "charts/chart_file.h"
#include "harness_support.h"
#include "search/search.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

constexpr unsigned downstream_ratio = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start();
    fuzz::console();
    fuzz::remove_file("r.cht");
    fuzz::write_file("r.dat", data, size);
    const char* type = fuzz::measurement_type(size > 0 ? data[0] : 0);
    fuzz::guarded([&] {
        const std::int16_t usable = check_raw_data("r.dat", type);
        fuzz::console();
        const std::int16_t built = setup_chart(type, "r.dat", "r.cht", 0);
        // The check and the set-up read the file alike: what one accepts the other charts.
        check(usable != 1 || built == 1);
        if (built != 1) return;
        chart_series s;
        fuzz::console();
        check(read_plotted_series(type, "r.cht", s) == 1);
        check(s.point_count >= 1 && s.point_count <= max_series_points);
        const int first = 1 + (size > 0 ? data[0] % s.point_count : 0);
        const int last = first + (size > 1 ? data[1] % (s.point_count - first + 1) : 0);
        // Then, for one chart in twelve, one of: the chart drawn, its short search, its long
        // search. The set-up is what this harness is for, and it alone takes half the time
        // of a draw or a search (two charts each); fuzz_chart_record draws and searches
        // charts on every input.
        const unsigned action = fuzz::action_of(data, size, downstream_ratio * 3);
        if (action >= 3) return;
        if (action == 0) {
            fuzz::console();
            check(show_chart(type, "r.cht", first, last, size % 2 ? "R" : "X", "Fuzz", 0) == 1);
            return;
        }
        const bool long_search = action == 2 && s.point_count <= fuzz::long_search_points;
        const auto result = fuzz::search_once(
            "r.cht", "r.pat", long_search ? search_length::long_search : search_length::short_search, type);
        check(result.value_or(search_done) == search_done);
    });
    return 0;
}
