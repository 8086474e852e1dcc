// Training of the five scoring networks: labelled windows from the generators, features
// from the search's own feature code, input normalizers from the data, then every node of a
// network fitted by least squares in node-graph order, the output scale and offset last.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "generators.h"
#include "search/window_scoring.h"

struct training_config {
    std::uint64_t seed = 19920901;
    int windows = 100000;
    // Least-squares weight of the windows without a pattern (noise, near-misses, parts), per
    // network; the windows with one weigh 1.
    double negative_weight[window_score_count] = {8.0, 8.0, 8.0, 8.0, 4.0};
    // The share of the training values of each input feature without a fixed range that
    // lies beyond either end of its clip range.
    double input_clip = 0.005;
    // One feature may have its own clip range instead (clip_feature -1: none): from the
    // quantile clip_feature_lo to the quantile 1 - clip_feature_hi of its training values.
    int clip_feature = -1;
    double clip_feature_lo = 0.005;
    double clip_feature_hi = 0.005;
    // Least-squares weight of the windows of the other four patterns in each network.
    double other_weight = 1.0;
    // Every window also enters negated, with the labels of the pairs (increasing and
    // decreasing trend, shift up and down) exchanged, so that each pair learns from mirror
    // images of the same data.
    bool mirror = false;
    // The least evidence of a trend or shift window, and the most periods of a cycle window
    // (see make_training_window).
    double min_evidence = 4.5;
    double cycle_periods = 0.0;
    // The share of the trend windows that are strong, with an evidence of 13.5 to
    // strong_trend_max (see make_training_window; 0: none).
    double strong_trend_share = 0.0;
    double strong_trend_max = 13.5;
    // Windows of whole generated charts (0: none). Per round, `charts` in-control charts of
    // every noise model in turn, each also negated, give their highest-scored windows of every
    // type under the networks trained so far as negatives (hard negatives); as many charts
    // with a planted trend, shift or cycle give windows covering it as positives, and the
    // windows over it that the other types' networks score highest as their negatives.
    int charts = 0;
    int rounds = 2;
    // The least evidence of the planted trends' and shifts' windows taken as positives (see
    // add_chart_positives), and the weight of every such window.
    double chart_evidence = 4.5;
    double chart_weight = 1.0;
    // After the rounds the output is mapped so that this quantile of the scores of the
    // network's own pattern's windows is 1 (a lower one lets more clear windows reach the
    // top score, where the search keeps the longest of them).
    double own_top = 0.995;
    // The networks (bit k: score slot k) that take the windows of whole charts; the others
    // keep the fit to the labelled windows alone.
    unsigned chart_networks = (1u << window_score_count) - 1;
    int hard_per_type = 3;       // the best windows of each type taken from each chart
    double hard_weight = 4.0;    // their weight, times the network's negative weight
    int other_hard_per_type = 3;     // the same for the windows over another type's pattern
    double other_hard_weight = 4.0;
    // Per round, the windows over each planted pattern of the network's own type that it
    // scores highest (at most this many, over at least half of the pattern and with at least
    // half of their points on it, apart from one another as the hard negatives) enter as its
    // positives, each of weight mined_positive_weight: the search finds a pattern by its best
    // window, so those are the windows that must pass (0: none).
    int mined_positives = 0;
    double mined_positive_weight = 1.0;
    // Factors of hard_weight for the in-control charts of each noise model (generators.h).
    double noise_weight[noise_model_count] = {1.0, 1.0, 1.0, 1.0, 1.0};
    // Factors of other_hard_weight for the windows over the planted patterns of each noise
    // model's charts (a trend in coarsely recorded data looks most like a row of steps).
    double other_noise_weight[noise_model_count] = {1.0, 1.0, 1.0, 1.0, 1.0};
    // Steps of a joint fit of every node's coefficients at once to the weighted logistic loss
    // of the network's output, at the end of each round instead of a new node by node fit,
    // going on from the networks of the round before (0: node by node). Afterwards each
    // network's output is mapped again so that the clearest windows keep apart scores.
    // Without windows of whole charts (or for a network outside chart_networks), joint_steps
    // > 0 runs the joint fit once on the labelled windows, after the node by node fit.
    int joint_steps = 0;
    double joint_rate = 0.002;
    // The joint fit's loss, per window of label y and output z: logistic log(1 + exp(-a y z))
    // or hinge max(0, 1 - a y z), a the sharpness. With joint_clip the loss is taken of the
    // score as the search sees it, z clipped to [-1, 1] (outside, the gradient is kept at a
    // twentieth, so that a window far on the wrong side is still drawn back).
    // squared: (z - y)^2 for the reference scores of the step reference below (no loss where
    // y is +1 or -1 and z lies beyond it).
    enum class joint_loss_kind { logistic, hinge, squared };
    joint_loss_kind joint_loss = joint_loss_kind::logistic;
    double joint_sharpness = 3.0;
    bool joint_clip = false;
    // Windows per step (0: all of them); the batches follow a fixed shuffle of the seed.
    int joint_batch = 0;
    // The step size falls along a half cosine to a tenth of joint_rate over the steps.
    bool joint_decay = false;
    // The rounds of a shift or trend network (score slots 0 to 3) may end instead with a fit to
    // whole charts (0 steps: off), as the search judges them: a chart counts by its best
    // window. Per round and chart, the chart_fit_top windows the network scores highest form a
    // group: those of an in-control chart (weighing its noise model's factor of noise_weight),
    // those over at least half of another type's planted pattern (weighing
    // chart_fit_other_weight times its model's factor of other_noise_weight) must all stay
    // low, and of those over at least half of a planted pattern of the network's own type of
    // at least chart_fit_min_size (a shift's step in sigma, a trend's slope in sigma per
    // point) one must be high. The loss of a group is the logistic loss (joint_sharpness) of its best window's
    // output, the groups that must be high weighing as much in all as the others; the fit
    // takes chart_fit_steps steps of Adam at joint_rate over every group mined so far.
    int chart_fit_steps = 0;
    // Charts of counts (a C chart's, mean 8) with a shift of 0.75 to 3 sigma, up and down in
    // turn, that join the planted charts of the rounds (0: none): near 0 the counts pile up
    // and the lower level's scatter shrinks, which none of the noise models shows; and
    // chart_fit_count_trends of them with a trend of 0.04 to 0.25 sigma per point instead.
    int chart_fit_counts = 0;
    int chart_fit_count_trends = 0;
    // Short charts (20 to 40 points, every noise model in turn) with a shift of 1.5 to 3
    // sigma, up and down in turn, 10 or more points either side, that join the planted
    // charts of the rounds (0: none): the samples' charts are short.
    int chart_fit_short = 0;
    int chart_fit_top = 20;
    double chart_fit_min_size = 2.0;
    double chart_fit_other_weight = 1.0;
    // The shift networks (score slots 2 and 3) may instead learn a reference score (0: off;
    // otherwise the number of generated charts of each kind: in-control, shifted, trending,
    // cyclic, every noise model in turn, each also negated with mirror). The reference is
    // the t statistic of the window's centred step in the network's direction (the features
    // f0 and f1 hold the window's length and its step correlation), lowered where the
    // window's line correlation exceeds that of a step by more than the margin: by the
    // penalty times the excess, as a share. The score is 0.9 at t = level and changes by one
    // per width of t, clipped to [-1, 1]. Every window of ten or more points of those charts
    // whose reference lies within 2.5 widths of the level enters, a twentieth of the others
    // with twenty times the weight; the nodes are fitted node by node to the reference, then
    // jointly with the joint fit's steps and rate on the squared loss. When the network also
    // takes windows of whole charts, their rounds go on from that fit (with the joint fit's
    // loss).
    int step_reference_charts = 0;
    double step_reference_level = 5.0;
    double step_reference_width = 2.5;
    double step_reference_penalty = 20.0;
    double step_reference_margin = 0.02;
    // With a weight above 0, the windows of the trending charts that cover at least half of
    // the trend score -1 instead, with that weight: a trend is not also a shift.
    double step_reference_trend_weight = 0.0;
    // With a score slot (0 to 4), this network is not trained: it is made as the exact mirror
    // image of that one (see mirror_map), which then leaves out the node inputs that have no
    // mirror image here.
    int mirror_of = -1;
    // Node inputs (bit k: input x(k+1) of node j) whose terms every fit leaves out; set for the
    // network another one mirrors.
    std::uint8_t unused_inputs[max_network_nodes] = {};
    // The shift networks (score slots 2 and 3) may instead be distilled from a lookup table
    // (0: off; otherwise the number of generated charts of each kind: shifted, in-control,
    // trending, every noise model in turn). The table holds the likelihood ratio, over cells
    // of the network's own inputs (lookup_tables.h), of the windows over a shift of
    // distill_size_lo to distill_size_hi sigma (those holding the change with at least three
    // points on each side) against the windows of the in-control charts (each weighing the
    // factor of its chart's noise model) and the windows over at least half of a trend of
    // 0.05 to 0.25 sigma per point (weighing distill_trend_weight): a trend is not a shift.
    // Every window is also taken mirrored. The network's score is fitted to the table's
    // squashed log-ratio, tanh(atanh(0.9) + (ratio - level) / distill_width), where level is
    // the one exceeded by the best window of distill_share of the in-control charts of the
    // noise model where it is highest: 0.9 there. The windows whose ratio lies above 2.5
    // widths below the level enter the fit, a twentieth of the others with twenty times the
    // weight (the windows above the level distill_top_weight times more, those over half a
    // trend distill_fit_trend_weight times); node by node, then jointly with distill_steps
    // steps at distill_rate on the squared loss (in the joint fit's batches). When the network
    // also takes windows of whole charts, their rounds go on from that fit.
    // The trend networks (slots 0 and 1) are distilled the same way from the windows over a
    // trend of distill_size_lo to distill_size_hi sigma per point (those with at least half
    // of their points on the trend and at least half of the trend's points) against the
    // in-control windows and those over at least half of the 20 points around a shift of 1.5
    // to 3 sigma (weighing distill_trend_weight, in the fit distill_fit_trend_weight): a
    // shift is not a trend.
    int distill_charts = 0;
    double distill_size_lo = 1.5, distill_size_hi = 3.0;
    double distill_trend_weight = 1.0;
    double distill_fit_trend_weight = 1.0;  // the fit's weight of the windows over the other pattern
    double distill_noise_weight[noise_model_count] = {1.0, 1.0, 1.0, 1.0, 1.0};
    double distill_share = 0.1;
    double distill_width = 2.0;
    // The weight of the windows whose ratio lies above the level, times their other weight.
    double distill_top_weight = 1.0;
    // The joint fit to the table's scores: its steps and rate (the joint fit's batches).
    int distill_steps = 1000;
    double distill_rate = 0.003;
    // A shift network's table over the finer cells of the length, step t and the ratio of
    // line to step correlation instead (shift_step_line_grid).
    bool distill_fine = false;
};

