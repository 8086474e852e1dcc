// The windows a shift or trend network is distilled from: a lookup table of the likelihood
// ratio of windows over its pattern against in-control windows and those over the other
// kind of pattern (trends for a shift network, shifts for a trend network), over the
// network's own inputs, and the windows of the same charts labelled with its squashed score.
#include <algorithm>
#include <cmath>
#include <memory>

#include "generators.h"
#include "lookup_tables.h"
#include "search/pattern_list.h"
#include "training.h"

std::vector<training_sample> make_distill_set(int slot, const training_config& config) {
    // A shift network's cells: the length, step t, line correlation and pair share of the
    // network's direction (shift_down's grid, of the mirror image for shift_up), the same for
    // both. A trend network's: the cells over its own inputs.
    const bool trend = slot < 2;
    const bool fine = !trend && config.distill_fine;
    const input_grid grid = trend ? trend_grids()[slot] : fine ? shift_step_line_grid() : shift_grids()[1];
    const bool up = slot == 0 || slot == 2;
    // A trend may be reported from seven points on, so its network sees those windows too.
    const int shortest = trend ? pattern_min_length[slot + 1] : 10;
    auto cell_of = [&](const window_feature_record& f) {
        // shift_down's grid sees windows falling, the finer grid rising.
        return grid.cell(!trend && (fine ? !up : up) ? mirrored(f) : f);
    };
    ratio_table table(grid.cells);
    auto tables = std::make_unique<window_tables>();
    constexpr int n = 100;
    // The charts, the same ones at every call: per k the network's pattern (its direction
    // alternating; for a trend network a trend of distill_size_lo to distill_size_hi sigma
    // per point), an in-control chart and the other kind of pattern (a trend of 0.05 to 0.25
    // sigma per point, a shift of 1.5 to 3 sigma), under the k-th noise model in turn;
    // visit(kind, model, chart, direction) with kind 0, 1, 2 in that order.
    auto each_chart = [&](auto visit) {
        random_source rng(config.seed ^ 0x1B873593CC9E2D51ull);
        for (int k = 0; k < config.distill_charts; ++k) {
            const int model = k % noise_model_count;
            set_chart_noise(noise_model(model));
            const double direction = k % 2 ? -1.0 : 1.0;
            const double size = rng.uniform(config.distill_size_lo, config.distill_size_hi);
            if (trend) {
                visit(0, model, trend_chart(rng, direction * size, n), direction);
                visit(1, model, in_control_chart(rng, n), 0.0);
                visit(2, model, shift_chart(rng, direction * rng.uniform(1.5, 3.0), n), direction);
                continue;
            }
            visit(0, model, shift_chart(rng, direction * size, n), direction);
            visit(1, model, in_control_chart(rng, n), 0.0);
            visit(2, model, trend_chart(rng, direction * rng.uniform(0.05, 0.25), n), direction);
        }
        set_chart_noise(noise_model::gaussian);
    };
    // A window over the network's pattern: for a shift, one holding the change with at least
    // three points each side; for a trend, one with at least half of its points on the trend
    // and at least half of the trend's points.
    auto over_own = [&](const planted_chart& c, int len, int b) {
        if (!trend) {
            const int at = c.first + 10;  // a shift's first point of the new level
            return b + 3 <= at && at <= b + len - 3;
        }
        const int common = points_in_common(c.first, c.last, b, len);
        return 2 * common >= len && 2 * common >= c.last - c.first + 1;
    };

    // The counts, and the cell of every window and of its mirror image in visiting order;
    // per in-control chart its noise model and where its cells start.
    std::vector<int> cells;
    struct span {
        int model;
        std::size_t from, to;
    };
    std::vector<span> in_control;
    each_chart([&](int kind, int model, const planted_chart& c, double direction) {
        const int need = (c.last - c.first + 2) / 2;
        const double w = kind == 1 ? config.distill_noise_weight[model] : config.distill_trend_weight;
        const std::size_t from = cells.size();
        each_window(c.x, *tables, [&](int len, int b, const window_feature_record& f) {
            const int cf = cell_of(f), cm = cell_of(mirrored(f));
            cells.push_back(cf);
            cells.push_back(cm);
            if (kind == 0) {
                if (over_own(c, len, b)) table.pos[(direction > 0.0) == up ? cf : cm] += 1.0;
            } else if (kind == 1 || points_in_common(c.first, c.last, b, len) >= need) {
                table.neg[cf] += w;
                table.neg[cm] += w;
            }
        }, shortest);
        if (kind == 1) in_control.push_back({model, from, cells.size()});
    });
    table.finish();

    // The level: the highest over the noise models of the ratio that the best window of
    // distill_share of their in-control charts exceeds.
    double level = -1e300;
    for (int model = 0; model < noise_model_count; ++model) {
        std::vector<double> best;
        for (const span& s : in_control) {
            if (s.model != model) continue;
            double top = -1e300;
            for (std::size_t i = s.from; i < s.to; ++i) top = std::max(top, table.score(cells[i]));
            best.push_back(top);
        }
        if (!best.empty()) level = std::max(level, level_for_share(best, config.distill_share));
    }

    // The windows again, each with its ratio squashed around the level.
    std::vector<training_sample> data;
    random_source pick(config.seed ^ 0x85EBCA6B27D4EB2Full);
    const double near = 2.5 * config.distill_width;
    constexpr double keep = 0.05;
    const double offset = std::atanh(0.9);
    std::size_t i = 0;
    auto add = [&](const window_feature_record& f, int cell, double factor) {
        const double ratio = table.score(cell);
        const bool close = ratio > level - near;
        if (!close && !(pick.uniform() < keep)) return;
        training_sample s;
        s.f = f;
        std::fill(std::begin(s.label), std::end(s.label), -1.0f);
        s.label[slot] = float(std::tanh(offset + (ratio - level) / config.distill_width));
        s.pattern = slot;
        s.weight = float((close ? 1.0 : 1.0 / keep) * (ratio > level ? config.distill_top_weight : 1.0) * factor);
        data.push_back(s);
    };
    // The windows over the other kind of pattern weigh in the fit as in the table.
    each_chart([&](int kind, int, const planted_chart& c, double) {
        const int need = (c.last - c.first + 2) / 2;
        each_window(c.x, *tables, [&](int len, int b, const window_feature_record& f) {
            const bool over_other = kind == 2 && points_in_common(c.first, c.last, b, len) >= need;
            const double factor = over_other ? config.distill_fit_trend_weight : 1.0;
            add(f, cells[i++], factor);
            add(mirrored(f), cells[i++], factor);
        }, shortest);
    });
    return data;
}
