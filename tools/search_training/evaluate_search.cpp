// What a user sees after a long search at the delivered thresholds, on charts the networks
// were not trained on (their own seed):
//   - in-control charts: the patterns of types 1 to 5 reported per chart;
//   - charts with one planted trend, shift or cycle: the share where the planted type is
//     reported over at least half of the planted span, and the share where another of the
//     types 1 to 5 is reported over at least half of it too;
//   - the same shares over a range of magnitudes.
//   qvz_evaluate_search [--seed N] [--charts N] [--cfg FILE] [--noise MODEL|all]
//                       [--sweep [--levels a,b,..]]
// --noise picks the charts' noise (gaussian, uniform, student5, ar1, rounded; all: every
// table for each in turn).
// --sweep instead shows, per type, the false patterns and the detection at a range of
// thresholds, to choose the thresholds of the delivered configuration file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "generators.h"
#include "search/search_config.h"
#include "search/series_search.h"

namespace {

struct outcome {
    int charts = 0, found = 0, wrong = 0, patterns = 0;
};

int overlap(int a0, int a1, int b0, int b1) {
    const int lo = a0 > b0 ? a0 : b0, hi = a1 < b1 ? a1 : b1;
    return hi >= lo ? hi - lo + 1 : 0;
}

void search(const planted_chart& c, pattern_list& list, bool short_search = false) {
    const int n = int(c.x.size());
    std::vector<float> s(n, 1.0f);
    search_observer quiet;
    init_pattern_list("X", list);
    search_series(list, n, c.x.data(), 0.0f, s.data(), short_search, quiet);
}

bool held(const pattern_list& list, int t, int first, int last) {
    for (int j = 0; j < list.count[t]; ++j)
        if (list.start[t][j] == first && list.end[t][j] == last) return true;
    return false;
}

// Found: the planted type over at least half of the planted span, from either stage.
// Wrong: another of the types 1 to 5 over at least half of it from the exhaustive stage
// (a pattern the class searches did not give).
void judge(const planted_chart& c, const pattern_list& class_list, const pattern_list& list,
           outcome& o) {
    const int first = c.first + 1, last = c.last + 1;  // 1-based as in the list
    const int need = (last - first + 2) / 2;
    bool found = false, wrong = false;
    for (int t = 1; t <= 5; ++t) {
        for (int j = 0; j < list.count[t]; ++j) {
            if (overlap(first, last, list.start[t][j], list.end[t][j]) < need) continue;
            if (t == c.type)
                found = true;
            else if (!held(class_list, t, list.start[t][j], list.end[t][j]))
                wrong = true;
        }
    }
    ++o.charts;
    o.found += found;
    o.wrong += wrong;
}

outcome run_planted(random_source& rng, int charts,
                    const std::function<planted_chart(random_source&, int)>& make) {
    outcome o;
    pattern_list class_list, list;
    for (int k = 0; k < charts; ++k) {
        const planted_chart c = make(rng, k);
        search(c, class_list, true);
        search(c, list);
        judge(c, class_list, list, o);
    }
    return o;
}

double pct(int a, int b) { return b ? 100.0 * a / b : 0.0; }

}  // namespace

