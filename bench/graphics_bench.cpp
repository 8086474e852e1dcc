#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/graphics.h"

namespace {

void open_screen() {
    int gd = 0, gm = 0;
    platform::initgraph(&gd, &gm, "");
}

// One title line in a stroked font (font 1-4) at a size (1, 4, 10), as a chart draws it.
void BM_TitleLine(benchmark::State& state) {
    open_screen();
    const int font = static_cast<int>(state.range(0)), size = static_cast<int>(state.range(1));
    platform::settextstyle(font, platform::HORIZ_DIR, size);
    const char* title = "Diameter of Shaft 4711, Lathe 3";
    for (auto _ : state) {
        platform::outtextxy(0, 0, title);
        benchmark::DoNotOptimize(platform::current_page().pixels.data());
    }
    platform::closegraph();
}
BENCHMARK(BM_TitleLine)->ArgsProduct({{1, 2, 3, 4}, {1, 4, 10}})->ArgNames({"font", "size"});

// A full page: about 1000 lines in every style and 100 circles.
void BM_FullPage(benchmark::State& state) {
    open_screen();
    for (auto _ : state) {
        platform::cleardevice();
        for (int i = 0; i < 1000; ++i) {
            platform::setlinestyle(i % 4, 0, i % 10 == 0 ? 3 : 1);
            platform::setcolor(1 + i % 15);
            platform::line((i * 37) % 640, (i * 91) % 480, (i * 53 + 200) % 640, (i * 17 + 100) % 480);
        }
        platform::setlinestyle(0, 0, 1);
        for (int i = 0; i < 100; ++i) platform::circle((i * 61) % 640, (i * 29) % 480, 5 + i % 60);
        benchmark::DoNotOptimize(platform::current_page().pixels.data());
    }
    platform::closegraph();
}
BENCHMARK(BM_FullPage)->Unit(benchmark::kMillisecond);

// PNG encoding of a drawn page.
void BM_EncodePagePng(benchmark::State& state) {
    open_screen();
    for (int i = 0; i < 1000; ++i) {
        platform::setcolor(1 + i % 15);
        platform::line((i * 37) % 640, (i * 91) % 480, (i * 53 + 200) % 640, (i * 17 + 100) % 480);
    }
    platform::settextstyle(1, 0, 4);
    platform::outtextxy(20, 20, "X-Bar R Chart");
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = platform::encode_png(platform::current_page()).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
    platform::closegraph();
}
BENCHMARK(BM_EncodePagePng)->Unit(benchmark::kMillisecond);

}  // namespace
