// A chart file of any content named as an X-bar R chart: read as the record, as the plotted
// series the pattern search takes, drawn with a highlight, and searched for patterns (short
// and long search) as the search menu does.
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
    fuzz::console();
    fuzz::guarded([&] {
        std::vector<std::uint8_t> buffer;
        read_chart_record("XBAR_R", "c.cht", buffer);
    });
    int points = 0;
    fuzz::console();
    fuzz::guarded([&] {
        chart_series s;
        if (read_plotted_series("XBAR_R", "c.cht", s) == 1) points = s.point_count;
    });
    const int first = points > 0 ? 1 + (size > 7 ? data[7] : 0) % points : 0;
    const int last = points > 0 ? first + (size > 9 ? data[9] : 0) % (points - first + 1) : 0;
    for (const char* mark : {"X", "R"}) {
        fuzz::console();
        fuzz::guarded([&] { show_chart("XBAR_R", "c.cht", first, last, mark, "Fuzz", 0); });
    }
    if (points == 0) return 0;
    fuzz::search_both("c.cht", "c.pat");
    return 0;
}
