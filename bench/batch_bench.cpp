#include <benchmark/benchmark.h>

#include <string>

#include "platform/scratch_dir.h"
#include "shell/batch.h"

namespace batch = shell::batch;

namespace {

// The files of bench/compare, in a scratch directory that is the current one.
struct BatchFiles {
    platform::ScratchDirectory dir;
    bool ok = false;
    BatchFiles() {
        const std::string compare = std::string(QVZ_SOURCE_DIR) + "/bench/compare/";
        ok = batch::locate_data("qvz_bench") && dir.ok() && dir.copy_in(compare + "xbar_r_25.dat", "xbar_r_25.dat") &&
             dir.copy_in(compare + "xmr_99.gph", "xmr_99.gph") && dir.enter();
    }
};

void chart_to(benchmark::State& state, const char* out, batch::Format format) {
    BatchFiles files;
    if (!files.ok) return state.SkipWithError("cannot set up the scratch directory");
    for (auto _ : state) {
        const batch::Outcome o = batch::chart("xbar_r_25.dat", "XBAR_R", out, format, batch::ChartOptions{});
        if (o.code != batch::exit_ok) return state.SkipWithError(o.message.c_str());
    }
}

}  // namespace

// qvz-batch's work for one file without the process start: set-up, drawing and the safe
// write of the output (the whole process is timed in the README with bench/compare/run.sh).
static void BM_BatchChartPng(benchmark::State& state) { chart_to(state, "out.png", batch::Format::png); }
BENCHMARK(BM_BatchChartPng)->Unit(benchmark::kMillisecond);

static void BM_BatchChartSvg(benchmark::State& state) { chart_to(state, "out.svg", batch::Format::svg); }
BENCHMARK(BM_BatchChartSvg)->Unit(benchmark::kMillisecond);

static void BM_BatchSearchJson99(benchmark::State& state) {
    BatchFiles files;
    if (!files.ok) return state.SkipWithError("cannot set up the scratch directory");
    batch::SearchOptions options;
    options.format = batch::SearchFormat::json;
    for (auto _ : state) {
        std::string text;
        const batch::Outcome o = batch::search("xmr_99.gph", "XMR", options, text);
        if (o.code != batch::exit_ok) return state.SkipWithError(o.message.c_str());
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_BatchSearchJson99)->Unit(benchmark::kMillisecond);
