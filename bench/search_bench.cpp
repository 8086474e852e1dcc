#include <benchmark/benchmark.h>

#include <chrono>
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

namespace {

// The exhaustive stage of a 100-point chart alone: standardizing, the window tables and every
// window's features and scores.
void window_stage(const std::vector<float>& x, pattern_list& list, window_tables& t,
                  autocorrelation_sums sums) {
    float z[100];
    standardize_series(100, x.data(), z);
    build_window_tables(100, z, t);
    search_observer quiet;
    init_pattern_list("X", list);
    search_windows(list, 100, z, t, quiet, sums);
}

}  // namespace

// The window stage with the autocorrelations from the lagged sums (arg 0) or summed point by
// point over each window (arg 1).
static void BM_WindowStage100(benchmark::State& state) {
    const std::vector<float> x = bench_series(100);
    auto list = std::make_unique<pattern_list>();
    auto t = std::make_unique<window_tables>();
    const auto sums = state.range(0) == 0 ? autocorrelation_sums::lagged : autocorrelation_sums::point_by_point;
    for (auto _ : state) {
        window_stage(x, *list, *t, sums);
        benchmark::DoNotOptimize(list->count);
    }
}
BENCHMARK(BM_WindowStage100)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Both forms of the whole long search in one run, alternating, with their times and the
// ratio point-by-point / lagged as counters.
static void BM_LongSearch100LaggedVsPointByPoint(benchmark::State& state) {
    const std::vector<float> x = bench_series(100);
    const std::vector<float> s(100, 0.6f);
    auto list = std::make_unique<pattern_list>();
    auto t = std::make_unique<window_tables>();
    search_observer quiet;
    using clock = std::chrono::steady_clock;
    double lagged = 0.0, pointwise = 0.0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        init_pattern_list("X", *list);
        search_series(*list, 100, x.data(), 0.0f, s.data(), true, quiet);
        window_stage(x, *list, *t, autocorrelation_sums::lagged);
        const auto t1 = clock::now();
        init_pattern_list("X", *list);
        search_series(*list, 100, x.data(), 0.0f, s.data(), true, quiet);
        window_stage(x, *list, *t, autocorrelation_sums::point_by_point);
        const auto t2 = clock::now();
        benchmark::DoNotOptimize(list->count);
        lagged += std::chrono::duration<double, std::milli>(t1 - t0).count();
        pointwise += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["lagged_ms"] = lagged / n;
    state.counters["point_by_point_ms"] = pointwise / n;
    state.counters["ratio"] = lagged > 0.0 ? pointwise / lagged : 0.0;
}
BENCHMARK(BM_LongSearch100LaggedVsPointByPoint)->Unit(benchmark::kMillisecond);
