#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "search/window_scoring.h"

namespace {

struct prepared {
    std::vector<float> z;
    std::unique_ptr<window_tables> t = std::make_unique<window_tables>();
};

prepared prepare(const std::vector<float>& z) {
    prepared p;
    p.z = z;
    build_window_tables(int(z.size()), p.z.data(), *p.t);
    return p;
}

window_feature_record features(const prepared& p, int b, int len) {
    window_feature_record f;
    window_features(len, p.z.data(), int(p.z.size()), b, *p.t, f);
    return f;
}

TEST(StandardizeSeries, UsesTheSampleDeviationAndZeroesConstantSeries) {
    const std::vector<float> x = {1, 2, 3, 4, 5};
    std::vector<float> z(5);
    standardize_series(5, x.data(), z.data());
    EXPECT_NEAR(z[0], -2.0 / std::sqrt(2.5), 1e-6);
    EXPECT_NEAR(z[2], 0.0, 1e-7);
    const std::vector<float> c = {7, 7, 7};
    standardize_series(3, c.data(), z.data());
    EXPECT_EQ(z[0], 0.0f);
    EXPECT_EQ(z[2], 0.0f);
    const float one = 4.0f;
    standardize_series(1, &one, z.data());
    EXPECT_EQ(z[0], 0.0f) << "a single point has no deviation";
}

TEST(BuildWindowTables, CountsPairsAndFindsFirstExtremes) {
    // z: 1 3 2 3 0
    const prepared p = prepare({1, 3, 2, 3, 0});
    EXPECT_FLOAT_EQ(p.t->p1[5], 9.0f);
    EXPECT_FLOAT_EQ(p.t->p2[5], 23.0f);
    EXPECT_FLOAT_EQ(p.t->p3[5], 0 * 1 + 1 * 3 + 2 * 2 + 3 * 3 + 4 * 0);
    EXPECT_EQ(p.t->pairs[0][3], 4);  // 1<3, 1<2, 1<3, 2<3; the tie 3,3 counts in neither
    EXPECT_EQ(p.t->pairs[3][0], 1);  // 3>2
    EXPECT_EQ(p.t->pairs[0][4], 4);
    EXPECT_EQ(p.t->pairs[4][0], 5);
    EXPECT_EQ(p.t->extremum[0][3], 0);  // first minimum of 1 3 2 3
    EXPECT_EQ(p.t->extremum[3][0], 1);  // first of the two maxima
    EXPECT_EQ(p.t->extremum[1][4], 4);
    EXPECT_EQ(p.t->pairs[2][2], 0);
    EXPECT_EQ(p.t->extremum[2][2], 2);
}

TEST(WindowFeatures, FiveEquallySpacedRisingValues) {
    const prepared p = prepare({-2, -1, 0, 1, 2});
    const auto f = features(p, 0, 5);
    EXPECT_NEAR(f[3], std::sqrt(12.0 / 30.0), 1e-6);
    EXPECT_NEAR(f[2], -1.2649, 1e-4);
    EXPECT_EQ(f[5], 1.0f);
    EXPECT_EQ(f[6], 0.0f);
    EXPECT_EQ(f[7], -1.0f);
    EXPECT_EQ(f[8], 1.0f);
    EXPECT_EQ(f[13], 1.0f);
    EXPECT_EQ(f[14], -1.0f);
    EXPECT_EQ(f[4], -1.0f);
}

TEST(WindowFeatures, StrictlyRisingWindowInsideALongerSeries) {
    std::vector<float> z = {3, -3, 0.1f, 0.2f, 0.4f, 0.5f, 0.9f, 1.0f, 1.2f, 1.3f, 2.0f, 2.1f, -5};
    const prepared p = prepare(z);
    const auto f = features(p, 2, 10);
    EXPECT_EQ(f[4], 1.0f);
    EXPECT_EQ(f[5], 1.0f);
    EXPECT_EQ(f[6], 0.0f);
    EXPECT_EQ(f[13], 1.0f);
    EXPECT_EQ(f[14], -1.0f);
    EXPECT_GT(f[3], 0.3f);
}

TEST(WindowFeatures, ConstantWindow) {
    const prepared p = prepare(std::vector<float>(12, 0.0f));
    for (int len : {5, 8, 12}) {
        const auto f = features(p, 0, len);
        const float step = float(std::sqrt(double(len - 1) / len));
        EXPECT_NEAR(f[0], step, 1e-6) << len;
        EXPECT_NEAR(f[1], step, 1e-6) << len;
        EXPECT_EQ(f[2], 0.0f);
        EXPECT_EQ(f[3], 0.0f);
        EXPECT_EQ(f[5], 0.0f);
        EXPECT_EQ(f[6], 0.0f);
        EXPECT_EQ(f[7], 1.0f);
        EXPECT_EQ(f[8], 1.0f);
        EXPECT_EQ(f[9], 0.0f);
        EXPECT_EQ(f[10], 0.0f);
        EXPECT_EQ(f[13], -1.0f);
        EXPECT_EQ(f[14], -1.0f);
        EXPECT_EQ(f[15], 0.0f);
        EXPECT_EQ(f[16], 0.0f);
        EXPECT_EQ(f[17], -1.0f);
        EXPECT_EQ(f[18], 1.0f);
        EXPECT_EQ(f[19], -1.0f);
    }
}

TEST(WindowFeatures, StepTemplatesSeeAShift) {
    // Low then high: small misfit of the rising template f0, large of the falling one f1.
    const prepared up = prepare({-1, -1, -1, -1, 1, 1, 1, 1});
    const auto f = features(up, 0, 8);
    EXPECT_NEAR(f[0], 0.0, 1e-3);
    EXPECT_GE(f[1], 1.8f);
    EXPECT_EQ(f[11], 1.0f);
    EXPECT_EQ(f[12], -1.0f);
    // The middle point of an odd window has no template weight.
    const prepared odd = prepare({-1, -1, 0, 1, 1});
    EXPECT_NEAR(features(odd, 0, 5)[0], 0.0, 1e-3);
}

TEST(WindowFeatures, AlternatingWindowHasStrongNegativeFirstLag) {
    const prepared p = prepare({1, -1, 1, -1, 1});
    const auto f = features(p, 0, 5);
    // K = 2 lags; bound 1.96 / sqrt(5) = 0.877. r1 = -0.8 stays inside it, r2 = 2.72/4.8 too.
    const double r2 = 2.72 / 4.8;
    EXPECT_NEAR(f[15], 5.0 * (0.64 + r2 * r2), 1e-4);
    EXPECT_EQ(f[16], 0.0f);
    const prepared q = prepare({1, -1, 1, -1, 1, -1, 1, -1, 1, -1});
    const auto g = features(q, 0, 10);  // K = 3, r1 = -0.9 beyond 0.620
    EXPECT_GT(g[16], 0.1f);
    EXPECT_EQ(g[17], 1.0f);
}

TEST(WindowFeatures, ComparisonsAtTheirBoundsAreAsWritten) {
    // Five points with exactly 7 rising pairs: f5 = 0.7 is not below 0.7.
    const prepared p = prepare({0, 2, 1, 3, 4});  // rising pairs: 9 of 10
    const prepared q = prepare({0, 3, 2, 1, 4});  // rising: 0<3,0<2,0<1,0<4,3<4,2<4,1<4 = 7
    EXPECT_FLOAT_EQ(features(q, 0, 5)[5], 0.7f);
    EXPECT_EQ(features(q, 0, 5)[7], -1.0f);
    EXPECT_EQ(features(p, 0, 5)[7], -1.0f);
    // Maximum at relative position exactly 0.8 (index 4 of 6), minimum at 0.2 (index 1).
    const prepared r = prepare({0, -2, 0, 1, 3, 2});
    EXPECT_EQ(features(r, 0, 6)[13], 1.0f);
    const prepared mirrored = prepare({0, 2, 0, -1, -3, -2});
    EXPECT_EQ(features(mirrored, 0, 6)[14], 1.0f);
}

TEST(WindowFeatures, LongestWindowSlope) {
    // L = 100: Sxx = 328350 must not overflow; a straight line has slope 1 per unit of u.
    std::vector<float> z(100);
    for (int k = 0; k < 100; ++k) z[k] = float(k - 49.5) / 29.0f;
    const auto f = features(prepare(z), 0, 100);
    const double sd = std::sqrt(100.0 * 101.0 / 12.0);  // of 0..99 with n - 1
    EXPECT_NEAR(f[3], 1.0 / sd, 1e-4);
    EXPECT_NEAR(f[2], -49.5 / sd, 1e-3);
    EXPECT_EQ(f[18], -1.0f);
}

// The autocorrelations from the lagged sums agree with the sums over the window's points, on
// every window of series with and without patterns and with a flat stretch.
TEST(WindowFeatures, LaggedSumsAgreeWithPointByPointSums) {
    std::uint32_t state = 99;
    auto uniform = [&] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24) - 0.5f;
    };
    std::vector<std::vector<float>> series(4, std::vector<float>(100));
    for (int k = 0; k < 100; ++k) {
        series[0][k] = 3.0f * uniform();
        series[1][k] = 2.0f * uniform() + 0.05f * k;
        series[2][k] = 2.0f * uniform() + 1.5f * float(std::sin(k * 0.6));
        series[3][k] = k >= 30 && k < 60 ? 0.25f : 2.0f * uniform() + 10.0f;
    }
    for (const std::vector<float>& x : series) {
        std::vector<float> z(100);
        standardize_series(100, x.data(), z.data());
        const prepared p = prepare(z);
        for (int len = 5; len <= 100; ++len) {
            for (int b = 0; b + len <= 100; ++b) {
                window_feature_record fast, slow;
                window_features(len, p.z.data(), 100, b, *p.t, fast);
                window_features_pointwise(len, p.z.data(), 100, b, *p.t, slow);
                for (int i = 0; i < window_feature_count; ++i) {
                    // A flag may differ only where its lag sits on the significance bound.
                    if (i == 16 || i == 17 || i == 19) continue;
                    ASSERT_NEAR(fast[i], slow[i], 1e-5 * std::max(1.0f, std::fabs(slow[i])))
                        << "f" << i << " of the window " << b << "+" << len;
                }
                ASSERT_NEAR(fast[16], slow[16], 1.0 / (len / 4 + 1) + 1e-6);
            }
        }
    }
}

