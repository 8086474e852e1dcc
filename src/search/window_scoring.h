// The exhaustive stage of the long search: every window of five or more points of a
// standardized chart series is described by 20 features and scored by five polynomial
// networks (increasing trend, decreasing trend, shift up, shift down, cycle).
//
// The search takes all windows of one length at a time: window_features_columns, then
// score_columns with the networks compiled once (window_scorer). The point-by-point form,
// window_features_pointwise and score_window (evaluate_network), is the reference the
// tests hold it to; the training tool uses window_features and evaluate_network.
//
// The node graphs are network_shapes (window_scoring.cpp). The coefficients are generated
// into network_coefficients.cpp by tools/search_training (qvz_train_networks, command at the
// head of that file); a test runs the tool and compares its output with the committed file
// byte for byte. After a retraining, `qvz_evaluate_search --sweep --seed 31415` chooses the
// thresholds of data/qvz.cfg and `qvz_evaluate_search` gives the README's figures. In the
// generators, one random draw per statement (the order of a call's arguments is not fixed).
#pragma once

#include <array>
#include <cstdint>

#include "search/pattern_list.h"

// Prefix sums and the two tables prepared once per chart. Pair table, for i < j: (i, j) the
// rising pairs of the window i..j, (j, i) the falling pairs; ties count in neither.
// Extremum table, for i <= j: (i, j) the index of the first minimum of z[i..j], (j, i) the
// index of its first maximum.
// The autocorrelation lags of a window of L points are 1 .. L / 4 + 1.
inline constexpr int max_window_lag = max_search_points / 4 + 1;

struct window_tables {
    float p1[max_search_points + 1];  // sums of z
    float p2[max_search_points + 1];  // sums of z squared
    float p3[max_search_points + 1];  // sums of k * z[k]
    std::int16_t pairs[max_search_points][max_search_points];
    std::int16_t extremum[max_search_points][max_search_points];
    // For the autocorrelations, in double precision: d1[i] the sum of z[0 .. i-1];
    // lag[k][i] the sum of z[j] * z[j + k] over j = 0 .. i-1 (i <= n - k).
    double d1[max_search_points + 1];
    double lag[max_window_lag + 1][max_search_points + 1];
};

inline constexpr int window_feature_count = 20;
using window_feature_record = std::array<float, window_feature_count>;

// Scores q1..q5 live in slots 0..4 (pattern types 1..5).
inline constexpr int window_score_count = 5;
using window_score_record = std::array<float, window_score_count>;

// z = (x - mean) / sample standard deviation; all zeros when the deviation is 0 or n < 2.
void standardize_series(int n, const float* x, float* z);

void build_window_tables(int n, const float* z, window_tables& t);

// A window whose variance is at most this share of the whole series' variance is constant:
// its features are those of equal values (no spread, no rising or falling pairs, no
// autocorrelation).
inline constexpr double constant_window_share = 1e-4;

// The 20 features of the window z[b .. b+len-1] of the series z[0 .. n-1] (5 <= len,
// b + len <= n; t built from the same n points).
void window_features(int len, const float* z, int n, int b, const window_tables& t,
                     window_feature_record& f);

// The same features with each autocorrelation summed point by point over the window instead
// of taken from the lagged sums: the reference the fast form is held to (every feature
// within 1e-5 of it, relative to the feature's size where that is above 1).
void window_features_pointwise(int len, const float* z, int n, int b, const window_tables& t,
                               window_feature_record& f);

// The features of consecutive windows of one length, one column per feature: f[k][i] is
// feature k of the window starting at first + i. Each value is exactly what
// window_features gives for that window (the windows are computed side by side, so that
// the compiler can work on several at once; the arithmetic of each is the same).
inline constexpr int max_windows_of_length = max_search_points - 4;  // windows of 5 points
struct window_feature_columns {
    int len = 0, first = 0, count = 0;
    alignas(64) float f[window_feature_count][max_windows_of_length];
};

// The windows z[b .. b+len-1] for b = first .. first+count-1 of the series z[0 .. n-1]
// whose tables t are (5 <= len, 0 <= first, 1 <= count <= max_windows_of_length,
// first + count - 1 + len <= n).
void window_features_columns(int len, int n, int first, int count, const window_tables& t,
                             window_feature_columns& out);

void score_window(const window_feature_record& f, window_score_record& q);

// ---- the scoring networks ------------------------------------------------------------
// A network clips and linearly maps each of its input features (the normalizers), then
// evaluates polynomial nodes of degree at most 3 in one to three inputs, each input being a
// normalized feature or an earlier node; the last node's value is scaled, offset and
// clipped to [-1, 1].

inline constexpr int max_network_inputs = 8;
inline constexpr int max_network_nodes = 8;
inline constexpr int node_term_count = 14;

