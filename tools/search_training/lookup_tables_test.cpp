// The lookup tables see a window and its mirror image through the features alone: what the
// mirrored features and the length and step read from them must agree with the negated
// series and the window itself.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "generators.h"
#include "lookup_tables.h"

namespace {

struct series_case {
    const char* name;
    planted_chart (*make)(random_source&);
};

const series_case series_cases[] = {
    {"in control", [](random_source& r) { return in_control_chart(r); }},
    {"shift up", [](random_source& r) { return shift_chart(r, 2.5); }},
    {"trend down", [](random_source& r) { return trend_chart(r, -0.15); }},
};

TEST(LookupTables, MirroredFeaturesAreThoseOfTheNegatedSeries) {
    auto tables = std::make_unique<window_tables>();
    for (const series_case& c : series_cases) {
        random_source rng(11);
        const planted_chart chart = c.make(rng);
        std::vector<float> negated(chart.x.size());
        for (std::size_t k = 0; k < chart.x.size(); ++k) negated[k] = -chart.x[k];
        std::vector<window_feature_record> plain, turned;
        each_window(chart.x, *tables, [&](int, int, const window_feature_record& f) { plain.push_back(f); });
        each_window(negated, *tables, [&](int, int, const window_feature_record& f) { turned.push_back(f); });
        ASSERT_EQ(plain.size(), turned.size()) << c.name;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            const window_feature_record m = mirrored(plain[i]);
            for (int k = 0; k < window_feature_count; ++k)
                ASSERT_NEAR(m[k], turned[i][k], 1e-4) << c.name << ", window " << i << ", f" << k;
            EXPECT_NEAR(step_t(m), -step_t(plain[i]), 1e-6 + 1e-9 * std::fabs(step_t(plain[i]))) << c.name;
        }
    }
}

// The windows come longest first; the step templates give each one's length, and a window
// whose second half is higher has a positive step t.
TEST(LookupTables, StepTemplatesGiveTheLengthAndTheStepsSign) {
    auto tables = std::make_unique<window_tables>();
    random_source rng(5);
    planted_chart chart = in_control_chart(rng);
    for (int k = 50; k < 100; ++k) chart.x[k] += 3.0f;
    int windows = 0;
    each_window(chart.x, *tables, [&](int len, int b, const window_feature_record& f) {
        ++windows;
        EXPECT_NEAR(length_from_steps(f), len, 0.02 * len) << "window " << b << "+" << len;
        if (b + len / 2 == 50 && len >= 20) {
            EXPECT_GT(step_t(f), 3.0) << "window " << b << "+" << len;
        }
    });
    EXPECT_EQ(windows, 91 * 92 / 2);  // every window of ten or more of the 100 points
}

// The finer shift cells part a step from a straight line by the ratio of the line
// correlation to the step correlation: sqrt(3) / 2 for a step in the middle, 2 / sqrt(3) for
// a line, in cells of 0.05 (the last of every 30); a step down seen mirrored is the step up.
TEST(LookupTables, FinerShiftCellsPartAStepFromALine) {
    auto tables = std::make_unique<window_tables>();
    const input_grid grid = shift_step_line_grid();
    auto whole_window_cell = [&](const std::vector<float>& x) {
        int cell = -1;
        each_window(x, *tables, [&](int len, int, const window_feature_record& f) {
            if (len == int(x.size())) cell = grid.cell(f);
        });
        return cell;
    };
    std::vector<float> step(40), line(40), step_down(40);
    for (int k = 0; k < 40; ++k) {
        step[k] = k < 20 ? 0.0f : 1.0f;
        step_down[k] = -step[k];
        line[k] = 0.1f * float(k);
    }
    const int at_step = whole_window_cell(step), at_line = whole_window_cell(line);
    EXPECT_EQ(at_step % 30, int(std::sqrt(3.0) / 2.0 / 0.05));
    EXPECT_EQ(at_line % 30, int(2.0 / std::sqrt(3.0) / 0.05));
    EXPECT_EQ(at_step / 30 / 45, at_line / 30 / 45);  // the same length cell
    window_feature_record down{};
    each_window(step_down, *tables, [&](int len, int, const window_feature_record& f) {
        if (len == 40) down = f;
    });
    EXPECT_EQ(grid.cell(mirrored(down)), at_step);
}

TEST(LookupTables, RatioTableScoresCellsByWhereTheyWereSeen) {
    ratio_table t(3);
    t.pos[0] = 50.0, t.neg[0] = 1.0;    // mostly over the pattern
    t.pos[1] = 1.0, t.neg[1] = 500.0;   // mostly in control
    t.neg[2] = 0.0;                      // never seen
    t.finish();
    EXPECT_GT(t.score(0), 0.0);
    EXPECT_LT(t.score(1), 0.0);
    EXPECT_NEAR(t.score(2), 0.0, 1e-12);
}

}  // namespace