// How one network's graph maps onto another's under the mirror image of a series (every
// value negated): the features f0 and f1, f5 and f6, f7 and f8, f11 and f12, f13 and f14
// exchange their values, the line's intercept f2 and slope f3 change sign, the others keep
// theirs. Node j corresponds to node j. Network `to` then scores every window of the negated
// series exactly as network `from` scores the window of the series itself.
struct mirror_map {
    int input[max_network_inputs];     // per input of `to`: the input of `from`, or -1
    bool negated[max_network_inputs];  // that input's feature changes sign
    int node_input[max_network_nodes][3];  // per node input of `to`: the node input of `from`, or -1
    std::uint8_t unused[max_network_nodes];  // node inputs of `from` with no image in `to`
};

// False when the graphs do not correspond (another node count, a node another kind).
bool make_mirror_map(int from, int to, mirror_map& map);

// The coefficients of network `to` from those of network `from`. Terms of unused node inputs
// must be absent.
network_coefficients mirror_network(const mirror_map& map, const network_coefficients& from);

// The settings of a whole training: one configuration per network (score slot). The
// labelled windows (seed, windows, mirror, min_evidence) are made once when the networks
// agree on them. Each network is trained on its own: the windows of whole charts it mines
// with its own scores and fits with its own settings, so that one network's settings
// never change another's coefficients.
struct training_plan {
    training_config global;  // what the options outside any --net group set
    training_config net[window_score_count];
};

