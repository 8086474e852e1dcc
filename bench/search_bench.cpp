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

// Features and the five scores of one window of 50 points, one window at a time
// (window_features, then score_window with evaluate_network).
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

// The 51 windows of 50 points of a 100-point chart in columns: their features, and the five
// compiled networks over them; per_window is the time of one window.
static void BM_ColumnsOf50(benchmark::State& state) {
    const std::vector<float> x = bench_series(100);
    std::vector<float> z(100);
    standardize_series(100, x.data(), z.data());
    auto t = std::make_unique<window_tables>();
    build_window_tables(100, z.data(), *t);
    auto columns = std::make_unique<window_feature_columns>();
    window_score_columns q;
    const window_scorer& scorer = trained_window_scorer();
    for (auto _ : state) {
        window_features_columns(50, 100, 0, 51, *t, *columns);
        score_columns(scorer, *columns, q);
        benchmark::DoNotOptimize(q[0]);
    }
    state.counters["per_window"] = benchmark::Counter(
        double(state.iterations()) * 51, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ColumnsOf50)->Unit(benchmark::kMicrosecond);

namespace {

// The windows of 5 or more points of a 100-point chart.
constexpr int windows_of_100 = 96 * 97 / 2;

// The exhaustive stage of a 100-point chart alone: standardizing, the window tables and every
// window's features and scores.
void window_stage(const std::vector<float>& x, pattern_list& list, window_tables& t,
                  window_search_form form) {
    float z[100];
    standardize_series(100, x.data(), z);
    build_window_tables(100, z, t);
    search_observer quiet;
    init_pattern_list("X", list);
    search_windows(list, 100, z, t, quiet, form);
}

}  // namespace

// The window stage in its fast form (arg 0) or its point-by-point reference form (arg 1),
// see window_search_form; per_window is the stage's time over its 4,656 windows.
static void BM_WindowStage100(benchmark::State& state) {
    const std::vector<float> x = bench_series(100);
    auto list = std::make_unique<pattern_list>();
    auto t = std::make_unique<window_tables>();
    const auto form = state.range(0) == 0 ? window_search_form::fast : window_search_form::point_by_point;
    for (auto _ : state) {
        window_stage(x, *list, *t, form);
        benchmark::DoNotOptimize(list->count);
    }
    state.counters["per_window"] = benchmark::Counter(
        double(state.iterations()) * windows_of_100, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WindowStage100)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole long search of a 100-point chart in both forms in one run, alternating: the six
// class searches, standardizing, the window tables, then the window stage in its fast form
// (fast_ms) or in the reference form (point_by_point_ms: each window alone, its
// autocorrelations summed over its points, its networks through evaluate_network's term
// masks). ratio = point_by_point_ms / fast_ms; fast_per_window_us = fast_ms over the 4,656
// windows.
static void BM_LongSearch100FastVsPointByPoint(benchmark::State& state) {
    const std::vector<float> x = bench_series(100);
    const std::vector<float> s(100, 0.6f);
    auto list = std::make_unique<pattern_list>();
    auto t = std::make_unique<window_tables>();
    search_observer quiet;
    using clock = std::chrono::steady_clock;
    double fast = 0.0, pointwise = 0.0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        init_pattern_list("X", *list);
        search_series(*list, 100, x.data(), 0.0f, s.data(), true, quiet);
        window_stage(x, *list, *t, window_search_form::fast);
        const auto t1 = clock::now();
        init_pattern_list("X", *list);
        search_series(*list, 100, x.data(), 0.0f, s.data(), true, quiet);
        window_stage(x, *list, *t, window_search_form::point_by_point);
        const auto t2 = clock::now();
        benchmark::DoNotOptimize(list->count);
        fast += std::chrono::duration<double, std::milli>(t1 - t0).count();
        pointwise += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["fast_ms"] = fast / n;
    state.counters["point_by_point_ms"] = pointwise / n;
    state.counters["ratio"] = fast > 0.0 ? pointwise / fast : 0.0;
    state.counters["fast_per_window_us"] = fast / n * 1000.0 / windows_of_100;
}
BENCHMARK(BM_LongSearch100FastVsPointByPoint)->Unit(benchmark::kMillisecond);
