/*
 * Builds synthetic series with known answers: single windows with five -1/+1 labels, and charts
 * that record which pattern was planted and where. Both start from random noise or counts and add
 * a ramp, step or sine at drawn positions and sizes. The caller's random_source supplies the
 * randomness and advances with each draw, so adding, removing or reordering a draw changes what
 * follows for a given seed. Charts other than the count charts also depend on a file-level noise
 * setting, which has to be chosen before they are made. Training windows ignore that setting.
 */
#include "generators.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
constexpr double pi = 3.14159265358979323846;
}

// The state moves by a fixed odd step, wrapping modulo 2^64, and the output is a mix of it. The
// mixing works on a copy, so the state itself stays a plain counter.
std::uint64_t random_source::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The top 53 bits fill a double's mantissa exactly, and the factor is 2^-53. The largest result is
// 1 - 2^-53, so 1.0 itself cannot come out.
double random_source::uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

// Equal bounds return that value but still consume a draw, which keeps the stream in step.
double random_source::uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }

// Needs lo <= hi: with hi == lo - 1 the modulus would be zero. For lo = 3 and hi = 7 the remainder
// by 5 is 0..4, giving 3..7.
int random_source::integer(int lo, int hi) {
    return lo + int(next() % std::uint64_t(hi - lo + 1));
}

// Each pair of uniforms yields two normals. The second is kept for the next call, so whether a
// call draws depends on how many normals were taken before, even by another function using the
// same source.
double random_source::normal() {
    if (have_spare_) {
        have_spare_ = false;
        return spare_;
    }
    // A uniform can be exactly 0, whose logarithm is minus infinity, so zeros are redrawn.
    double u1 = uniform();
    while (u1 <= 0.0) u1 = uniform();
    const double u2 = uniform();
    const double r = std::sqrt(-2.0 * std::log(u1));
    spare_ = r * std::sin(2.0 * pi * u2);
    have_spare_ = true;
    return r * std::cos(2.0 * pi * u2);
}

namespace {

// Plain Gaussian noise whatever model the charts use.
std::vector<double> noise(random_source& rng, int n) {
    std::vector<double> v(n);
    for (double& x : v) x = rng.normal();
    return v;
}

// Adds a shape over [from, from + len) of v.
void add_ramp(std::vector<double>& v, int from, int len, double rise) {
    // The first point gets 0 and the last the full rise: a rise of 6 over 4 points adds 0, 2, 4,
    // 6. A single point gets nothing, which avoids dividing by zero.
    for (int k = 0; k < len; ++k) v[from + k] += rise * (len > 1 ? double(k) / (len - 1) : 0.0);
}
// The offset at counts from the start of the span, not of v, and the step ends with the span.
void add_step(std::vector<double>& v, int from, int len, int at, double size) {
    for (int k = at; k < len; ++k) v[from + k] += size;
}
void add_sine(std::vector<double>& v, int from, int len, double amplitude, double period,
              double phase) {
    for (int k = 0; k < len; ++k) v[from + k] += amplitude * std::sin(2.0 * pi * k / period + phase);
}

std::vector<float> to_float(const std::vector<double>& v) {
    return std::vector<float>(v.begin(), v.end());
}

// A strong pattern of a random kind over v[from, from + len).
void add_clear_pattern(random_source& rng, std::vector<double>& v, int from, int len) {
    const double sign = rng.uniform() < 0.5 ? -1.0 : 1.0;
    switch (rng.integer(0, 2)) {
    case 0: add_ramp(v, from, len, sign * rng.uniform(2.5, 8.0)); break;
    case 1: add_step(v, from, len, len / 2, sign * rng.uniform(1.5, 4.0)); break;
    default: {
        // One draw per statement: the order of a call's arguments is not fixed.
        const double amplitude = rng.uniform(1.5, 4.0);
        // The span holds two to three periods, so 30 points divided by 2.5 give a period of 12.
        // The floor of 2 points matters for very short spans, such as 3 points.
        const double period = std::max(2.0, len / rng.uniform(2.0, 3.0));
        const double phase = rng.uniform(0.0, 2.0 * pi);
        add_sine(v, from, len, amplitude, period, phase);
    }
    }
}

}  // namespace

