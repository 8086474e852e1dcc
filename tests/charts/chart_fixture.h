// Chart tests in the kit's scratch directory (the chart operations take names of at most 19
// characters, so the tests work in it as their current directory): a console without a
// mouse, pages saved as PNG only, and a fixed clock and time zone for the header block.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "charts/chart_drawing.h"
#include "charts/chart_record.h"
#include "platform/exit.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "settings/current_settings.h"
#include "shell/status.h"
#include "support/test_kit.h"

// 14:22:10 on 5 March 1992, UTC.
inline constexpr std::time_t fixed_clock = 699805330;

class ChartDir : public test_kit::ScratchTest {
protected:
    ChartDir() : ScratchTest({.capture_pages = true, .mouse = false}) {}
    void SetUp() override {
        ScratchTest::SetUp();
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        console = con_;
        optcfg = nullptr;
        active_enhanced_print = 0;
        set_chart_clock_for_tests(fixed_clock);
    }
    void TearDown() override {
        set_chart_clock_for_tests(std::nullopt);
        platform::simulate_full_disk(false);
        ScratchTest::TearDown();
    }

    static void write(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }
    static std::vector<std::uint8_t> bytes_of(const std::string& name) {
        std::vector<std::uint8_t> b;
        platform::read_file(name, b);
        return b;
    }
    static ChartRecord record_of(const std::string& name) {
        ChartRecord r(0);
        r.buffer() = bytes_of(name);
        return r;
    }
    // The pages saved so far, in order.
    std::vector<std::filesystem::path> pages() { return scratch().pages(); }

    platform::HeadlessConsole* console = nullptr;
};

// A raw data file: four header lines, the subgroup size as written, the values.
inline std::string raw_data(const std::string& size, const std::vector<std::string>& values,
                            const std::string& title = "Shaft Diameter") {
    std::string s = title + "\nLathe 3\nDiameter (mm)\nSubgroup\n" + size + "\n";
    for (std::size_t i = 0; i < values.size(); ++i) s += values[i] + ((i + 1) % 10 ? " " : "\n");
    return s + "\n";
}
// count values cycling through a small pattern, written with two decimals.
inline std::vector<std::string> sample_values(int count, double base = 10.0, double spread = 0.37) {
    std::vector<std::string> v;
    for (int i = 0; i < count; ++i) {
        char b[32];
        std::snprintf(b, sizeof b, "%.2f", base + spread * ((i * 7) % 11) / 10.0);
        v.push_back(b);
    }
    return v;
}
