// Helpers of the control-chart tests: which points of a drawn page carry a ring, the
// pattern search of the chart just set up, and numbers written as raw data.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "charts/chart_record.h"
#include "platform/headless.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "search/search.h"

namespace control_test {

// For each of `count` points (positions from the record, y relative to origin_y): whether
// pixels of the colour lie within reach of it.
inline std::vector<bool> ringed_points(const platform::Framebuffer& page, const ChartRecord& r,
                                       const i16_field& xs, const i16_field& ys, int count, int origin_y,
                                       int reach, int colour = platform::YELLOW) {
    std::vector<bool> marked;
    for (int j = 0; j < count; ++j) {
        const int px = r.get(xs, static_cast<std::size_t>(j));
        const int py = origin_y + r.get(ys, static_cast<std::size_t>(j));
        bool found = false;
        for (int y = py - reach; y <= py + reach; ++y)
            for (int x = px - reach; x <= px + reach; ++x)
                if (page.contains(x, y) && page.at(x, y) == colour) found = true;
        marked.push_back(found);
    }
    return marked;
}

// Points first to last (1-based) marked, the rest not.
inline std::vector<bool> marked_range(int points, int first, int last) {
    std::vector<bool> v(static_cast<std::size_t>(points), false);
    for (int j = std::max(first, 1); j <= last && j <= points; ++j) v[static_cast<std::size_t>(j - 1)] = true;
    return v;
}

struct found_pattern {
    std::string chart;
    int first = 0, last = 0;
    std::string name;
};

// Runs the short or long search on "mlox.cht" of the type and reads back the pattern file
// it wrote.
inline std::vector<found_pattern> search_chart(const char* chart_type, bool long_search) {
    if (!std::filesystem::exists("qvz.cfg"))
        std::filesystem::copy_file(QVZ_SOURCE_DIR "/data/qvz.cfg", "qvz.cfg");
    // One look at the keyboard per chart: a headless console refuses endless polling.
    set_search_poll_interval(1000000);
    const std::int16_t done = search_patterns(chart_type, "mlox.cht", "mlox.pat", "qvz.cfg",
                                              long_search ? search_length::long_search : search_length::short_search);
    EXPECT_EQ(done, search_done);
    std::vector<std::uint8_t> bytes;
    platform::read_file("mlox.pat", bytes);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<found_pattern> found;
    found_pattern p;
    std::string score;
    while (in >> p.chart >> p.first >> p.last >> p.name >> score) found.push_back(p);
    return found;
}

// The patterns of one chart and name that overlap points lo..hi.
inline std::vector<found_pattern> overlapping(const std::vector<found_pattern>& all, const std::string& chart,
                                              const std::string& name, int lo, int hi) {
    std::vector<found_pattern> v;
    for (const found_pattern& p : all)
        if (p.chart == chart && (name.empty() || p.name == name) && p.last >= lo && p.first <= hi) v.push_back(p);
    return v;
}

// Whether any row of the text screen holds the text.
inline bool screen_shows(const std::string& text) {
    for (int y = 1; y <= 25; ++y)
        if (platform::row_text(y).find(text) != std::string::npos) return true;
    return false;
}

inline std::string text_of(const std::vector<found_pattern>& all) {
    std::string s;
    for (const found_pattern& p : all)
        s += p.chart + " " + std::to_string(p.first) + " " + std::to_string(p.last) + " " + p.name + "\n";
    return s;
}

// Deterministic normal-looking noise (the sum of four uniform numbers), mean 0, sd about 1.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : s_(2463534242u + seed) {}
    double next() {
        double sum = 0;
        for (int k = 0; k < 4; ++k) {
            s_ ^= s_ << 13, s_ ^= s_ >> 17, s_ ^= s_ << 5;
            sum += (s_ % 100000) / 100000.0 - 0.5;
        }
        return sum * 1.732;
    }

private:
    std::uint32_t s_;
};

inline std::string number(double v, int decimals = 3) {
    char b[48];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

}  // namespace control_test