labelled_window make_training_window(random_source& rng, double min_evidence, double cycle_periods,
                                     double strong_trend_share, double strong_trend_max) {
    labelled_window w;
    // Every label starts negative. The trend, shift and cycle kinds below turn one entry to +1,
    // and the other kinds leave all five at -1.
    std::fill(std::begin(w.label), std::end(w.label), -1.0f);
    const double pick = rng.uniform();
    // The mix of kinds: noise dominates, as it dominates the windows of a real chart.
    static constexpr double share[] = {0.46, 0.05, 0.05, 0.05, 0.05, 0.08, 0.12, 0.08, 0.02, 0.04};
    constexpr int kinds = int(std::size(share));
    int kind = 0;
    // Walks the cumulative shares until they exceed pick. A pick of 0.50 passes 0.46 but not 0.51,
    // giving kind 1, inc_trend. The bound on kind keeps the index in range if rounding leaves the
    // total just under 1.
    for (double acc = share[0]; kind < kinds - 1 && pick >= acc; acc += share[++kind]) {
    }
    // The position in share is the enum value, so the table and window_kind must keep the same
    // order and count.
    w.kind = static_cast<window_kind>(kind);

    // Shortest length for each kind. With 8 points a cycle still holds two periods of 4.
    const int min_len = (w.kind == window_kind::inc_trend || w.kind == window_kind::dec_trend)
                            ? 7
                        : (w.kind == window_kind::cycle) ? 8
                        : (w.kind == window_kind::shift_up || w.kind == window_kind::shift_down)
                            ? 10
                            : 5;
    // Noise windows follow their share of a 100-point chart's windows: 101 - L of length L.
    int len = rng.integer(min_len, 100);
    if (w.kind == window_kind::noise && rng.uniform() < 0.5) {
        // The square root makes the density fall linearly with length. A u of 0.25 gives 101 - 48
        // = 53; u near 0 gives 101, which the clamp brings to 100.
        const double u = rng.uniform();
        len = std::clamp(int(101.0 - 96.0 * std::sqrt(u)), 5, 100);
    }
    std::vector<double> v = noise(rng, len);

    // Magnitudes are set by how clearly the window shows its pattern against the noise: a
    // t-like evidence of 4.5 to 13.5 for the patterns, below 1.5 for the near-misses. A short
    // window needs a larger step, rise or swing than a long one.
    const double root = std::sqrt(double(len));
    auto evidence = [&] { return rng.uniform(4.5, 13.5); };
    auto level_evidence = [&] { return rng.uniform(min_evidence, 13.5); };
    // A long trend of clear slope rises far more than 13.5 standard errors over a window of
    // its own; the share of strong trends reaches that far (no draw when the share is 0).
    auto trend_evidence = [&] {
        if (strong_trend_share > 0.0 && rng.uniform() < strong_trend_share)
            return rng.uniform(13.5, strong_trend_max);
        return level_evidence();
    };
    switch (w.kind) {
    case window_kind::noise: break;
    case window_kind::inc_trend:
    case window_kind::dec_trend: {
        // A rise R over L points: evidence about R * sqrt(L / 12).
        const double rise = trend_evidence() * std::sqrt(12.0) / root;
        const bool up = w.kind == window_kind::inc_trend;
        add_ramp(v, 0, len, up ? rise : -rise);
        w.label[up ? 0 : 1] = 1.0f;
        break;
    }
    case window_kind::shift_up:
    case window_kind::shift_down: {
        // A step d between two halves: evidence d * sqrt(L) / 2.
        const bool up = w.kind == window_kind::shift_up;
        // The step may stray a tenth of the length from the middle: 4 to 6 for 10 points, 40 to 60
        // for 100.
        const int jitter = len / 10;
        const int at = len / 2 + rng.integer(-jitter, jitter);
        add_step(v, 0, len, at, (up ? 1.0 : -1.0) * level_evidence() * 2.0 / root);
        w.label[up ? 2 : 3] = 1.0f;
        break;
    }
    case window_kind::cycle: {
        // A sine of amplitude A: evidence A * sqrt(L / 2).
        const double period = cycle_periods > 2.0
                                  ? std::clamp(len / rng.uniform(2.0, cycle_periods), 4.0, 20.0)
                                  : rng.uniform(std::min(6.0, len / 2.0), std::min(20.0, len / 2.0));
        const double amplitude = evidence() * std::sqrt(2.0) / root;
        const double phase = rng.uniform(0.0, 2.0 * pi);
        add_sine(v, 0, len, amplitude, period, phase);
        w.label[4] = 1.0f;
        break;
    }
    case window_kind::near_miss: {
        const double sign = rng.uniform() < 0.5 ? -1.0 : 1.0;
        // Replaces the evidence in the first three cases, with the same conversions to size as the
        // real patterns.
        const double weak = rng.uniform(0.0, 1.5);
        switch (rng.integer(0, 4)) {
        case 0: add_ramp(v, 0, len, sign * weak * std::sqrt(12.0) / root); break;
        case 1: add_step(v, 0, len, len / 2, sign * weak * 2.0 / root); break;
        case 2: {
            const double period = rng.uniform(4.0, std::max(4.0, len / 2.0));
            const double phase = rng.uniform(0.0, 2.0 * pi);
            add_sine(v, 0, len, weak * std::sqrt(2.0) / root, period, phase);
            break;
        }
        case 3: {
            // A clear step far from the middle: the window centred on it is the shift.
            const int at = rng.uniform() < 0.5 ? int(len * rng.uniform(0.1, 0.28))
                                               : int(len * rng.uniform(0.72, 0.9));
            // A step at index 0 would lift the whole window and leave no change to see, so at
            // least one point stays before it: 5 points times 0.1 truncates to 0 and becomes 1.
            add_step(v, 0, len, std::max(1, at), sign * rng.uniform(1.5, 4.0));
            break;
        }
        default: v[rng.integer(0, len - 1)] += sign * rng.uniform(3.5, 6.0); break;
        }
        break;
    }
    case window_kind::partial: {
        // At least 3 points, so that a shape can exist. Windows have 5 or more, so the start drawn
        // below has a valid range.
        const int part = std::max(3, int(len * rng.uniform(0.15, 0.4)));
        add_clear_pattern(rng, v, rng.integer(0, len - part), part);
        break;
    }
    case window_kind::flat: std::fill(v.begin(), v.end(), 0.0); break;
    case window_kind::ties:
        if (rng.uniform() < 0.5) {
            std::fill(v.begin(), v.end(), 0.0);
            const int off = rng.integer(1, std::max(1, len / 5));
            // Positions may repeat, and a later value then overwrites the earlier one, so off is
            // an upper limit on the changed points.
            for (int k = 0; k < off; ++k) {
                const int at = rng.integer(0, len - 1);
                v[at] = double(rng.integer(1, 2)) * (rng.uniform() < 0.5 ? -1.0 : 1.0);
            }
        } else {
            const double step = rng.uniform(1.5, 3.0);
            // With a step of 2, 1.3 becomes 2 and 0.7 becomes 0.
            for (double& x : v) x = step * std::round(x / step);
        }
        break;
    }
    // Runs after the pattern is added, so the pattern is rounded along with the noise. Flat and
    // ties windows skip the draw as well as the rounding.
    if (w.kind != window_kind::flat && w.kind != window_kind::ties && rng.uniform() < 0.15) {
        const double step = rng.uniform(0.3, 1.5);
        for (double& x : v) x = step * std::round(x / step);
    }
    w.x = to_float(v);
    return w;
}

