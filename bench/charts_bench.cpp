#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "charts/chart_file.h"
#include "charts/control/attribute_chart.h"
#include "charts/control/xbar_r.h"
#include "platform/graphics.h"
#include "platform/headless.h"

namespace {

// A scratch directory with 999 measurements in subgroups of 10 (99 subgroups).
struct BenchDir {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("qvz-charts-bench-" + std::to_string(::getpid()));
    BenchDir() {
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        std::ofstream f("bench.dat");
        f << "Turned Shaft Diameter  -  Lathe 3\nNominal 25.000 mm\nDiameter (mm)\nSubgroup\n10\n";
        for (int i = 0; i < 999; ++i) {
            char b[32];
            std::snprintf(b, sizeof b, "%.3f%c", 25.0 + 0.001 * ((i * 37) % 23 - 11), (i + 1) % 10 ? ' ' : '\n');
            f << b;
        }
    }
    ~BenchDir() {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

}  // namespace

// Set-up and display of an X-bar R chart of 99 subgroups of 10 into the page in memory
// (the page is only kept, not encoded: no capture directory).
static void BM_XbarRSetupAndDisplay(benchmark::State& state) {
    BenchDir d;
    ::setenv("QVZ_GRAPHICS", "png", 1);
    ::unsetenv("QVZ_CAPTURE_DIR");
    platform::HeadlessConsole& console = platform::use_headless_console(false).record_screens(false);
    for (auto _ : state) {
        if (setupch_X("bench.dat", "mlox.cht", 0) != 1) state.SkipWithError("set-up failed");
        console.key(' ');
        if (showcht_X("mlox.cht", 3, 9, "X", "run", 0) != 1) state.SkipWithError("display failed");
    }
}
BENCHMARK(BM_XbarRSetupAndDisplay)->Unit(benchmark::kMillisecond);

namespace {

// A raw data file of 99 samples for an attribute chart.
void write_attribute_data(const char* type) {
    std::ofstream f("attr.dat");
    f << "Wave Solder Line 2  -  Bridged Joints\nDaily samples\nFraction defective\nDay\n";
    const std::string t = type;
    if (t == "PN") f << "200\n";
    for (int i = 0; i < 99; ++i) {
        const int wobble = (i * 37) % 11 - 5;
        if (t == "P") f << 150 + 10 * (i % 11) << ' ' << 12 + wobble << '\n';
        else if (t == "U") f << 2.0 + 0.5 * (i % 4) << ' ' << 9 + wobble << '\n';
        else f << 16 + wobble << (i % 10 == 9 ? '\n' : ' ');
    }
}

}  // namespace

// Set-up and display of an attribute chart of 99 samples into the page in memory.
static void BM_AttributeSetupAndDisplay(benchmark::State& state, const char* type) {
    BenchDir d;
    write_attribute_data(type);
    ::setenv("QVZ_GRAPHICS", "png", 1);
    ::unsetenv("QVZ_CAPTURE_DIR");
    platform::HeadlessConsole& console = platform::use_headless_console(false);
    for (auto _ : state) {
        if (setup_chart(type, "attr.dat", "mlox.cht", 0) != 1) state.SkipWithError("set-up failed");
        console.key(' ');
        if (show_chart(type, "mlox.cht", 40, 60, type, "shift_up", 0) != 1) state.SkipWithError("display failed");
    }
}
BENCHMARK_CAPTURE(BM_AttributeSetupAndDisplay, P, "P")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AttributeSetupAndDisplay, U, "U")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AttributeSetupAndDisplay, PN, "PN")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AttributeSetupAndDisplay, C, "C")->Unit(benchmark::kMillisecond);
