/*
 * Reduces a flat run of measurements, taken n at a time, to subgroup means and spreads, and turns
 * a mean spread into the sigmas behind the chart limits. The range and deviation statistics first
 * run the common mean pass on a local struct, then walk the same groups again for the spread
 * inside each. They copy the struct out last, so on a return of 0 the caller's struct keeps its
 * contents.
 */
#include "charts/control/subgroups.h"

#include <algorithm>
#include <cmath>

#include "charts/chart_drawing.h"

namespace control {

int subgroup_mean_statistics(const float* x, int N, int n, subgroup_means& out) {
    // n is tested first, so N / n cannot divide by zero.
    if (n < 1 || N < 2 || N / n > most_subgroups) return 0;
    subgroup_means s;
    for (int i = 0; i < N; ++i) s.d = std::max(s.d, decimal_places(x[i]));

    float sum = 0.0f;
    for (int i = 0; i < N; ++i) sum += x[i];
    s.grand_mean = sum / static_cast<float>(N);
    float sq = 0.0f;
    for (int i = 0; i < N; ++i) sq += (x[i] - s.grand_mean) * (x[i] - s.grand_mean);
    s.overall_sd = std::sqrt(std::max(0.0f, sq) / static_cast<float>(N - 1));

    // Integer division drops an incomplete last group: 11 values with n = 5 give k = 2.
    const int k = N / n;
    float mean_sum = 0.0f;
    for (int j = 0; j < k; ++j) {
        const float* g = x + j * n;
        float gsum = 0.0f;
        for (int i = 0; i < n; ++i) gsum += g[i];
        s.means[j] = gsum / static_cast<float>(n);
        mean_sum += s.means[j];
    }
    // Taken around the mean of the means, which leftovers can separate from the grand mean: 1, 3,
    // 5, 7, 9 in pairs has means 2 and 6 with centre 4, but a grand mean of 5.
    s.means_sd = spread_around(s.means.data(), k, mean_sum / static_cast<float>(k));
    out = s;
    return k;
}

float spread_around(const float* v, int count, float mean) {
    // One value has no spread: its deviation is 0.
    if (count < 2) return 0.0f;
    float sq = 0.0f;
    for (int j = 0; j < count; ++j) sq += (v[j] - mean) * (v[j] - mean);
    return std::sqrt(std::max(0.0f, sq) / static_cast<float>(count - 1));
}

int subgroup_statistics(const float* x, int N, int n, subgroup_stats& out) {
    subgroup_stats s;
    const int k = subgroup_mean_statistics(x, N, n, s);
    if (k == 0) return 0;
    float range_sum = 0.0f;
    for (int j = 0; j < k; ++j) {
        const float* g = x + j * n;
        float lo = g[0], hi = g[0];
        for (int i = 1; i < n; ++i) {
            lo = std::min(lo, g[i]);
            hi = std::max(hi, g[i]);
        }
        s.ranges[j] = hi - lo;
        range_sum += s.ranges[j];
    }
    s.mean_range = range_sum / static_cast<float>(k);
    s.ranges_sd = spread_around(s.ranges.data(), k, s.mean_range);
    out = s;
    return k;
}

// Eleven entries let n itself be the index up to 10; raising most_range_subgroup_size means
// extending all three tables.
const std::array<float, 11> factor_a = {1.0f,  1.0f,   2.121f, 1.732f, 1.5f,  1.342f,
                                        1.225f, 1.134f, 1.061f, 1.0f,   0.949f};
const std::array<float, 11> factor_d2 = {1.0f,   1.0f,   1.128f, 1.693f, 2.059f, 2.326f,
                                         2.534f, 2.704f, 2.847f, 2.970f, 3.078f};
const std::array<float, 11> factor_D2 = {1.0f,   1.0f,   3.686f, 4.358f, 4.698f, 4.918f,
                                         5.078f, 5.203f, 5.307f, 5.394f, 5.469f};

// Each factor gives a limit three sigmas out, hence the division by 3. With n = 4 and a mean range
// of 2.059, sigma_x is 1.5 / 3 = 0.5 and sigma_r is 4.698 / 3 - 2.059 / 3 = 0.88.
range_sigmas sigmas_from_mean_range(int n, float mean_range) {
    if (n < 2 || n > most_range_subgroup_size) return {0.0f, 0.0f};
    const auto i = static_cast<std::size_t>(n);
    range_sigmas s;
    s.sigma_x = static_cast<float>(factor_a[i] * mean_range / (factor_d2[i] * 3.0));
    s.sigma_r = static_cast<float>(factor_D2[i] * mean_range / (factor_d2[i] * 3.0) - mean_range / 3.0);
    return s;
}

int subgroup_deviation_statistics(const float* x, int N, int n, subgroup_deviation_stats& out) {
    // A subgroup of one would make the divisor n - 1 zero below.
    if (n < 2) return 0;
    subgroup_deviation_stats s;
    const int k = subgroup_mean_statistics(x, N, n, s);
    if (k == 0) return 0;
    float sum = 0.0f;
    for (int j = 0; j < k; ++j) {
        const float* g = x + j * n;
        float sq = 0.0f;
        for (int i = 0; i < n; ++i) sq += (g[i] - s.means[j]) * (g[i] - s.means[j]);
        s.deviations[j] = std::sqrt(sq / static_cast<float>(n - 1));
        sum += s.deviations[j];
    }
    s.mean_deviation = sum / static_cast<float>(k);
    s.deviations_sd = spread_around(s.deviations.data(), k, s.mean_deviation);
    out = s;
    return k;
}

double c4(int n) {
    if (n < 2) return 1.0;
    // Subtracting logarithms keeps the Gamma values from overflowing for large n. For n = 2 this
    // is 1.4142 / 1.7725 = 0.798.
    return std::sqrt(2.0 / (n - 1)) * std::exp(std::lgamma(n / 2.0) - std::lgamma((n - 1) / 2.0));
}

namespace {

std::array<float, 26> make_a3() {
    std::array<float, 26> a{};
    a.fill(1.0f);
    for (int n = 2; n <= most_deviation_subgroup_size; ++n)
        a[static_cast<std::size_t>(n)] = static_cast<float>(3.0 / (c4(n) * std::sqrt(static_cast<double>(n))));
    return a;
}

}  // namespace

// Filled by a call during start-up, so static initializers in other source files must not read it.
const std::array<float, 26> factor_A3 = make_a3();
const std::array<float, 26> factor_B4 = {1.0f,   1.0f,   3.267f, 2.568f, 2.266f, 2.089f, 1.97f,
                                         1.882f, 1.815f, 1.761f, 1.716f, 1.679f, 1.646f, 1.618f,
                                         1.594f, 1.572f, 1.552f, 1.534f, 1.518f, 1.503f, 1.49f,
                                         1.477f, 1.466f, 1.455f, 1.445f, 1.435f};

// For n = 4 and s_bar = 1, sigma_x is 1.628 / 3 = 0.543 and sigma_s is (2.266 - 1) / 3 = 0.422.
deviation_sigmas sigmas_from_mean_deviation(int n, float s_bar) {
    if (n < 2 || n > most_deviation_subgroup_size) return {0.0f, 0.0f};
    const auto i = static_cast<std::size_t>(n);
    deviation_sigmas s;
    s.sigma_x = static_cast<float>(factor_A3[i] * s_bar / 3.0);
    s.sigma_s = static_cast<float>(factor_B4[i] * s_bar / 3.0 - s_bar / 3.0);
    return s;
}

}  // namespace control
