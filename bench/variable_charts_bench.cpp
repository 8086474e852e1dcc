// Set-up and display of the X-bar S, individuals and run charts at their largest data sets,
// drawn into the page in memory (the page is only kept, not encoded: no capture directory).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "charts/chart_file.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "settings/config_files.h"
#include "settings/current_settings.h"

namespace {

// A scratch directory holding one raw data file: four header lines, an optional subgroup
// size, then count measurements.
struct RawDataDir {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::path dir;
    RawDataDir(const char* name, const char* size, int count)
        : dir(std::filesystem::temp_directory_path() / ("qvz-" + std::string(name) + "-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        std::ofstream f("bench.dat");
        f << "Fill Weight  -  Filler 2\n500 g jar\nNet weight (g)\nSample\n" << size << "\n";
        for (int i = 0; i < count; ++i) {
            char b[32];
            std::snprintf(b, sizeof b, "%.2f%c", 500.0 + 0.07 * ((i * 37) % 23 - 11) + 0.004 * i,
                          (i + 1) % 10 ? ' ' : '\n');
            f << b;
        }
    }
    ~RawDataDir() {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

void setup_and_display(benchmark::State& state, const char* type, const char* mark) {
    ::setenv("QVZ_GRAPHICS", "png", 1);
    ::unsetenv("QVZ_CAPTURE_DIR");
    platform::HeadlessConsole& console = platform::use_headless_console(false);
    for (auto _ : state) {
        if (setup_chart(type, "bench.dat", "mlox.cht", 0) != 1) state.SkipWithError("set-up failed");
        console.key(' ');
        if (show_chart(type, "mlox.cht", 3, 9, mark, "run", 0) != 1) state.SkipWithError("display failed");
    }
}

}  // namespace

// 1249 measurements in subgroups of 25: 49 subgroups, the most a file of 25s can hold (1250
// measurements are refused, so 50 subgroups of 25 cannot be charted).
static void BM_XbarSSetupAndDisplay(benchmark::State& state) {
    RawDataDir d("xbar-s", "25", 1249);
    setup_and_display(state, "XBAR_S", "S");
}
BENCHMARK(BM_XbarSSetupAndDisplay)->Unit(benchmark::kMillisecond);

// 99 measurements.
static void BM_XmrSetupAndDisplay(benchmark::State& state) {
    RawDataDir d("xmr", "", 99);
    setup_and_display(state, "XMR", "R");
}
BENCHMARK(BM_XmrSetupAndDisplay)->Unit(benchmark::kMillisecond);

// 99 measurements with dotted limits, tolerance lines and the regression line.
static void BM_RunSetupAndDisplay(benchmark::State& state) {
    RawDataDir d("run", "", 99);
    options_config options{};
    set_options_defaults(options);
    std::snprintf(options.control_limit_type, sizeof options.control_limit_type, "SIGMA(N-1)");
    options.show_specs = 1;
    options.upper_spec = 501.5f;
    options.lower_spec = 499.0f;
    optcfg = &options;
    active_regression_line = 1;
    setup_and_display(state, "RUN", "X");
    active_regression_line = 0;
    optcfg = nullptr;
}
BENCHMARK(BM_RunSetupAndDisplay)->Unit(benchmark::kMillisecond);