// Indexed by noise_model, so the order must follow the enum.
const char* const noise_model_name[noise_model_count] = {"gaussian", "uniform", "student5", "ar1",
                                                          "rounded"};

namespace {

// Shared by chart_noise_points and chart_values, which must see the same model while one chart is
// built.
noise_model chart_noise = noise_model::gaussian;

std::vector<double> chart_noise_points(random_source& rng, int n) {
    std::vector<double> v(n);
    switch (chart_noise) {
    case noise_model::gaussian:
    // Rounded charts start as ordinary Gaussian noise here. Their rounding waits for chart_values,
    // after the pattern has been added.
    case noise_model::rounded:
        for (double& x : v) x = rng.normal();
        break;
    case noise_model::uniform:
        // A uniform on -1..1 has variance 1/3, so the factor sqrt(3) brings it to 1.
        for (double& x : v) x = std::sqrt(3.0) * rng.uniform(-1.0, 1.0);
        break;
    case noise_model::student5:
        for (double& x : v) {
            double chi2 = 0.0;
            for (int k = 0; k < 5; ++k) {
                const double g = rng.normal();
                chi2 += g * g;
            }
            const double g = rng.normal();
            // t5 has variance 5/3.
            x = g / std::sqrt(chi2 / 5.0) / std::sqrt(5.0 / 3.0);
        }
        break;
    case noise_model::ar1: {
        // The innovation is scaled so that the variance stays 0.09 + 0.91 = 1. Starting from a
        // standard normal gives the first point that variance too, with no warm-up needed.
        const double phi = 0.3, innovation = std::sqrt(1.0 - phi * phi);
        double prev = rng.normal();
        for (double& x : v) {
            x = prev;
            prev = phi * prev + innovation * rng.normal();
        }
        break;
    }
    }
    return v;
}

// The last step for charts built on this noise: call it once the pattern is in v, or the rounded
// model would leave values off the grid.
std::vector<float> chart_values(std::vector<double> v) {
    if (chart_noise == noise_model::rounded)
        for (double& x : v) x = 0.5 * std::round(x / 0.5);
    return to_float(v);
}

}  // namespace

void set_chart_noise(noise_model m) { chart_noise = m; }

