#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "generators.h"
#include "training.h"

namespace {

bool parse(std::vector<std::string> words, training_plan& plan, std::string& error) {
    std::vector<char*> argv{nullptr};
    for (std::string& w : words) argv.push_back(w.data());
    return parse_training_options(int(argv.size()), argv.data(), 1, plan, nullptr, error);
}

// A network made with --mirror-of scores every window of the negated series exactly as the
// network it mirrors scores the window of the series itself, so the pair is symmetric by
// construction; the mirrored network leaves out the input the other one has no image of.
TEST(NetworkMirror, ShiftDownIsTheExactMirrorImageOfShiftUp) {
    training_plan plan;
    std::string error;
    ASSERT_TRUE(parse({"--seed", "5", "--windows", "1500", "--mirror", "--net", "4", "--mirror-of", "3"}, plan, error))
        << error;
    const network_set nets = train_all(plan);
    const network_shape& up = network_shapes[2];
    const network_shape& down = network_shapes[3];
    // shift_up's fourth node takes (N3, f9, f11): no term may use f9.
    for (int t = 0; t < node_term_count; ++t)
        if (nets[2].node[3].terms & (1u << t)) {
            EXPECT_EQ(node_term_powers[t][1], 0) << "term " << t;
        }

    random_source rng(11);
    auto tables = std::make_unique<window_tables>();
    auto negated_tables = std::make_unique<window_tables>();
    int compared = 0, high = 0;
    for (int chart = 0; chart < 20; ++chart) {
        const int n = 30 + 3 * chart;
        std::vector<float> x(n), minus(n);
        const int change = n / 3 + chart % 7;
        for (int k = 0; k < n; ++k) {
            x[k] = float(rng.normal() + (chart % 2 ? 2.5 : -2.5) * (k >= change));
            minus[k] = -x[k];
        }
        float z[max_search_points], zm[max_search_points];
        standardize_series(n, x.data(), z);
        standardize_series(n, minus.data(), zm);
        build_window_tables(n, z, *tables);
        build_window_tables(n, zm, *negated_tables);
        for (int len = 5; len <= n; len += 3)
            for (int b = 0; b + len <= n; b += 2) {
                window_feature_record f, fm;
                window_features(len, z, n, b, *tables, f);
                window_features(len, zm, n, b, *negated_tables, fm);
                const double s_up = evaluate_network(up, nets[2], f);
                const double s_down = evaluate_network(down, nets[3], fm);
                EXPECT_NEAR(s_up, s_down, 1e-9) << "chart " << chart << " window " << b << "+" << len;
                EXPECT_NEAR(evaluate_network(up, nets[2], fm), evaluate_network(down, nets[3], f), 1e-9);
                ++compared;
                high += s_up > 0.5;
            }
    }
    EXPECT_GT(compared, 1000);
    EXPECT_GT(high, 0);  // the pair was compared where it reports, not only on noise
}

TEST(NetworkMirror, OnlyCorrespondingGraphsCanBeMirrored) {
    const std::vector<std::vector<std::string>> refused = {
        {"--net", "2", "--mirror-of", "1"},  // the trend graphs differ
        {"--net", "5", "--mirror-of", "3"},
        {"--net", "3", "--mirror-of", "3"},  // itself
        {"--net", "4", "--mirror-of", "3", "--net", "3", "--mirror-of", "4"},  // a mirror of a mirror
        {"--net", "4", "--mirror-of", "6"},
    };
    for (const auto& words : refused) {
        training_plan plan;
        std::string error;
        EXPECT_FALSE(parse(words, plan, error)) << words[1] << " " << words[3];
        EXPECT_NE(error.find("--mirror-of"), std::string::npos) << error;
    }
    training_plan plan;
    std::string error;
    ASSERT_TRUE(parse({"--net", "3", "--mirror-of", "4"}, plan, error)) << error;
    EXPECT_NE(training_options(plan).find("--net 3 --mirror-of 4"), std::string::npos) << training_options(plan);
}

}  // namespace
