// The statistics shared by the control charts of subgroups: the range factors against the
// published tables, and what the subgroup statistics count.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "charts/control/subgroups.h"

using namespace control;

// The factors of the ASTM STP 15D / ANSI Z1.1 tables: UCL of the means X + A2 R, limits of
// the ranges D3 R and D4 R. The chart derives them from its own A, d2 and D2 tables.
TEST(XbarRFactors, AgreeWithThePublishedA2D3D4) {
    struct row { int n; double a2, d3, d4; };
    const row table[] = {{2, 1.880, 0, 3.267},     {3, 1.023, 0, 2.574},     {4, 0.729, 0, 2.282},
                         {5, 0.577, 0, 2.114},     {6, 0.483, 0, 2.004},     {7, 0.419, 0.076, 1.924},
                         {8, 0.373, 0.136, 1.864}, {9, 0.337, 0.184, 1.816}, {10, 0.308, 0.223, 1.777}};
    for (const row& t : table) {
        const range_sigmas s = sigmas_from_mean_range(t.n, 1.0f);
        EXPECT_NEAR(3 * s.sigma_x, t.a2, 0.002) << "n = " << t.n;
        EXPECT_NEAR(1 + 3 * s.sigma_r, t.d4, 0.002) << "n = " << t.n;
        EXPECT_NEAR(std::max(0.0, 1 - 3.0 * s.sigma_r), t.d3, 0.002) << "n = " << t.n;
    }
}

TEST(XbarRStatistics, LeftoverMeasurementsEnterTheGrandMeanOnly) {
    // 23 measurements in subgroups of 5: four subgroups, the last three values (100) only in
    // the grand mean and the overall deviation.
    std::vector<float> x(23, 1.0f);
    for (int i = 0; i < 20; i += 5) x[i] = 3.0f;
    x[20] = x[21] = x[22] = 100.0f;
    subgroup_stats s;
    ASSERT_EQ(subgroup_statistics(x.data(), 23, 5, s), 4);
    EXPECT_FLOAT_EQ(s.means[0], 1.4f);
    EXPECT_FLOAT_EQ(s.ranges[3], 2.0f);
    EXPECT_FLOAT_EQ(s.mean_range, 2.0f);
    EXPECT_FLOAT_EQ(s.grand_mean, (4 * 3.0f + 16 * 1.0f + 300.0f) / 23);
    EXPECT_FLOAT_EQ(s.means_sd, 0.0f);
    EXPECT_GT(s.overall_sd, 30.0f);
    // Refused outright: no subgroup, or more subgroups than the record holds.
    EXPECT_EQ(subgroup_statistics(x.data(), 23, 0, s), 0);
    std::vector<float> many(101, 1.0f);
    EXPECT_EQ(subgroup_statistics(many.data(), 101, 1, s), 0);
}