struct training_sample {
    window_feature_record f;
    float label[window_score_count];
    int pattern;  // the score slot of the window's pattern, -1 when it shows none
    float weight = 1.0f;  // multiplies the weight of its class
    int only = -1;        // when set, the one network (score slot) the sample trains
    bool mined = false;   // a hard negative of an in-control chart
};

std::vector<training_sample> make_training_set(const training_config& config);

using network_set = std::array<network_coefficients, window_score_count>;

// The reference score of a window for a shift up (sign +1) or down (-1), see
// training_config::step_reference_charts.
double step_reference_score(const window_feature_record& f, double sign, const training_config& config);

// The windows of the step reference for the network of score slot 2 or 3, labelled with
// their reference score in that slot.
std::vector<training_sample> make_step_reference_set(int slot, const training_config& config);

// The windows a shift or trend network (score slot 0 to 3) is distilled from, labelled in
// that slot with the lookup table's squashed score (see training_config::distill_charts).
std::vector<training_sample> make_distill_set(int slot, const training_config& config);

network_set train_networks(const std::vector<training_sample>& data, const training_config& config);

// The windows of one chart that the chart fit judges it by (training_config::chart_fit_steps).
struct chart_group {
    std::vector<window_feature_record> windows;
    double label;   // +1: one of them must score high; -1: all must stay low
    double weight;
};

// The chart fit of network c (of this shape): config.chart_fit_steps steps of Adam at
// config.joint_rate on the logistic loss of each group's best-scored window, the groups that
// must score high weighing as much in all as the others. The normalizers and the output
// scale and offset are kept.
void chart_fit(const network_shape& shape, network_coefficients& c, const std::vector<chart_group>& groups,
               const training_config& config);

// The whole training of one network: the labelled windows (data), then, when it is one of
// config.chart_networks and config.charts > 0, the rounds of windows from whole charts, each
// followed by a new fit. Deterministic for a configuration.
network_coefficients train_one(const std::vector<training_sample>& data, int slot,
                               const training_config& config);

// Every network with its own configuration.
network_set train_all(const training_plan& plan);
// Every network with the one configuration.
network_set train_all(const training_config& config);

// Parses the training command's options (argv[first..argc-1]) into plan: options before
// any "--net T,.." apply to every network, those after it to the networks named there
// (types 1 to 5) until the next "--net". Returns false with a message in error.
bool parse_training_options(int argc, char** argv, int first, training_plan& plan, const char** output,
                            std::string& error);

// The options that reproduce a plan (without --output): the global ones, then a "--net"
// group for each set of networks whose settings differ from them.
std::string training_options(const training_plan& plan);

// The generated source file holding the coefficients.
std::string coefficients_source(const network_set& nets, const training_plan& plan);
std::string coefficients_source(const network_set& nets, const training_config& config);
