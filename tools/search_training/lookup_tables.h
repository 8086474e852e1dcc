// Likelihood-ratio lookup tables over a scoring network's own inputs: what the best
// function of those inputs could make of a set of windows, cell by cell. The evaluation
// measures what such a table finds; the training can fit a network's fixed node graph to one.
#pragma once

#include <string>
#include <vector>

#include "search/window_scoring.h"

// The level exceeded by the given share of the values.
double level_for_share(std::vector<double> v, double share);

// Every window of ten (or `shortest`) or more points of a standardized chart, as the
// exhaustive stage sees it: visit(len, b, features), the longest windows first.
template <class Visit>
void each_window(const std::vector<float>& x, window_tables& t, Visit visit, int shortest = 10) {
    const int n = int(x.size());
    float z[max_search_points];
    standardize_series(n, x.data(), z);
    build_window_tables(n, z, t);
    window_feature_record f;
    for (int len = n; len >= shortest; --len)
        for (int b = 0; b + len <= n; ++b) {
            window_features(len, z, n, b, t, f);
            visit(len, b, f);
        }
}

// The features of a window's mirror image (the window negated): the two step templates, the
// rising and falling pair shares, their flags and the extremes' flags change places; the
// line's intercept and slope change sign; the halves' spreads and the autocorrelations stay.
window_feature_record mirrored(const window_feature_record& f);
// The same feature by feature: feature k of the mirror image is feature mirrored_feature[k]
// of the window, its sign changed where feature_changes_sign(k).
extern const int mirrored_feature[window_feature_count];
constexpr bool feature_changes_sign(int k) { return k == 2 || k == 3; }

// What the features hold beyond themselves. The step templates give the window's length
// (f0^2 + f1^2 = 4 (1 - 1/L)) and its centred step correlation ((f1^2 - f0^2) / (f0^2 +
// f1^2), positive when the second half is higher); the line's intercept and slope give the
// length too (f2 = -f3 (L - 1) / 2, L unknown when both are 0), and with the length the
// slope gives the line correlation (f3 sqrt(L (L + 1) / 12)). Without a length, f2 alone is
// about -sqrt(3) times the line correlation ((L - 1) / sqrt(L (L + 1)) of it).
double length_from_steps(const window_feature_record& f);
double length_from_line(const window_feature_record& f);  // 0 when the line gives none
double line_correlation(const window_feature_record& f, double len);
double t_of_correlation(double r, double len);
// The centred step's t statistic of a window (positive: the second half higher).
double step_t(const window_feature_record& f);
// The least-squares slope t statistic of a window (positive: rising).
double slope_t(const window_feature_record& f);

// The cell of a value among `bins` equal cells from lo to hi (values beyond either end in
// the end cells), and of a flag (1 when set).
int bin(double v, double lo, double hi, int bins);
int flag(float v);

// A grid of cells over a network's own inputs, for a window seen in the network's
// orientation (rising for inc_trend and shift_up, falling for dec_trend and shift_down), and
// a plain statistic of the same inputs that orders the windows of one cell (so that the
// best windows of two charts are seldom equal).
struct input_grid {
    const char* network;
    int slot;  // the network's score slot
    double orientation;
    int cells;
    int (*cell)(const window_feature_record&);
    double (*within_cell)(const window_feature_record&);
};

// The grids of the shift networks (shift_up, then shift_down) and of the trend networks
// (inc_trend, then dec_trend).
std::vector<input_grid> shift_grids();
std::vector<input_grid> trend_grids();
// A finer grid over the inputs both shift networks have (f0, f1, f3), for a window seen as
// rising: the window's length in steps of five points, the centred step t up to 12 and the
// ratio of the line correlation to the centred step correlation (about 0.87 for a step in the
// middle of the window, 1.15 for a straight line), in steps of 0.05.
input_grid shift_step_line_grid();

// A lookup table of the likelihood ratio of a window over a planted pattern against an
// in-control window, cell by cell, from weighted counts. A cell seen in neither set scores
// 0, and the pseudo-counts pull a rarely seen cell towards that. finish() after counting.
struct ratio_table {
    explicit ratio_table(int cells) : pos(cells, 0.0), neg(cells, 0.0) {}
    std::vector<double> pos, neg;
    double pos_total = 0.0, neg_total = 0.0;
    void finish();
    double score(int k) const;  // the log of the ratio
};