TEST(ScoreWindow, ScoresAreClippedToPlusMinusOne) {
    network_coefficients c{};
    const network_shape& shape = network_shapes[0];
    for (int k = 0; k < shape.inputs; ++k) c.input[k] = {-1.0, 1.0, 1.0, 0.0};
    c.node[shape.nodes - 1].terms = 1;  // the constant only
    c.node[shape.nodes - 1].coef[0] = 1.3;
    c.out_scale = 1.0;
    window_feature_record f{};
    EXPECT_EQ(evaluate_network(shape, c, f), 1.0);
    c.node[shape.nodes - 1].coef[0] = -2.0;
    EXPECT_EQ(evaluate_network(shape, c, f), -1.0);
    c.out_offset = 0.25;
    c.node[shape.nodes - 1].coef[0] = 0.5;
    EXPECT_DOUBLE_EQ(evaluate_network(shape, c, f), 0.75);
}

TEST(ScoreWindow, NodesTakeNormalizedInputsAndEarlierNodes) {
    // shift_up: N1(f5, f11, f0) ... N5(N4, f11). Make every node pass its first input on,
    // so the score is the normalized f5.
    const network_shape& shape = network_shapes[2];
    network_coefficients c{};
    for (int k = 0; k < shape.inputs; ++k) c.input[k] = {0.0, 1.0, 2.0, -1.0};
    for (int j = 0; j < shape.nodes; ++j) {
        c.node[j].terms = 1u << term_x1;
        c.node[j].coef[term_x1] = 1.0;
    }
    c.out_scale = 1.0;
    window_feature_record f{};
    f[5] = 0.7f;
    EXPECT_NEAR(evaluate_network(shape, c, f), 0.4, 1e-6);
    f[5] = 3.0f;  // clipped to 1 first
    EXPECT_NEAR(evaluate_network(shape, c, f), 1.0, 1e-9);
    double nodes[max_network_nodes];
    f[5] = 0.25f;
    evaluate_network(shape, c, f, nodes);
    EXPECT_NEAR(nodes[0], -0.5, 1e-6);
    EXPECT_NEAR(nodes[4], -0.5, 1e-6);
}

TEST(ScoreWindow, TrainedNetworksRankAClearTrendAboveNoise) {
    // Pseudo-random noise in -1 .. 1, and a rise of 0.1 per point over it.
    std::vector<float> trend(40), noise(40);
    std::uint32_t state = 7;
    for (int k = 0; k < 40; ++k) {
        state = state * 1664525u + 1013904223u;
        noise[k] = 2.0f * (float(state >> 8) / float(1u << 24) - 0.5f);
        trend[k] = noise[k] + 0.1f * k;
    }
    window_score_record qt, qn;
    score_window(features(prepare(trend), 0, 40), qt);
    score_window(features(prepare(noise), 0, 40), qn);
    EXPECT_GT(qt[0], 0.9f);
    EXPECT_LT(qt[1], 0.0f);
    for (float q : qn) EXPECT_LT(q, 0.9f);
    for (float q : qt) {
        EXPECT_GE(q, -1.0f);
        EXPECT_LE(q, 1.0f);
    }
}

}  // namespace