// Per type, the exhaustive stage's patterns per in-control chart and the detection share of
// the planted rows, at one threshold for the types 1 to 5 (the types do not interact in a
// list, so each type's column depends only on its own threshold).
void sweep(std::uint64_t seed, int charts, std::vector<float> levels) {
    if (levels.empty()) levels = {0.6f, 0.7f, 0.8f, 0.85f, 0.9f, 0.95f, 0.98f, 0.99f, 1.0f};
    std::printf("| Threshold | false inc | false dec | false up | false down | false cyclic | inc | dec | up | down | cyclic |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (float level : levels) {
        for (int t = 1; t <= 5; ++t) pattern_threshold[t] = level;
        random_source rng(seed);
        pattern_list class_list, list;
        int extra[6] = {};
        for (int k = 0; k < charts; ++k) {
            const planted_chart c = in_control_chart(rng);
            search(c, class_list, true);
            search(c, list);
            for (int t = 1; t <= 5; ++t) extra[t] += list.count[t] - class_list.count[t];
        }
        std::printf("| %.3f |", level);
        for (int t = 1; t <= 5; ++t) std::printf(" %.3f |", double(extra[t]) / charts);
        const std::function<planted_chart(random_source&, int)> makers[] = {
            [](random_source& r, int) { return trend_chart(r, r.uniform(0.1, 0.25)); },
            [](random_source& r, int) { return trend_chart(r, -r.uniform(0.1, 0.25)); },
            [](random_source& r, int) { return shift_chart(r, r.uniform(2.0, 3.0)); },
            [](random_source& r, int) { return shift_chart(r, -r.uniform(2.0, 3.0)); },
            [](random_source& r, int) { return cycle_chart(r, r.uniform(2.0, 3.0)); },
        };
        for (const auto& make : makers) {
            const outcome o = run_planted(rng, charts, make);
            std::printf(" %.1f%% |", pct(o.found, o.charts));
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

void report(std::uint64_t seed, int charts) {
    random_source rng(seed);
    pattern_list list;

    // In-control charts.
    // The class searches' patterns score 1.0 and are never replaced, so what the long search
    // holds beyond the short search's list came from the exhaustive stage.
    int reported[6] = {}, by_class[6] = {};
    for (int k = 0; k < charts; ++k) {
        const planted_chart c = in_control_chart(rng);
        search(c, list, true);
        for (int t = 1; t <= 5; ++t) by_class[t] += list.count[t];
        search(c, list);
        for (int t = 1; t <= 5; ++t) reported[t] += list.count[t];
    }
    int total = 0, class_total = 0;
    for (int t = 1; t <= 5; ++t) total += reported[t], class_total += by_class[t];
    std::printf("In-control charts (100 points), patterns per chart:\n");
    std::printf("  exhaustive stage, types 1-5: %.3f (", double(total - class_total) / charts);
    for (int t = 1; t <= 5; ++t)
        std::printf("%s%s %.3f", t > 1 ? ", " : "", pattern_type_name[t],
                    double(reported[t] - by_class[t]) / charts);
    std::printf(")\n  class searches, types 1-4: %.3f\n  all of types 1-5: %.3f\n\n",
                double(class_total) / charts, double(total) / charts);

    // One planted pattern at the magnitudes the search is meant to see, both directions.
    struct planted_row {
        const char* what;
        std::function<planted_chart(random_source&, int)> make;
    };
    const planted_row rows[] = {
        {"inc_trend, 0.1-0.25 sigma/point, 30-60 points",
         [](random_source& r, int) { return trend_chart(r, r.uniform(0.1, 0.25)); }},
        {"dec_trend, 0.1-0.25 sigma/point, 30-60 points",
         [](random_source& r, int) { return trend_chart(r, -r.uniform(0.1, 0.25)); }},
        {"shift_up, 2-3 sigma, >= 10 points each side",
         [](random_source& r, int) { return shift_chart(r, r.uniform(2.0, 3.0)); }},
        {"shift_down, 2-3 sigma, >= 10 points each side",
         [](random_source& r, int) { return shift_chart(r, -r.uniform(2.0, 3.0)); }},
        {"cyclic, amplitude 2-3 sigma, period 8-16, 2-4 periods",
         [](random_source& r, int) { return cycle_chart(r, r.uniform(2.0, 3.0)); }},
    };
    std::printf("| Planted pattern | Detected | Wrong type too |\n|---|---|---|\n");
    for (const planted_row& row : rows) {
        const outcome o = run_planted(rng, charts, row.make);
        std::printf("| %s | %.1f%% | %.1f%% |\n", row.what, pct(o.found, o.charts), pct(o.wrong, o.charts));
    }

    // Curves over the magnitude; the directions alternate from chart to chart.
    struct curve {
        const char* what;
        std::vector<double> magnitudes;
        planted_chart (*make)(random_source&, double, int);
        bool signed_;
    };
    const curve curves[] = {
        {"Trend (sigma per point, 30-60 points)", {0.03, 0.05, 0.07, 0.1, 0.15, 0.2}, trend_chart, true},
        {"Shift (sigma)", {0.5, 1.0, 1.5, 2.0, 2.5, 3.0}, shift_chart, true},
        {"Cycle (amplitude in sigma)", {0.5, 1.0, 1.5, 2.0, 2.5, 3.0}, cycle_chart, false},
    };
    for (const curve& cv : curves) {
        std::printf("\n| %s | Detected | Wrong type too |\n|---|---|---|\n", cv.what);
        for (double m : cv.magnitudes) {
            const outcome o = run_planted(rng, charts, [&](random_source& r, int k) {
                const double sign = cv.signed_ && (k % 2) ? -1.0 : 1.0;
                return cv.make(r, sign * m, 100);
            });
            std::printf("| %.2f | %.1f%% | %.1f%% |\n", m, pct(o.found, o.charts), pct(o.wrong, o.charts));
        }
    }
}

int main(int argc, char** argv) {
    std::uint64_t seed = 20260101;
    int charts = 1000;
    bool sweep_thresholds = false;
    std::vector<float> levels;
    std::vector<noise_model> models = {noise_model::gaussian};
    std::string cfg = std::string(QVZ_SOURCE_DIR) + "/data/qvz.cfg";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--charts") && i + 1 < argc)
            charts = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--cfg") && i + 1 < argc)
            cfg = argv[++i];
        else if (!std::strcmp(argv[i], "--noise") && i + 1 < argc) {
            const char* name = argv[++i];
            models.clear();
            for (int m = 0; m < noise_model_count; ++m)
                if (!std::strcmp(name, "all") || !std::strcmp(name, noise_model_name[m]))
                    models.push_back(noise_model(m));
            if (models.empty()) {
                std::fprintf(stderr, "unknown noise model %s\n", name);
                return 2;
            }
        }
        else if (!std::strcmp(argv[i], "--sweep"))
            sweep_thresholds = true;
        else if (!std::strcmp(argv[i], "--levels") && i + 1 < argc) {
            for (char* p = argv[++i]; *p;) {
                levels.push_back(std::strtof(p, &p));
                if (*p != ',') break;
                ++p;
            }
        }
        else {
            std::fprintf(stderr, "usage: %s [--seed N] [--charts N] [--cfg FILE] [--noise MODEL|all] [--sweep [--levels a,b,..]]\n", argv[0]);
            return 2;
        }
    }
    if (charts < 1) charts = 1;
    if (read_search_cfg(cfg.c_str()) < 0) {
        std::fprintf(stderr, "cannot read %s\n", cfg.c_str());
        return 1;
    }
    if (sweep_thresholds) {
        set_chart_noise(models.front());
        sweep(seed, charts, levels);
        return 0;
    }
    std::printf("Thresholds of %s:", cfg.c_str());
    for (int t = 1; t <= 5; ++t) std::printf(" %s %.3g", pattern_type_name[t], pattern_threshold[t]);
    std::printf("; overlaps:");
    for (int t = 1; t <= 5; ++t) std::printf(" %.3g", pattern_overlap[t]);
    std::printf("\nSeed %llu, %d charts per row.\n", static_cast<unsigned long long>(seed), charts);
    for (noise_model m : models) {
        set_chart_noise(m);
        std::printf("\n### Noise: %s\n\n", noise_model_name[int(m)]);
        report(seed, charts);
    }
    return 0;
}
