#include "lookup_tables.h"

#include <algorithm>
#include <cmath>

double level_for_share(std::vector<double> v, double share) {
    std::sort(v.begin(), v.end());
    const std::size_t k = std::min(v.size() - 1, std::size_t((1.0 - share) * double(v.size())));
    return v[k];
}

const int mirrored_feature[window_feature_count] = {1, 0, 2, 3, 4, 6, 5, 8, 7, 9, 10, 12, 11, 14, 13, 15, 16, 17, 18, 19};

window_feature_record mirrored(const window_feature_record& f) {
    window_feature_record m;
    for (int k = 0; k < window_feature_count; ++k)
        m[k] = feature_changes_sign(k) ? -f[mirrored_feature[k]] : f[mirrored_feature[k]];
    return m;
}

double length_from_steps(const window_feature_record& f) {
    const double s = double(f[0]) * f[0] + double(f[1]) * f[1];
    return s < 3.96 ? std::max(5.0, 4.0 / (4.0 - s)) : 100.0;
}

double length_from_line(const window_feature_record& f) {
    if (std::fabs(double(f[3])) < 1e-9) return 0.0;
    return std::clamp(1.0 - 2.0 * double(f[2]) / double(f[3]), 5.0, 100.0);
}

double line_correlation(const window_feature_record& f, double len) {
    return std::clamp(double(f[3]) * std::sqrt(len * (len + 1.0) / 12.0), -0.999999, 0.999999);
}

double t_of_correlation(double r, double len) {
    return r * std::sqrt(std::max(0.0, len - 2.0)) / std::sqrt(1.0 - r * r);
}

double step_t(const window_feature_record& f) {
    const double a = double(f[0]) * f[0], c = double(f[1]) * f[1];
    const double s = a + c;
    if (s <= 0.0 || s >= 4.0) return 0.0;
    const double r = std::clamp((c - a) / s, -0.999999, 0.999999);
    return t_of_correlation(r, 4.0 / (4.0 - s));
}

double slope_t(const window_feature_record& f) {
    const double len = length_from_line(f);
    return len > 0.0 ? t_of_correlation(line_correlation(f, len), len) : 0.0;
}

int bin(double v, double lo, double hi, int bins) {
    return std::clamp(int(std::floor((v - lo) / (hi - lo) * bins)), 0, bins - 1);
}
int flag(float v) { return v > 0.0f ? 1 : 0; }

namespace {

// inc_trend: f5, f7, f2, f4, f13. f7 is f5 < 0.7 (an edge of the f5 cells) and f4 is a
// length of ten or more (every window here): no length beyond that.
constexpr int inc_trend_cells = 60 * 70 * 2;
int inc_trend_cell(const window_feature_record& f) {
    return (bin(f[5], 0.0, 1.0, 60) * 70 + bin(f[2], -1.75, 1.75, 70)) * 2 + flag(f[13]);
}
double inc_trend_order(const window_feature_record& f) { return double(f[5]) - f[2]; }

// dec_trend: f6, f8, f9, f1, f2, f3, f10, f14, over the length and slope t that f2 and f3
// give, the falling pairs' share (f8 is f6 < 0.7) and the extremes' flag.
int length_bucket(double len) {
    int k = 0;
    for (double edge : {15.0, 20.0, 30.0, 40.0, 50.0, 60.0, 75.0}) k += len >= edge;
    return k;  // 0 .. 7
}
constexpr int dec_trend_cells = 8 * 30 * 12 * 2;
double dec_trend_order(const window_feature_record& f) { return -slope_t(f); }
int dec_trend_cell(const window_feature_record& f) {
    const double len = length_from_line(f);
    return ((length_bucket(len) * 30 + bin(-slope_t(f), -3.0, 12.0, 30)) * 12 + bin(f[6], 0.0, 1.0, 12)) * 2 +
           flag(f[14]);
}

// The shifts' grid over the length and step t of the step templates, the line correlation
// and the pair share of the network's direction.
constexpr int shift_grid_cells = 10 * 28 * 12 * 12;
int shift_grid(double len, double t, double rho, double tau) {
    const int il = std::clamp((int(std::lround(len)) - 10) / 10, 0, 9);
    return ((il * 28 + bin(t, -3.0, -3.0 + 28.0 / 3.0, 28)) * 12 + bin(rho, -1.0, 1.0, 12)) * 12 +
           bin(tau, -1.0, 1.0, 12);
}

// shift_up: f0, f5, f11, f1, f3, f9 (f11 is f1 >= 1.8), with the first half's spread f9.
double shift_up_order(const window_feature_record& f) { return step_t(f); }
int shift_up_cell(const window_feature_record& f) {
    const double len = length_from_steps(f);
    const double spread = f[9];
    const int is = spread < 0.5 ? 0 : spread < 0.75 ? 1 : spread < 1.0 ? 2 : 3;
    return shift_grid(len, step_t(f), line_correlation(f, len), 2.0 * f[5] - 1.0) * 4 + is;
}

// shift_down: f1, f6, f12, f0, f3, f2 (f12 is f0 >= 1.8; f2 is f3 and the length again).
double shift_down_order(const window_feature_record& f) { return -step_t(f); }
int shift_down_cell(const window_feature_record& f) {
    const double len = length_from_steps(f);
    return shift_grid(len, -step_t(f), -line_correlation(f, len), 2.0 * f[6] - 1.0);
}

constexpr int step_line_cells = 19 * 45 * 30;
int step_line_cell(const window_feature_record& f) {
    const double len = length_from_steps(f);
    const double a = double(f[0]) * f[0], c = double(f[1]) * f[1];
    const double step_r = a + c > 0.0 ? (c - a) / (a + c) : 0.0;
    const double ratio = std::fabs(step_r) > 1e-9 ? line_correlation(f, len) / step_r : 0.0;
    const int il = std::clamp((int(std::lround(len)) - 10) / 5, 0, 18);
    return (il * 45 + bin(step_t(f), -3.0, 12.0, 45)) * 30 + bin(ratio, 0.0, 1.5, 30);
}

}  // namespace

input_grid shift_step_line_grid() {
    return {"shift_up", 2, 1.0, step_line_cells, step_line_cell, shift_up_order};
}

std::vector<input_grid> shift_grids() {
    return {{"shift_up", 2, 1.0, shift_grid_cells * 4, shift_up_cell, shift_up_order},
            {"shift_down", 3, -1.0, shift_grid_cells, shift_down_cell, shift_down_order}};
}

std::vector<input_grid> trend_grids() {
    return {{"inc_trend", 0, 1.0, inc_trend_cells, inc_trend_cell, inc_trend_order},
            {"dec_trend", 1, -1.0, dec_trend_cells, dec_trend_cell, dec_trend_order}};
}

void ratio_table::finish() {
    pos_total = neg_total = 0.0;
    for (double v : pos) pos_total += v;
    for (double v : neg) neg_total += v;
    pos_total = std::max(pos_total, 1.0), neg_total = std::max(neg_total, 1.0);
}

double ratio_table::score(int k) const {
    const double prior = neg_total / pos_total;
    return std::log((pos[k] + 1.0) / pos_total) - std::log((neg[k] + prior) / neg_total);
}
