#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/headless.h"
#include "screen/hypertext.h"

namespace {

// A 900-line text file with a link on every tenth line, in a scratch directory.
struct ViewerBenchDir {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qvz-viewer-bench-" + std::to_string(::getpid()));
    ViewerBenchDir() {
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        std::ofstream f("long.txt");
        for (int i = 0; i < 900; ++i) {
            f << "line " << i << " of the long text, as a manual page might hold it";
            if (i % 10 == 0) f << " #tlong.txt#t";
            f << "\n";
        }
    }
    ~ViewerBenchDir() {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

// Loading and processing a 900-line text: read, mark-up replaced, long-text file written.
void BM_LoadLongText(benchmark::State& state) {
    ViewerBenchDir d;
    for (auto _ : state) {
        auto page = std::make_unique<hypertext_page>();
        std::string error, notice;
        benchmark::DoNotOptimize(load_hypertext(*page, "long.txt", "", error, notice));
    }
}
BENCHMARK(BM_LoadLongText)->Unit(benchmark::kMicrosecond);

// Paging through the whole text one window at a time: every page outside the cache reloads
// 50 lines from the long-text file.
void BM_PageThroughLongText(benchmark::State& state) {
    ViewerBenchDir d;
    platform::use_headless_console().record_screens(false);
    auto page = std::make_unique<hypertext_page>();
    std::string error, notice;
    load_hypertext(*page, "long.txt", "", error, notice);
    const hypertext_colours c = level_colours(0);
    for (auto _ : state) {
        for (int top = 0; top + 18 <= page->line_count; top += 17)
            for (int i = 0; i < 18; ++i) {
                platform::gotoxy(5, 4 + i);
                draw_hypertext_line(c, *page, top + i);
            }
    }
}
BENCHMARK(BM_PageThroughLongText)->Unit(benchmark::kMicrosecond);

}  // namespace
