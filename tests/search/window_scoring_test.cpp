#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "search/pattern_list.h"
#include "search/search_config.h"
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

// The fast form (all windows of a length side by side, autocorrelations from the lagged
// sums) against the point-by-point reference, on every window of series with and without
// patterns, with a flat stretch and recorded on a coarse grid: the features that do not
// come from the autocorrelations are the very same values, the others agree within the
// stated tolerance; one window alone (window_features) is its column, bit for bit.
TEST(WindowFeatures, FastFormAgreesWithThePointByPointReference) {
    std::uint32_t state = 99;
    auto uniform = [&] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24) - 0.5f;
    };
    std::vector<std::vector<float>> series(5, std::vector<float>(100));
    for (int k = 0; k < 100; ++k) {
        series[0][k] = 3.0f * uniform();
        series[1][k] = 2.0f * uniform() + 0.05f * k;
        series[2][k] = 2.0f * uniform() + 1.5f * float(std::sin(k * 0.6));
        series[3][k] = k >= 30 && k < 60 ? 0.25f : 2.0f * uniform() + 10.0f;
        series[4][k] = std::round(4.0f * uniform());
    }
    series.push_back(std::vector<float>(series[1].begin(), series[1].begin() + 37));
    auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    auto columns = std::make_unique<window_feature_columns>();
    for (const std::vector<float>& x : series) {
        const int n = int(x.size());
        std::vector<float> z(n);
        standardize_series(n, x.data(), z.data());
        const prepared p = prepare(z);
        for (int len = 5; len <= n; ++len) {
            window_features_columns(len, n, 0, n - len + 1, *p.t, *columns);
            ASSERT_EQ(columns->count, n - len + 1);
            for (int b = 0; b + len <= n; ++b) {
                window_feature_record one, slow;
                window_features(len, p.z.data(), n, b, *p.t, one);
                window_features_pointwise(len, p.z.data(), n, b, *p.t, slow);
                for (int i = 0; i < window_feature_count; ++i) {
                    const float fast = columns->f[i][b];
                    ASSERT_EQ(bits(fast), bits(one[i])) << "f" << i << " of the window " << b << "+" << len;
                    if (i < 15 || i == 18) {
                        ASSERT_EQ(bits(fast), bits(slow[i])) << "f" << i << " of the window " << b << "+" << len;
                    } else if (i == 15) {
                        ASSERT_NEAR(fast, slow[i], 1e-5 * std::max(1.0f, std::fabs(slow[i])))
                            << "f15 of the window " << b << "+" << len;
                    } else if (i == 16) {
                        // A lag may differ only where it sits on the significance bound.
                        ASSERT_NEAR(fast, slow[i], 1.0 / (len / 4 + 1) + 1e-6) << "f16 of the window " << b << "+" << len;
                    }
                }
            }
        }
        // A part of the windows, as the training tool takes them one by one.
        window_features_columns(20, n, 7, 3, *p.t, *columns);
        window_feature_record f8;
        window_features(20, p.z.data(), n, 8, *p.t, f8);
        for (int i = 0; i < window_feature_count; ++i) ASSERT_EQ(bits(columns->f[i][1]), bits(f8[i])) << i;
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

// Against the thresholds of the delivered configuration file: a clear trend is taken as an
// increasing trend and as no decreasing one, noise as none of the five types.
TEST(ScoreWindow, TrainedNetworksRankAClearTrendAboveNoise) {
    const std::vector<float> kept(pattern_threshold, pattern_threshold + pattern_types);
    ASSERT_GE(read_search_cfg(QVZ_SOURCE_DIR "/data/qvz.cfg"), 0);
    const std::vector<float> delivered(pattern_threshold, pattern_threshold + pattern_types);
    std::copy(kept.begin(), kept.end(), pattern_threshold);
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
    EXPECT_GT(qt[0], delivered[1]);
    EXPECT_LT(qt[1], 0.0f);
    for (int k = 0; k < window_score_count; ++k) EXPECT_LT(qn[k], delivered[k + 1]) << k;
    for (float q : qt) {
        EXPECT_GE(q, -1.0f);
        EXPECT_LE(q, 1.0f);
    }
}

// The compiled networks give evaluate_network's scores bit for bit: for the trained
// coefficients and for any others of the same shapes (every term present, terms a node's
// shape does not allow, scattered terms, wide clip ranges), on the features of real windows
// and on features beyond every clip range, non-numbers among them, in chunks that do not
// fill the last group of windows.
TEST(ScoreColumns, CompiledNetworksScoreExactlyAsEvaluateNetwork) {
    std::uint32_t state = 2024;
    auto uniform = [&] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24) - 0.5;
    };
    auto random_coefficients = [&](bool every_term, double spread) {
        std::vector<network_coefficients> c(window_score_count);
        for (int k = 0; k < window_score_count; ++k) {
            for (int i = 0; i < max_network_inputs; ++i)
                c[k].input[i] = {-spread, spread * (1.0 + uniform()), 1.0 + uniform(), uniform()};
            for (int j = 0; j < max_network_nodes; ++j) {
                c[k].node[j].terms =
                    every_term ? 0x3fff : static_cast<std::uint16_t>((state >> 9) & 0x3fff);
                uniform();
                for (int t = 0; t < node_term_count; ++t) c[k].node[j].coef[t] = 2.0 * uniform();
            }
            c[k].out_scale = 1.0 + uniform();
            c[k].out_offset = 0.3 * uniform();
        }
        return c;
    };
    std::vector<std::vector<network_coefficients>> sets;
    sets.emplace_back(trained_networks, trained_networks + window_score_count);
    sets.push_back(random_coefficients(true, 1.5));
    sets.push_back(random_coefficients(false, 1.5));
    sets.push_back(random_coefficients(false, 40.0));

    // Columns: the windows of 30 points of a trend series, and 13 windows of made-up
    // features.
    std::vector<float> x(100);
    for (int k = 0; k < 100; ++k) x[k] = float(uniform() + 0.03 * k);
    std::vector<float> z(100);
    standardize_series(100, x.data(), z.data());
    const prepared p = prepare(z);
    std::vector<std::unique_ptr<window_feature_columns>> columns;
    columns.push_back(std::make_unique<window_feature_columns>());
    window_features_columns(30, 100, 0, 71, *p.t, *columns.back());
    columns.push_back(std::make_unique<window_feature_columns>());
    window_feature_columns& made = *columns.back();
    made.count = 13;
    for (int k = 0; k < window_feature_count; ++k)
        for (int i = 0; i < made.count; ++i) made.f[k][i] = float(8.0 * uniform());
    made.f[5][3] = std::numeric_limits<float>::quiet_NaN();
    made.f[2][4] = std::numeric_limits<float>::infinity();
    made.f[0][5] = -std::numeric_limits<float>::infinity();
    made.f[9][6] = 1e30f;

    for (std::size_t set = 0; set < sets.size(); ++set) {
        const window_scorer scorer = make_window_scorer(network_shapes, sets[set].data());
        for (const auto& c : columns) {
            window_score_columns q;
            score_columns(scorer, *c, q);
            double last[window_score_count][max_windows_of_length];
            for (int k = 0; k < window_score_count; ++k) network_columns(scorer.network[k], *c, last[k]);
            for (int i = 0; i < c->count; ++i) {
                window_feature_record f;
                for (int k = 0; k < window_feature_count; ++k) f[k] = c->f[k][i];
                for (int k = 0; k < window_score_count; ++k) {
                    double nodes[max_network_nodes];
                    const float expected =
                        static_cast<float>(evaluate_network(network_shapes[k], sets[set][k], f, nodes));
                    const double node = nodes[network_shapes[k].nodes - 1];
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(last[k][i]), std::bit_cast<std::uint64_t>(node))
                        << "set " << set << ", window " << i << ", network " << k << ": " << last[k][i]
                        << " instead of " << node;
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(q[k][i]), std::bit_cast<std::uint32_t>(expected))
                        << "set " << set << ", window " << i << ", network " << k << ": " << q[k][i]
                        << " instead of " << expected;
                }
            }
        }
    }
    // Networks left out score -1, and the trained scorer is the trained networks'.
    window_score_columns q;
    score_columns(trained_window_scorer(), *columns[0], q, 1u << 2);
    window_feature_record f;
    for (int k = 0; k < window_feature_count; ++k) f[k] = columns[0]->f[k][9];
    window_score_record one;
    score_window(f, one);
    EXPECT_EQ(q[2][9], one[2]);
    EXPECT_EQ(q[0][9], -1.0f);
    EXPECT_EQ(q[4][70], -1.0f);
}

}  // namespace
