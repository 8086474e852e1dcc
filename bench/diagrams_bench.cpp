// Set-up and display of the diagrams at their largest data sets, drawn into the page in
// memory (the page is only kept, not encoded: no capture directory).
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
#include "settings/current_settings.h"

namespace {

// A scratch directory holding one raw data file with the given text.
struct RawDataDir {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::path dir;
    RawDataDir(const char* name, const std::string& text)
        : dir(std::filesystem::temp_directory_path() / ("qvz-" + std::string(name) + "-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        std::ofstream("bench.dat") << text;
    }
    ~RawDataDir() {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

void setup_and_display(benchmark::State& state, const char* type) {
    ::setenv("QVZ_GRAPHICS", "png", 1);
    ::unsetenv("QVZ_CAPTURE_DIR");
    platform::HeadlessConsole& console = platform::use_headless_console(false);
    if (check_raw_data("bench.dat", type) != 1) state.SkipWithError("the data do not suit the type");
    for (auto _ : state) {
        if (setup_chart(type, "bench.dat", "mlox.cht", 0) != 1) state.SkipWithError("set-up failed");
        console.key(' ');
        if (show_chart(type, "mlox.cht", 0, 0, "", "", 0) != 1) state.SkipWithError("display failed");
    }
}

// 19 categories, the most the category diagrams take, with names of 20 to 28 characters.
std::string categories() {
    std::string s = "Final Inspection Defects by Category\nAssembly Division - Line 2\nDefect Category\nCount\n";
    for (int i = 0; i < 19; ++i) {
        char b[64];
        std::snprintf(b, sizeof b, "%d.5 Defect category number %02d%s\n", 3 + (i * 37) % 41, i + 1,
                      std::string(static_cast<std::size_t>(i % 4), 'x').c_str());
        s += b;
    }
    return s;
}

// 499 measurements of a skewed process, ten to a line.
std::string measurements() {
    std::string s = "Surface Roughness\nGrinder 4\nRa (um)\nParts\n";
    for (int i = 0; i < 499; ++i) {
        char b[32];
        const double u = ((i * 7919) % 997) / 997.0;
        std::snprintf(b, sizeof b, "%.3f%c", 0.55 + 0.6 * u * u, (i + 1) % 10 ? ' ' : '\n');
        s += b;
    }
    return s;
}

// 199 pairs with a visible correlation.
std::string pairs() {
    std::string s = "Fill Weight and Product Temperature\nFiller 2\nTemperature (C)\nWeight (g)\n";
    for (int i = 0; i < 199; ++i) {
        char b[48];
        const double x = 18.0 + ((i * 53) % 199) / 24.9;
        std::snprintf(b, sizeof b, "%.1f %.1f\n", x, 478.0 + 0.9 * x + ((i * 31) % 17 - 8) / 5.0);
        s += b;
    }
    return s;
}

}  // namespace

static void BM_BarSetupAndDisplay(benchmark::State& state) {
    RawDataDir d("bar", categories());
    setup_and_display(state, "BAR");
}
BENCHMARK(BM_BarSetupAndDisplay)->Unit(benchmark::kMillisecond);

static void BM_ParetoSetupAndDisplay(benchmark::State& state) {
    RawDataDir d("pareto", categories());
    setup_and_display(state, "PARETO");
}
BENCHMARK(BM_ParetoSetupAndDisplay)->Unit(benchmark::kMillisecond);

static void BM_PieSetupAndDisplay(benchmark::State& state) {
    RawDataDir d("pie", categories());
    setup_and_display(state, "PIE");
}
BENCHMARK(BM_PieSetupAndDisplay)->Unit(benchmark::kMillisecond);

static void BM_HistogramSetupAndDisplay(benchmark::State& state) {
    RawDataDir d("histogram", measurements());
    setup_and_display(state, "HISTOGRAM");
}
BENCHMARK(BM_HistogramSetupAndDisplay)->Unit(benchmark::kMillisecond);

// With the regression line and its equation drawn.
static void BM_ScatterSetupAndDisplay(benchmark::State& state) {
    RawDataDir d("scatter", pairs());
    active_regression_line = 1;
    setup_and_display(state, "SCATTER");
    active_regression_line = 0;
}
BENCHMARK(BM_ScatterSetupAndDisplay)->Unit(benchmark::kMillisecond);
