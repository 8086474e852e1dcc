// Training of the five scoring networks: labelled windows from the generators, features
// from the search's own feature code, input normalizers from the data, then every node of a
// network fitted by least squares in node-graph order, the output scale and offset last.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "search/window_scoring.h"

struct training_config {
    std::uint64_t seed = 19920901;
    int windows = 100000;
    // Least-squares weight of the windows without a pattern (noise, near-misses, parts), per
    // network; the windows with one weigh 1.
    double negative_weight[window_score_count] = {8.0, 8.0, 8.0, 8.0, 4.0};
    // Least-squares weight of the windows of the other four patterns in each network.
    double other_weight = 1.0;
    // Every window also enters negated, with the labels of the pairs (increasing and
    // decreasing trend, shift up and down) exchanged, so that each pair learns from mirror
    // images of the same data.
    bool mirror = false;
    // The least evidence of a trend or shift window (see make_training_window).
    double min_evidence = 4.5;
};

struct training_sample {
    window_feature_record f;
    float label[window_score_count];
    int pattern;  // the score slot of the window's pattern, -1 when it shows none
};

std::vector<training_sample> make_training_set(const training_config& config);

using network_set = std::array<network_coefficients, window_score_count>;

network_set train_networks(const std::vector<training_sample>& data, const training_config& config);

// The generated source file holding the coefficients.
std::string coefficients_source(const network_set& nets, const training_config& config);
