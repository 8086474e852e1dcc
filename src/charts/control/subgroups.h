// Statistics shared by the control charts of measurements in subgroups: the mean part every
// such chart needs (decimals, grand mean, overall deviation, subgroup means and their
// deviation), the ranges of the X-bar R chart or the standard deviations of the X-bar S
// chart on top of it, and the factor tables that turn a mean spread into chart sigmas. All
// sums are kept in 32-bit floats.
#pragma once

#include <array>

namespace control {

// The most subgroups the statistics hold (the largest capacity of a chart record).
inline constexpr int most_subgroups = 100;

// What every chart of subgroup means computes.
struct subgroup_means {
    int d = 0;                 // decimals of the data
    float grand_mean = 0.0f;   // of all N measurements
    float overall_sd = 0.0f;   // of all N measurements, divisor N - 1
    std::array<float, most_subgroups> means{};
    float means_sd = 0.0f;     // standard deviation of the k means
};

// Decimals, grand mean and overall deviation of N measurements, and the means of the k = N / n
// complete subgroups of n (leftover measurements enter only the first three); returns k.
// Gives 0 (and computes nothing) unless 1 <= n, 2 <= N and k <= most_subgroups.
int subgroup_mean_statistics(const float* values, int N, int n, subgroup_means& out);

// The standard deviation of count values around their mean, divisor count - 1; 0 for one value.
float spread_around(const float* values, int count, float mean);

// What subgroup_statistics computes: the means and the ranges.
struct subgroup_stats : subgroup_means {
    std::array<float, most_subgroups> ranges{};
    float mean_range = 0.0f;
    float ranges_sd = 0.0f;    // standard deviation of the k ranges
};

// The mean statistics and the range of each subgroup, their mean and their deviation;
// returns k as subgroup_mean_statistics.
int subgroup_statistics(const float* values, int N, int n, subgroup_stats& out);

// The factor tables of the range charts, indexed by the subgroup size (entries 0 and 1 are
// never used).
inline constexpr int most_range_subgroup_size = 10;
extern const std::array<float, 11> factor_a;   // 3 / sqrt(n)
extern const std::array<float, 11> factor_d2;  // mean range of n normal values, in sigmas
extern const std::array<float, 11> factor_D2;  // d2 + 3 d3

// The chart sigmas from the mean range for subgroups of n (2..10; else both 0).
struct range_sigmas {
    float sigma_x;  // of the subgroup means
    float sigma_r;  // of the ranges
};
range_sigmas sigmas_from_mean_range(int n, float mean_range);

// What subgroup_deviation_statistics computes: the means and the standard deviations.
struct subgroup_deviation_stats : subgroup_means {
    std::array<float, most_subgroups> deviations{};  // of each subgroup, divisor n - 1
    float mean_deviation = 0.0f;
    float deviations_sd = 0.0f;  // standard deviation of the k deviations
};

// The mean statistics and the standard deviation of each subgroup, their mean and their
// deviation; returns k as subgroup_mean_statistics, and 0 for subgroups of one.
int subgroup_deviation_statistics(const float* values, int N, int n, subgroup_deviation_stats& out);

// The factor tables of the standard deviation charts, indexed by the subgroup size
// (entries 0 and 1 are never used).
inline constexpr int most_deviation_subgroup_size = 25;
// c4(n): the mean standard deviation (divisor n - 1) of n normal values, in sigmas:
// sqrt(2 / (n - 1)) Gamma(n / 2) / Gamma((n - 1) / 2); 1 for n below 2.
double c4(int n);
extern const std::array<float, 26> factor_A3;  // 3 / (c4 sqrt(n))
extern const std::array<float, 26> factor_B4;  // 1 + 3 sqrt(1 - c4^2) / c4

// The chart sigmas from the mean standard deviation for subgroups of n (2..25; else both
// 0): the means' sigma_x = A3 S / 3 = S / (c4 sqrt(n)), the deviations' (B4 - 1) S / 3.
struct deviation_sigmas {
    float sigma_x;  // of the subgroup means
    float sigma_s;  // of the standard deviations
};
deviation_sigmas sigmas_from_mean_deviation(int n, float mean_deviation);

}  // namespace control
