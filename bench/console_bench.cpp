#include <benchmark/benchmark.h>

#include "platform/console.h"
#include "platform/headless.h"

// Filling the whole screen model, as a full redraw does before it reaches the terminal.
static void BM_FillScreenModel(benchmark::State& state) {
    platform::use_headless_console().record_screens(false);
    std::string row(80, 'x');
    for (auto _ : state) {
        for (int y = 1; y <= 25; ++y) {
            platform::gotoxy(1, y);
            platform::cputs(std::string_view(row).substr(0, y == 25 ? 79 : 80));
        }
        benchmark::DoNotOptimize(platform::screen().cells.data());
    }
}
BENCHMARK(BM_FillScreenModel);