planted_chart in_control_chart(random_source& rng, int n) {
    planted_chart c;
    c.x = chart_values(chart_noise_points(rng, n));
    return c;
}

namespace {

// The noise v with a trend of the given slope over [from, from + len), the level held before
// and after it.
planted_chart ramp_chart(std::vector<double> v, double slope, int from, int len) {
    planted_chart c;
    const int n = int(v.size());
    for (int k = 0; k < n; ++k) {
        // The clamp gives 0 before the ramp and len - 1 after it. With slope 0.1, from 20 and len
        // 30, points up to 20 gain nothing and points from 49 on gain 2.9.
        const int pos = std::clamp(k - from, 0, len - 1);
        v[k] += slope * pos;
    }
    c.x = chart_values(v);
    c.type = slope >= 0 ? 1 : 2;
    c.first = from;
    c.last = from + len - 1;
    return c;
}

}  // namespace

planted_chart trend_chart(random_source& rng, double slope, int n) {
    std::vector<double> v = chart_noise_points(rng, n);
    // The length can reach 60, so n must be at least 60 for the start to have a valid range.
    const int len = rng.integer(30, 60);
    const int from = rng.integer(0, n - len);
    return ramp_chart(std::move(v), slope, from, len);
}

planted_chart whole_trend_chart(random_source& rng, double slope, int n) {
    return ramp_chart(chart_noise_points(rng, n), slope, 0, n);
}

planted_chart shift_chart(random_source& rng, double size, int n) {
    planted_chart c;
    std::vector<double> v = chart_noise_points(rng, n);
    // Needs n >= 20. For n = 100, at runs from 10 to 90, so the recorded span of 20 points lies
    // between 0..19 and 80..99.
    const int at = rng.integer(10, n - 10);  // first point of the new level
    for (int k = at; k < n; ++k) v[k] += size;
    c.x = chart_values(v);
    c.type = size >= 0 ? 3 : 4;
    c.first = at - 10;
    c.last = at + 9;
    return c;
}

// Multiplies uniforms until the product falls to exp(-mean), counting the factors before that.
// With mean 1 the limit is 0.368: 0.8, 0.48, 0.24 stops with a count of 2. A mean of 0 or less
// puts the limit at 1 or above, so the first draw ends it. The mean must stay well below about
// 745, where the limit underflows to 0.
int poisson(random_source& rng, double mean) {
    const double limit = std::exp(-mean);
    int k = 0;
    for (double prod = rng.uniform(); prod > limit; prod *= rng.uniform()) ++k;
    return k;
}

// The chart noise model plays no part here, as the counts carry their own spread. At rate 8 a size
// of 2 moves the mean from 8 to about 13.7, while a size of -3 takes it below 0 and yields zeros.
planted_chart count_shift_chart(random_source& rng, double size, double rate, int n) {
    planted_chart c;
    const int at = rng.integer(10, n - 10);
    c.x.resize(std::size_t(n));
    for (int k = 0; k < n; ++k)
        c.x[std::size_t(k)] = float(poisson(rng, rate + (k >= at ? size * std::sqrt(rate) : 0.0)));
    c.type = size >= 0 ? 3 : 4;
    c.first = at - 10;
    c.last = at + 9;
    return c;
}

planted_chart count_trend_chart(random_source& rng, double slope, double rate, int n) {
    planted_chart c;
    const int len = rng.integer(30, 60);
    // As in trend_chart, n must be at least 60. The mean holds its final level after the ramp:
    // rate 4, slope 0.1 and 30 points end at 4 + 0.2 * 29 = 9.8.
    const int from = rng.integer(0, n - len);
    c.x.resize(std::size_t(n));
    for (int k = 0; k < n; ++k)
        c.x[std::size_t(k)] = float(poisson(rng, rate + slope * std::sqrt(rate) * std::clamp(k - from, 0, len - 1)));
    c.type = slope >= 0 ? 1 : 2;
    c.first = from;
    c.last = from + len - 1;
    return c;
}

planted_chart cycle_chart(random_source& rng, double amplitude, int n) {
    planted_chart c;
    std::vector<double> v = chart_noise_points(rng, n);
    const double period = rng.uniform(8.0, 16.0);
    // At most 64 points, cut to n on shorter charts so that the start drawn next stays valid.
    // Outside the span the chart is noise around 0.
    const int len = std::min(n, int(std::ceil(period * rng.uniform(2.0, 4.0))));
    const int from = rng.integer(0, n - len);
    add_sine(v, from, len, amplitude, period, rng.uniform(0.0, 2.0 * pi));
    c.x = chart_values(v);
    c.type = 5;
    c.first = from;
    c.last = from + len - 1;
    return c;
}
