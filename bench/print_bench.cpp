// One X-bar R chart printed on a full page, from the chart file to the finished job: the
// display drawn on the printer device, the page encoded in the printer's language, and the
// job written to /dev/null as LPT1's device.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "charts/chart_file.h"
#include "platform/headless.h"
#include "platform/devices/device.h"
#include "settings/config_files.h"
#include "settings/current_settings.h"
#include "settings/printer_menu.h"

namespace {

struct PrintDir {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("qvz-print-bench-" + std::to_string(::getpid()));
    printer_config record{};
    PrintDir(const char* driver, int type, int density) {
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        std::ofstream f("bench.dat");
        f << "Turned Shaft Diameter  -  Lathe 3\nNominal 25.000 mm\nDiameter (mm)\nSubgroup\n5\n";
        for (int i = 0; i < 125; ++i) {
            char b[32];
            std::snprintf(b, sizeof b, "%.3f%c", 25.0 + 0.001 * ((i * 37) % 23 - 11), (i + 1) % 5 ? ' ' : '\n');
            f << b;
        }
        f.close();
        ::setenv("QVZ_GRAPHICS", "png", 1);
        ::unsetenv("QVZ_CAPTURE_DIR");
        ::setenv("QVZ_LPT1", "/dev/null", 1);
        set_printer_defaults(record);
        std::snprintf(record.driver_name, sizeof record.driver_name, "%s", driver);
        record.printer_type = static_cast<std::int16_t>(type);
        record.orientation = 1;  // full page
        record.density = static_cast<std::int16_t>(density);
        printcfg = &record;
        install_chart_printer();
        platform::use_headless_console(false);
    }
    ~PrintDir() {
        printcfg = nullptr;
        ::unsetenv("QVZ_LPT1");
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

void print_chart(benchmark::State& state, const char* driver, int type, int density) {
    PrintDir d(driver, type, density);
    const int print_driver = platform::print::installuserdriver(driver);
    if (setup_chart("XBAR_R", "bench.dat", "mloxprt.cht", print_driver) != 1) state.SkipWithError("set-up failed");
    for (auto _ : state) {
        if (show_chart("XBAR_R", "mloxprt.cht", 0, 0, "", "", print_driver) != 1) state.SkipWithError("display failed");
        if (platform::print::printer_status() != 0) state.SkipWithError("the job was not delivered");
    }
}

}  // namespace

static void BM_PrintXbarR_PCL_300dpi(benchmark::State& state) { print_chart(state, "$LJ", 5, 300); }
static void BM_PrintXbarR_ESCP_24pin_180dpi(benchmark::State& state) { print_chart(state, "$LQ", 1, 300); }
static void BM_PrintXbarR_PostScript(benchmark::State& state) { print_chart(state, "$PS", 6, 300); }
static void BM_PrintXbarR_HPGL(benchmark::State& state) { print_chart(state, "$HP7475A", 0, 300); }
BENCHMARK(BM_PrintXbarR_PCL_300dpi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintXbarR_ESCP_24pin_180dpi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintXbarR_PostScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintXbarR_HPGL)->Unit(benchmark::kMillisecond);
