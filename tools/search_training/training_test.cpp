#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The chart fit judges a chart by its best window, as the search does: after it, the best
// window over each clear shift scores above the best window of each in-control chart more
// often than before, and a chart whose group must stay low is pulled down by its best
// window alone.
TEST(ChartFit, RaisesTheBestWindowOfShiftsAndLowersThatOfQuietCharts) {
    training_plan plan;
    std::string error;
    ASSERT_TRUE(parse({"--seed", "3", "--windows", "2000", "--mirror"}, plan, error)) << error;
    training_config config = plan.net[2];
    const std::vector<training_sample> labelled = make_training_set(config);
    const network_shape& shape = network_shapes[2];
    network_coefficients start = train_one(labelled, 2, config);

    random_source rng(17);
    auto tables = std::make_unique<window_tables>();
    auto windows = [&](const std::vector<float>& x, int first, int last) {
        std::vector<window_feature_record> out;
        float z[max_search_points];
        const int n = int(x.size());
        standardize_series(n, x.data(), z);
        build_window_tables(n, z, *tables);
        for (int len = 10; len <= n; len += 2)
            for (int b = 0; b + len <= n; b += 2)
                if (last < 0 || points_in_common(first, last, b, len) >= (last - first + 2) / 2) {
                    window_feature_record f;
                    window_features(len, z, n, b, *tables, f);
                    out.push_back(f);
                }
        return out;
    };
    std::vector<chart_group> groups;
    for (int chart = 0; chart < 60; ++chart) {
        std::vector<float> x(60);
        const bool shifted = chart % 2 == 0;
        for (int k = 0; k < 60; ++k) x[k] = float(rng.normal() + (shifted && k >= 30 ? 1.2 : 0.0));
        groups.push_back({shifted ? windows(x, 20, 39) : windows(x, 0, -1), shifted ? 1.0 : -1.0, 1.0});
    }
    auto best = [&](const network_coefficients& c, const chart_group& g) {
        double top = -1e300;
        for (const window_feature_record& f : g.windows) top = std::max(top, evaluate_network(shape, c, f));
        return top;
    };
    // Pairs of a shift chart and a quiet chart in the right order: the chart-level ranking.
    auto ordered = [&](const network_coefficients& c) {
        int right = 0;
        for (const chart_group& p : groups)
            for (const chart_group& q : groups)
                if (p.label > 0 && q.label < 0) right += best(c, p) > best(c, q);
        return right;
    };
    config.chart_fit_steps = 150;
    config.joint_rate = 0.003;
    network_coefficients fitted = start;
    chart_fit(shape, fitted, groups, config);
    const int before = ordered(start), after = ordered(fitted);
    EXPECT_LT(before, 900);  // the start leaves room to rank better
    EXPECT_GT(after, before) << before << " -> " << after;
    // The normalizers and the output mapping are the fit's start's.
    EXPECT_EQ(fitted.out_scale, start.out_scale);
    EXPECT_EQ(fitted.input[0].scale, start.input[0].scale);

    // Without a group that must score high there is nothing to balance: the network is kept.
    std::vector<chart_group> quiet;
    for (const chart_group& g : groups)
        if (g.label < 0) quiet.push_back(g);
    network_coefficients kept = start;
    chart_fit(shape, kept, quiet, config);
    for (int j = 0; j < shape.nodes; ++j)
        for (int t = 0; t < node_term_count; ++t) EXPECT_EQ(kept.node[j].coef[t], start.node[j].coef[t]);
}

TEST(ChartFit, OptionIsCheckedAndRecorded) {
    for (const char* bad : {"-1,20,2,1", "100,0,2,1", "100,20,-1,1", "100,20,2,0"}) {
        training_plan plan;
        std::string error;
        EXPECT_FALSE(parse({"--net", "3", "--chart-fit", bad}, plan, error)) << bad;
        EXPECT_NE(error.find("--chart-fit"), std::string::npos) << error;
    }
    {
        training_plan plan;
        std::string error;
        EXPECT_FALSE(parse({"--net", "2", "--chart-fit-counts", "-1"}, plan, error));
        EXPECT_NE(error.find("--chart-fit-counts"), std::string::npos) << error;
        EXPECT_FALSE(parse({"--net", "3", "--chart-fit-short", "-5"}, plan, error));
        EXPECT_NE(error.find("--chart-fit-short"), std::string::npos) << error;
    }
    training_plan plan;
    std::string error;
    ASSERT_TRUE(parse({"--charts", "10", "--net", "3", "--chart-fit", "100,20,2,4", "--chart-fit-counts", "50",
                       "--chart-fit-short", "30"},
                      plan, error))
        << error;
    EXPECT_EQ(plan.net[2].chart_fit_steps, 100);
    EXPECT_EQ(plan.net[3].chart_fit_steps, 0);
    const std::string options = training_options(plan);
    EXPECT_NE(options.find("--chart-fit 100,20,2,4"), std::string::npos) << options;
    EXPECT_NE(options.find("--chart-fit-counts 50,0"), std::string::npos) << options;
    EXPECT_NE(options.find("--chart-fit-short 30"), std::string::npos) << options;
}

