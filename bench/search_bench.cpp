#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "search/pattern_list.h"
#include "search/series_search.h"
#include "search/window_scoring.h"

namespace {

std::vector<float> bench_series(int n) {
    std::vector<float> x(n);
    std::uint32_t s = 12345;
    for (int k = 0; k < n; ++k) {
        s = s * 1664525u + 1013904223u;
        x[k] = float((s >> 8) % 2000) / 1000.0f - 1.0f + (k > n / 2 ? 0.8f : 0.0f);
    }
    return x;
}

}  // namespace

// The long search of one 100-point chart: six class searches, then 4,656 windows scored by
// five networks each.
static void BM_LongSearch100(benchmark::State& state) {
    const std::vector<float> x = bench_series(100);
    const std::vector<float> s(100, 0.6f);
    auto list = std::make_unique<pattern_list>();
    search_observer quiet;
    for (auto _ : state) {
        init_pattern_list("X", *list);
        search_series(*list, 100, x.data(), 0.0f, s.data(), false, quiet);
        benchmark::DoNotOptimize(list->count);
    }
}
BENCHMARK(BM_LongSearch100)->Unit(benchmark::kMillisecond);

static void BM_BuildWindowTables100(benchmark::State& state) {
    const std::vector<float> x = bench_series(100);
    std::vector<float> z(100);
    standardize_series(100, x.data(), z.data());
    auto t = std::make_unique<window_tables>();
    for (auto _ : state) {
        build_window_tables(100, z.data(), *t);
        benchmark::DoNotOptimize(t->pairs[0][99]);
    }
}
BENCHMARK(BM_BuildWindowTables100)->Unit(benchmark::kMicrosecond);

// Features and the five scores of one window of 50 points.
static void BM_FeaturesAndScores50(benchmark::State& state) {
    const std::vector<float> x = bench_series(100);
    std::vector<float> z(100);
    standardize_series(100, x.data(), z.data());
    auto t = std::make_unique<window_tables>();
    build_window_tables(100, z.data(), *t);
    window_feature_record f;
    window_score_record q;
    for (auto _ : state) {
        window_features(50, z.data(), 100, 25, *t, f);
        score_window(f, q);
        benchmark::DoNotOptimize(q.data());
    }
}
BENCHMARK(BM_FeaturesAndScores50)->Unit(benchmark::kMicrosecond);
