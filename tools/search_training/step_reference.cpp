// The reference score the shift networks can learn: how clearly a window shows a step in
// the middle rather than noise or a ramp, from its features alone.
#include <algorithm>
#include <cmath>
#include <memory>

#include "generators.h"
#include "training.h"

namespace {

// The step's t statistic, lowered for a ramp.
double step_evidence(const window_feature_record& f, double sign, const training_config& config) {
    // f0^2 = 2 (L - 1) / L (1 - r) and f1^2 = 2 (L - 1) / L (1 + r) for the step correlation
    // r of the window (positive when its second half is higher): their sum gives L.
    const double a = double(f[0]) * f[0], c = double(f[1]) * f[1];
    const double s = a + c;
    double t = 0.0;
    if (s > 0.0 && s < 4.0) {
        const double L = 4.0 / (4.0 - s);
        const double r = std::clamp(sign * (c - a) / s, -0.999999, 0.999999);
        t = r * std::sqrt(std::max(0.0, L - 2.0)) / std::sqrt(1.0 - r * r);
        // A centred step has the line correlation sqrt(3) / 2 times its step correlation; a
        // ramp has more.
        const double line = sign * double(f[3]) * std::sqrt(L * (L + 1.0) / 12.0);
        const double excess = line - 0.8660254037844386 * r - config.step_reference_margin;
        if (t > 0.0 && excess > 0.0) t *= std::max(0.0, 1.0 - config.step_reference_penalty * excess);
    }
    return t;
}

double score_of(double t, const training_config& config) {
    return std::clamp(0.9 + (t - config.step_reference_level) / config.step_reference_width, -1.0, 1.0);
}

}  // namespace

double step_reference_score(const window_feature_record& f, double sign, const training_config& config) {
    return score_of(step_evidence(f, sign, config), config);
}

std::vector<training_sample> make_step_reference_set(int slot, const training_config& config) {
    const double sign = slot == 2 ? 1.0 : -1.0;
    random_source rng(config.seed ^ 0x2545F4914F6CDD1Dull);
    auto tables = std::make_unique<window_tables>();
    std::vector<training_sample> data;
    constexpr int n = 100;
    const double near = 2.5 * config.step_reference_width;
    constexpr double keep = 0.05;
    for (int k = 0; k < config.step_reference_charts; ++k) {
        set_chart_noise(noise_model(k % noise_model_count));
        for (int kind = 0; kind < 4; ++kind) {
            const double direction = rng.uniform() < 0.5 ? -1.0 : 1.0;
            planted_chart c;
            if (kind == 0)
                c = in_control_chart(rng, n);
            else if (kind == 1)
                c = shift_chart(rng, direction * rng.uniform(0.5, 3.5), n);
            else if (kind == 2)
                c = trend_chart(rng, direction * rng.uniform(0.03, 0.25), n);
            else
                c = cycle_chart(rng, rng.uniform(1.0, 3.0), n);
            for (int m = 0; m < (config.mirror ? 2 : 1); ++m) {
                if (m) for (float& v : c.x) v = -v;
                float z[max_search_points];
                standardize_series(n, c.x.data(), z);
                build_window_tables(n, z, *tables);
                for (int len = n; len >= 10; --len)
                    for (int b = 0; b + len <= n; ++b) {
                        training_sample s;
                        window_features(len, z, n, b, *tables, s.f);
                        const double t = step_evidence(s.f, sign, config);
                        const int covered = points_in_common(c.first, c.last, b, len);
                        const bool over_trend = kind == 2 && config.step_reference_trend_weight > 0.0 &&
                                                2 * covered >= c.last - c.first + 1;
                        const bool close = std::fabs(t - config.step_reference_level) < near;
                        if (!close && !(rng.uniform() < keep)) continue;
                        std::fill(std::begin(s.label), std::end(s.label), -1.0f);
                        s.label[slot] = over_trend ? -1.0f : float(score_of(t, config));
                        s.pattern = slot;
                        s.weight = float((close ? 1.0 : 1.0 / keep) * (over_trend ? config.step_reference_trend_weight : 1.0));
                        data.push_back(s);
                    }
            }
        }
    }
    set_chart_noise(noise_model::gaussian);
    return data;
}
