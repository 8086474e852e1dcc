#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "charts/chart_file.h"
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