// Strong trend windows reach past the evidence of 13.5 that bounds the others, up to the
// given most: the nearly clean ramps of a long, steep trend.
TEST(StrongTrends, WindowsReachTheGivenEvidence) {
    struct row {
        double share, most;
        double lowest, highest;  // the bounds every trend window's evidence must keep
        double top;              // the highest evidence must reach at least this
    };
    for (const row r : {row{0.0, 13.5, 0.0, 13.5, 12.0}, row{1.0, 40.0, 13.5, 40.0, 38.0}}) {
        random_source rng(31);
        double high = 0.0;
        int trends = 0;
        for (int k = 0; k < 4000; ++k) {
            const labelled_window w = make_training_window(rng, 4.5, 0.0, r.share, r.most);
            if (w.kind != window_kind::inc_trend && w.kind != window_kind::dec_trend) continue;
            // The least-squares rise over the window against the noise: about the evidence
            // it was made with, within a few standard errors.
            const int n = int(w.x.size());
            double sx = 0, sy = 0, sxx = 0, sxy = 0;
            for (int j = 0; j < n; ++j) sx += j, sy += w.x[j], sxx += double(j) * j, sxy += j * double(w.x[j]);
            const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
            const double evidence = std::fabs(slope) * (n - 1) * std::sqrt(n / 12.0);
            EXPECT_GT(evidence, r.lowest - 5.0) << n;
            EXPECT_LT(evidence, r.highest + 5.0) << n;
            high = std::max(high, evidence);
            ++trends;
        }
        EXPECT_GT(trends, 300);
        EXPECT_GT(high, r.top);
    }
}

TEST(StrongTrends, OptionIsCheckedAndRecordedPerNetwork) {
    for (const char* bad : {"-0.1", "1.5", "0.2,10"}) {
        training_plan plan;
        std::string error;
        EXPECT_FALSE(parse({"--strong-trends", bad}, plan, error)) << bad;
        EXPECT_NE(error.find("--strong-trends"), std::string::npos) << error;
    }
    training_plan plan;
    std::string error;
    ASSERT_TRUE(parse({"--net", "3,4", "--strong-trends", "0.08,40"}, plan, error)) << error;
    EXPECT_EQ(plan.net[0].strong_trend_share, 0.0);
    EXPECT_EQ(plan.net[2].strong_trend_share, 0.08);
    EXPECT_EQ(plan.net[3].strong_trend_max, 40.0);
    const std::string options = training_options(plan);
    EXPECT_NE(options.find("--net 3,4 --strong-trends 0.08,40"), std::string::npos) << options;
}

// A count chart's shift moves its mean by the given share of sqrt(rate) at the change, and
// a shift down to near zero piles the counts up at 0: the floor the training must see.
TEST(CountShiftChart, MovesTheMeanAtTheChangeAndStopsAtZero) {
    random_source rng(23);
    struct row {
        double size, rate;
    };
    for (const row r : {row{2.5, 8.0}, row{-2.5, 8.0}, row{-3.0, 8.0}}) {
        double before = 0.0, after = 0.0;
        int nb = 0, na = 0, zeros_after = 0;
        for (int chart = 0; chart < 200; ++chart) {
            const planted_chart c = count_shift_chart(rng, r.size, r.rate);
            ASSERT_EQ(c.x.size(), 100u);
            ASSERT_EQ(c.last - c.first, 19);
            EXPECT_EQ(c.type, r.size > 0 ? 3 : 4);
            const int at = c.first + 10;
            for (int k = 0; k < 100; ++k) {
                ASSERT_GE(c.x[k], 0.0f);
                ASSERT_EQ(c.x[k], std::floor(c.x[k]));
                if (k < at) before += c.x[k], ++nb;
                else after += c.x[k], ++na, zeros_after += c.x[k] == 0.0f;
            }
        }
        EXPECT_NEAR(before / nb, r.rate, 0.1);
        const double expected = std::max(0.0, r.rate + r.size * std::sqrt(r.rate));
        EXPECT_NEAR(after / na, expected, 0.15) << r.size;
        if (r.size <= -3.0) {
            EXPECT_GT(double(zeros_after) / na, 0.8);  // the mean 8 - 3 sqrt(8) is below 0: all 0
        }
    }
}

}  // namespace