// Terms of a node with inputs x1, x2, x3, in coefficient order.
enum node_term : int {
    term_1, term_x1, term_x2, term_x3, term_x1x1, term_x2x2, term_x3x3,
    term_x1x2, term_x1x3, term_x2x3, term_x1x2x3, term_x1x1x1, term_x2x2x2, term_x3x3x3,
};

// Node input references in a graph: feature k is feature_ref(k), node j (1-based) is
// node_ref(j).
constexpr int feature_ref(int k) { return k; }
constexpr int node_ref(int j) { return 100 + j; }

struct network_node_shape {
    int inputs;    // 1 to 3
    int ref[3];    // feature_ref or node_ref
    bool linear;   // only the first-degree terms
};

struct network_shape {
    const char* name;  // the pattern type's name
    int inputs;
    int feature[max_network_inputs];  // feature numbers, in input order
    int nodes;
    network_node_shape node[max_network_nodes];
};

// The five node graphs, in score order q1..q5.
extern const network_shape network_shapes[window_score_count];

struct input_normalizer {
    double lo, hi;  // clip range
    double scale, offset;
};

struct network_node_coefficients {
    std::uint16_t terms;  // bit k set: term k is part of the node
    double coef[node_term_count];
};

struct network_coefficients {
    input_normalizer input[max_network_inputs];
    network_node_coefficients node[max_network_nodes];
    double out_scale, out_offset;
};

// The trained coefficients (a generated source file).
extern const network_coefficients trained_networks[window_score_count];

// The power of each input x1, x2, x3 in each term.
extern const std::uint8_t node_term_powers[node_term_count][3];

// True when a term may appear in a node of the given shape.
bool node_term_allowed(const network_node_shape& shape, int term);

// The term values of a node's inputs.
void node_terms(const double* x, int inputs, double* out);

// Evaluates one network; with node_values, the value of each node is stored there too
// (the training tool fits later nodes on earlier ones).
double evaluate_network(const network_shape& shape, const network_coefficients& c,
                        const window_feature_record& f, double* node_values = nullptr);

// The network's output before it is clipped to [-1, 1] (a non-number stays one): the
// training tool ranks the clearest windows by it, which the clipped score ties.
double unclipped_network_output(const network_shape& shape, const network_coefficients& c,
                                const window_feature_record& f, double* node_values = nullptr);

// The value of a network input for a feature: clipped and mapped.
double normalize_input(const input_normalizer& n, double f);

// ---- compiled networks ---------------------------------------------------------------
// A network prepared once for scoring many windows: each node holds only the terms its
// coefficients name, in coefficient order, each as a product of three slots (the
// normalized inputs, then the node values, then a slot of zeros for an input a node lacks
// and a slot of ones where a term has fewer than three factors; a product with 1 is
// exact). The score of every window is exactly evaluate_network's: the same products
// summed in the same order.

inline constexpr int compiled_zero_slot = max_network_inputs + max_network_nodes;
inline constexpr int compiled_one_slot = compiled_zero_slot + 1;
inline constexpr int compiled_slot_count = compiled_one_slot + 1;

struct compiled_node {
    int terms;                       // how many of the arrays below are used
    double coef[node_term_count];    // the coefficients of the terms, in coefficient order
    int factor[node_term_count][3];  // each term as (a * b) * d of three slots
    int factors[node_term_count];    // how many of them are not the ones (they come first)
};

struct compiled_network {
    int inputs = 0;
    int feature[max_network_inputs] = {};
    input_normalizer input[max_network_inputs] = {};
    int nodes = 0;
    compiled_node node[max_network_nodes] = {};
    double out_scale = 0.0, out_offset = 0.0;
};

compiled_network compile_network(const network_shape& shape, const network_coefficients& c);

// The value of the network's last node (before the output scale and offset) at every
// window of the columns: value[i] is evaluate_network's value of that node for window
// first + i, bit for bit.
void network_columns(const compiled_network& net, const window_feature_columns& f, double* value);

// The five networks compiled, in score order.
struct window_scorer {
    compiled_network network[window_score_count];
};

window_scorer make_window_scorer(const network_shape* shapes, const network_coefficients* c);

// The scorer of the trained networks, compiled on first use.
const window_scorer& trained_window_scorer();

// Scores of every window of the columns: q[k][i] is score k of window first + i, equal to
// score_window's of the same features. Only the networks whose bit (1 << k) is set in
// wanted are evaluated; the others' scores are -1.
using window_score_columns = float[window_score_count][max_windows_of_length];
inline constexpr unsigned all_window_scores = (1u << window_score_count) - 1;
void score_columns(const window_scorer& s, const window_feature_columns& f, window_score_columns& q,
                   unsigned wanted = all_window_scores);
