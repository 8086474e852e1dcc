#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "search/pattern_list.h"
#include "search/rules.h"

namespace {

struct found_pattern {
    int type, first, last;
    bool operator==(const found_pattern&) const = default;
};

std::vector<found_pattern> held(const pattern_list& list, int type) {
    std::vector<found_pattern> out;
    for (int j = 0; j < list.count[type]; ++j) out.push_back({type, list.start[type][j], list.end[type][j]});
    return out;
}

void reset_parameters() {
    for (int t = 0; t < pattern_types; ++t) {
        pattern_threshold[t] = default_pattern_threshold[t];
        pattern_overlap[t] = default_pattern_overlap[t];
    }
}

using search_fn = void (*)(pattern_list&, int, const float*, float, const float*);

struct rule_case {
    const char* what;
    search_fn search;
    std::vector<float> x;  // centre line 0, sigma 1 at every point
    int type;
    std::vector<found_pattern> expected;
};

void PrintTo(const rule_case& c, std::ostream* os) { *os << c.what; }

class RuleCases : public ::testing::TestWithParam<rule_case> {};

TEST_P(RuleCases, FindExactlyTheExpectedPatterns) {
    reset_parameters();
    const rule_case& c = GetParam();
    std::vector<float> s(c.x.size(), 1.0f);
    pattern_list list;
    init_pattern_list("X", list);
    c.search(list, int(c.x.size()), c.x.data(), 0.0f, s.data());
    EXPECT_EQ(held(list, c.type), c.expected) << c.what;
    for (int j = 0; j < list.count[c.type]; ++j) EXPECT_EQ(list.score[c.type][j], 1.0f);
}

std::vector<float> fill(int n, float v) { return std::vector<float>(n, v); }
std::vector<float> concat(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<float> rising(int n, float from, float step) {
    std::vector<float> v(n);
    for (int k = 0; k < n; ++k) v[k] = from + step * k;
    return v;
}

const float just_beyond_3 = 3.0000005f;  // the next float above 3
const float not_a_number = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Rules, RuleCases,
    ::testing::Values(
        rule_case{"seven above make a run", find_runs, concat(fill(7, 0.5f), fill(5, -0.5f)),
                  pt_run, {{pt_run, 1, 7}}},
        rule_case{"six above make none", find_runs, concat(fill(6, 0.5f), fill(6, -0.5f)), pt_run, {}},
        rule_case{"a point on the centre line joins the run it follows", find_runs,
                  {0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, 0.5f}, pt_run, {{pt_run, 1, 8}}},
        rule_case{"runs below are found after runs above", find_runs,
                  concat(fill(3, 0.5f), fill(8, -0.5f)), pt_run, {{pt_run, 4, 11}}},
        rule_case{"a point that is not a number (a damaged chart file) belongs to no run", find_runs,
                  concat(concat(fill(7, 0.5f), {not_a_number}), fill(7, -0.5f)), pt_run,
                  {{pt_run, 1, 7}, {pt_run, 9, 15}}},
        rule_case{"a point at three sigma is no freak point", find_freaks,
                  {0.0f, 3.0f, 0.0f, -3.0f, 0.0f}, pt_freak_point, {}},
        rule_case{"points just beyond three sigma are freak points", find_freaks,
                  {0.0f, just_beyond_3, 0.0f, -just_beyond_3, 0.0f}, pt_freak_point,
                  {{pt_freak_point, 2, 2}, {pt_freak_point, 4, 4}}},
        rule_case{"a window holding a freak point gives no two-of-three", find_freaks,
                  {0.0f, 2.5f, just_beyond_3, 0.0f, 0.0f, 0.0f, 0.0f}, pt_freak_pattern, {}},
        rule_case{"two of three in the last three points are not examined", find_freaks,
                  concat(fill(18, 0.0f), {2.5f, 2.5f}), pt_freak_pattern, {}},
        rule_case{"two of three ending one before the last point", find_freaks,
                  concat(concat(fill(17, 0.0f), {2.5f, 2.5f}), {0.0f}), pt_freak_pattern,
                  {{pt_freak_pattern, 17, 19}}},
        rule_case{"four of five below one sigma", find_freaks,
                  concat(concat({0.0f}, fill(4, -1.5f)), fill(3, 0.0f)), pt_freak_pattern,
                  {{pt_freak_pattern, 1, 5}}},
        rule_case{"seven strictly rising points", find_inc_trends,
                  concat(rising(7, -1.0f, 0.2f), {0.0f, -0.5f, 0.3f, -0.4f, 0.1f}), pt_inc_trend,
                  {{pt_inc_trend, 1, 7}}},
        rule_case{"six rises are too short", find_inc_trends,
                  concat(rising(6, -1.0f, 0.2f), {-2.0f, -0.5f, 0.3f, -0.4f, 0.1f}), pt_inc_trend, {}},
        rule_case{"a zig-zag rising every other point", find_inc_trends,
                  {0.0f, 1.0f, 0.5f, 1.5f, 1.0f, 2.0f, 1.5f, 2.5f, 2.0f, -3.0f, -3.0f, -3.0f},
                  pt_inc_trend, {{pt_inc_trend, 1, 9}}},
        rule_case{"seven strictly falling points", find_dec_trends,
                  concat(fill(2, 0.0f), concat(rising(7, 1.0f, -0.2f), fill(4, 2.0f))),
                  pt_dec_trend, {{pt_dec_trend, 3, 9}}},
        rule_case{"five and five at half a sigma give no shift", find_shifts,
                  concat(concat(fill(5, -0.5f), fill(5, 0.5f)), fill(3, 0.0f)), pt_shift_up, {}},
        rule_case{"six and six give one shift up of twelve", find_shifts,
                  concat(fill(6, -0.5f), fill(6, 0.5f)), pt_shift_up, {{pt_shift_up, 1, 12}}},
        rule_case{"the longest earliest of nested shifts down stays", find_shifts,
                  concat(fill(8, 1.0f), fill(8, -1.0f)), pt_shift_down, {{pt_shift_down, 1, 16}}},
        rule_case{"ten points inside one sigma are stratification", find_stratification,
                  concat(concat({2.0f}, fill(10, 0.5f)), {-2.0f}), pt_stratification,
                  {{pt_stratification, 2, 11}}},
        rule_case{"a point exactly at one sigma breaks the band", find_stratification,
                  concat(concat(fill(5, 0.5f), {1.0f}), fill(5, 0.5f)), pt_stratification, {}}));

// ---- add_pattern ---------------------------------------------------------------------

class AddPattern : public ::testing::Test {
protected:
    void SetUp() override {
        reset_parameters();
        init_pattern_list("R", list);
    }
    pattern_list list;
};

TEST_F(AddPattern, DropsShortAndLowScoredPatterns) {
    add_pattern(list, pt_shift_up, 1, 9, 1.0f);    // shorter than 10
    add_pattern(list, pt_shift_up, 20, 10, 0.89f);  // below 0.9
    EXPECT_EQ(list.count[pt_shift_up], 0);
    add_pattern(list, pt_shift_up, 20, 10, 0.9f);
    EXPECT_EQ(held(list, pt_shift_up), (std::vector<found_pattern>{{pt_shift_up, 20, 29}}));
}

TEST_F(AddPattern, ConflictKeepsTheBetterScoreInPlace) {
    add_pattern(list, pt_inc_trend, 1, 10, 0.95f);
    add_pattern(list, pt_inc_trend, 30, 10, 0.95f);
    add_pattern(list, pt_inc_trend, 35, 10, 0.95f);  // equal score: the held one stays
    add_pattern(list, pt_inc_trend, 5, 10, 0.97f);   // better: replaces the first in place
    EXPECT_EQ(held(list, pt_inc_trend),
              (std::vector<found_pattern>{{pt_inc_trend, 5, 14}, {pt_inc_trend, 30, 39}}));
    EXPECT_FLOAT_EQ(list.score[pt_inc_trend][0], 0.97f);
}

TEST_F(AddPattern, OverlapFollowsTheHeldPatternsEnds) {
    add_pattern(list, pt_run, 10, 10, 1.0f);  // 10..19
    add_pattern(list, pt_run, 5, 30, 1.0f);   // 5..34 holds it strictly inside: no overlap
    add_pattern(list, pt_run, 19, 7, 1.0f);   // starts on the held end: conflict, dropped
    EXPECT_EQ(held(list, pt_run), (std::vector<found_pattern>{{pt_run, 10, 19}, {pt_run, 5, 34}}));
}

TEST_F(AddPattern, OverlapFractionMustHoldForBothPatterns) {
    pattern_overlap[pt_run] = 0.5f;
    add_pattern(list, pt_run, 1, 20, 1.0f);   // 1..20
    add_pattern(list, pt_run, 16, 8, 1.0f);   // 5 of 8 overlap, but 5 of 20 < 0.5: kept
    add_pattern(list, pt_run, 11, 12, 1.0f);  // 10 of 12 and 10 of 20: conflict
    EXPECT_EQ(held(list, pt_run), (std::vector<found_pattern>{{pt_run, 1, 20}, {pt_run, 16, 23}}));
}

TEST_F(AddPattern, CyclesMayNotOverlapAtAll) {
    pattern_overlap[pt_cyclic] = 0.9f;
    add_pattern(list, pt_cyclic, 1, 20, 0.95f);
    add_pattern(list, pt_cyclic, 20, 20, 0.99f);  // one shared point drops even a better one
    add_pattern(list, pt_cyclic, 21, 20, 0.92f);
    EXPECT_EQ(held(list, pt_cyclic),
              (std::vector<found_pattern>{{pt_cyclic, 1, 20}, {pt_cyclic, 21, 40}}));
}

TEST_F(AddPattern, HoldsAtMostSixtyPatternsPerType) {
    for (int p = 1; p <= 61; ++p) add_pattern(list, pt_freak_point, p, 1, 1.0f);
    EXPECT_EQ(list.count[pt_freak_point], 60);
    EXPECT_EQ(list.end[pt_freak_point][59], 60);
    add_pattern(list, pt_run, 1, 7, 1.0f);
    EXPECT_EQ(list.count[pt_run], 1) << "the limit is per type";
}

TEST_F(AddPattern, PassOneTrendStaysWhenPassTwoFindsItAgain) {
    // Seven rises then a zig-zag continuation that pass 2 sees as one longer candidate.
    std::vector<float> x = {0, 1, 2, 3, 4, 5, 6, 5.5f, 6.5f, 6, -5, -5, -5};
    std::vector<float> s(x.size(), 10.0f);
    find_inc_trends(list, int(x.size()), x.data(), 0.0f, s.data());
    EXPECT_EQ(held(list, pt_inc_trend), (std::vector<found_pattern>{{pt_inc_trend, 1, 7}}));
}

}  // namespace
