// The scatter diagram: the median test against the binomial distribution, the least-squares
// line against a published example, the record, the check and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "chart_fixture.h"
#include "charts/chart_file.h"
#include "charts/diagrams/scatter.h"

namespace {

namespace S = diagrams::scatter;

std::string pairs_file(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string s = "Fill Weight\nFiller 2\nTemperature\nWeight\n";
    for (const auto& p : pairs) s += p.first + " " + p.second + "\n";
    return s;
}

// The largest r with P(X <= r) <= alpha / 2 for X binomial (N, 1/2): the lower critical value
// of the two-sided sign test; -1 when even r = 0 is too likely.
int exact_sign_test_lower(int N, double alpha) {
    double p = std::pow(0.5, N), cumulative = 0;
    int r = -1;
    for (int k = 0; k <= N; ++k) {
        cumulative += p;
        if (cumulative > alpha / 2) break;
        r = k;
        p = p * (N - k) / (k + 1);
    }
    return r;
}

// The limits of the median test follow the sign test: whatever they call significant the
// exact binomial test calls significant too, and they are never more than one point
// stricter than it.
TEST(ScatterQuadrantTest, LimitsAgreeWithTheExactSignTest) {
    EXPECT_EQ(S::quadrant_limit(20, "upper", 5), 15);
    EXPECT_EQ(S::quadrant_limit(20, "upper", 1), 17);
    EXPECT_EQ(S::quadrant_limit(20, "lower", 5), 5);
    for (int N = 1; N <= 199; ++N) {
        for (const auto& [level, alpha] : {std::pair{5, 0.05}, std::pair{1, 0.01}}) {
            const int lower = S::quadrant_limit(N, "lower", level), upper = S::quadrant_limit(N, "upper", level);
            EXPECT_EQ(upper, N - lower);
            const int exact = exact_sign_test_lower(N, alpha);
            EXPECT_LE(lower, std::max(exact, 0)) << "N " << N << " level " << level;
            if (N >= 8) {
                EXPECT_GE(lower, exact - 1) << "N " << N << " level " << level;
            }
        }
    }
}

TEST(ScatterQuadrantTest, VerdictsAndTheirTexts) {
    // 20 points off the medians, k of them in quadrants I and III.
    auto judge_with = [](int concordant) {
        std::vector<float> x, y;
        for (int i = 0; i < 20; ++i) {
            const float xi = i < 10 ? -1.0f - i : 1.0f + i;  // ten below, ten above the x median
            const bool same = i < concordant / 2 || (i >= 10 && i < 10 + (concordant + 1) / 2);
            const float yi = (xi > 0) == same ? 1.0f + i : -1.0f - i;
            x.push_back(xi);
            y.push_back(yi);
        }
        return S::judge(20, x.data(), y.data(), 0.0f, 0.0f);
    };
    struct Case {
        int concordant, code;
        const char* text;
    };
    const Case cases[] = {
        {10, 0, "NO Correlation"},
        {15, 0, "NO Correlation"},
        {16, 1, "MAY BE Positive Correlation"},
        {17, 1, "MAY BE Positive Correlation"},
        {18, 2, "STRONG Positive Correlation"},
        {5, 0, "NO Correlation"},
        {4, -1, "MAY BE Negative Correlation"},
        {2, -2, "SRONG Negative Correlation"},
    };
    for (const Case& c : cases) {
        const S::quadrant_test t = judge_with(c.concordant);
        EXPECT_EQ(t.count[0] + t.count[2], c.concordant);
        EXPECT_EQ(t.count[0] + t.count[1] + t.count[2] + t.count[3], 20);
        EXPECT_EQ(t.code, c.code) << c.concordant;
        EXPECT_STREQ(t.text, c.text) << c.concordant;
    }
    // Points on a median line count in no quadrant.
    const float x[] = {1, 2, 3}, y[] = {1, 2, 3};
    const S::quadrant_test t = S::judge(3, x, y, S::median_of(3, x), S::median_of(3, y));
    EXPECT_EQ(t.count[0] + t.count[1] + t.count[2] + t.count[3], 2);
}

TEST(ScatterQuadrantTest, Medians) {
    const float odd[] = {5, 1, 3}, even[] = {4, 1, 3, 2};
    EXPECT_EQ(S::median_of(3, odd), 3.0f);
    EXPECT_EQ(S::median_of(4, even), 2.5f);
    EXPECT_EQ(odd[0], 5.0f);  // the values themselves stay unsorted
}

// Anscombe's first data set (F. J. Anscombe, "Graphs in Statistical Analysis", The American
// Statistician 27 (1973) 17-21): the fitted line is y = 3.00 + 0.500 x.
TEST(ScatterRegression, AnscombesFirstSet) {
    const float x[] = {10, 8, 13, 9, 11, 14, 6, 4, 12, 7, 5};
    const float y[] = {8.04f, 6.95f, 7.58f, 8.81f, 8.33f, 9.96f, 7.24f, 4.26f, 10.84f, 4.82f, 5.68f};
    const S::least_squares f = S::fit_line(11, x, y);
    EXPECT_NEAR(f.mean_x, 9.0, 1e-9);
    EXPECT_NEAR(f.mean_y, 7.50, 0.005);
    EXPECT_NEAR(f.a, 3.0001f, 0.0005f);
    EXPECT_NEAR(f.b, 0.5001f, 0.0005f);
    // Equal x have no slope.
    const float same[] = {0.1f, 0.1f, 0.1f};
    EXPECT_EQ(S::fit_line(3, same, y).b, 100000000.0f);
}

class ScatterChart : public ChartDir {};

TEST_F(ScatterChart, RecordOfAnscombesSet) {
    const char* xs[] = {"10", "8", "13", "9", "11", "14", "6", "4", "12", "7", "5"};
    const char* ys[] = {"8.04", "6.95", "7.58", "8.81", "8.33", "9.96", "7.24", "4.26", "10.84", "4.82", "5.68"};
    std::vector<std::pair<std::string, std::string>> p;
    for (int i = 0; i < 11; ++i) p.emplace_back(xs[i], ys[i]);
    write("a.sct", pairs_file(p));
    ASSERT_EQ(check_raw_data("a.sct", "SCATTER"), 1);
    ASSERT_EQ(setup_chart("SCATTER", "a.sct", "mlox.cht", 0), 1);
    const ChartRecord r = record_of("mlox.cht");
    ASSERT_EQ(r.size(), S::record_bytes);
    EXPECT_EQ(r.get(S::pair_count), 11);
    EXPECT_EQ(r.get(S::chart_name), "SCATTER DIAGRAM");
    EXPECT_EQ(r.get(S::horizontal_label), "Temperature");
    EXPECT_EQ(r.get(S::vertical_label), "Weight");
    EXPECT_EQ(r.get(S::median_x), 9.0f);
    EXPECT_EQ(r.get(S::median_y), 7.58f);
    EXPECT_EQ(r.get(S::smallest_x), 4.0f);
    EXPECT_EQ(r.get(S::largest_y), 10.84f);
    EXPECT_EQ(r.get(S::all_whole), 0);
    EXPECT_NEAR(r.get(S::intercept), 3.0001f, 0.0005f);
    EXPECT_EQ(r.get(S::slope), r.get(S::slope_copy));
    EXPECT_EQ(r.get(S::mean_y), r.get(S::mean_y_copy));
    EXPECT_EQ(r.get(S::decimals), 2);
    EXPECT_EQ(r.get(S::equation), "Y = 3.0001 + 0.5001X");
    // Odd count: one point on each median line; the other nine all lie in quadrants I and
    // III, which is not more than the 5 % limit of 9 for N = 9.
    EXPECT_EQ(r.get(S::quadrant, 0), 4);
    EXPECT_EQ(r.get(S::quadrant, 2), 5);
    EXPECT_EQ(r.get(S::quadrant, 1) + r.get(S::quadrant, 3), 0);
    EXPECT_EQ(S::quadrant_limit(9, "upper", 5), 9);
    EXPECT_EQ(r.get(S::verdict_code), 0);
    EXPECT_EQ(r.get(S::verdict_text), "NO Correlation");
    // The smallest x is drawn at inner left, the largest y at inner top.
    EXPECT_EQ(r.get(S::x_px, 7), r.get(S::inner_left));
    EXPECT_EQ(r.get(S::y_px, 8), r.get(S::inner_top));
    EXPECT_EQ(r.get(S::plot_right) - r.get(S::area_right), r.get(S::area_left) - r.get(S::plot_left));
    // The regression line ends on the box: at the smallest and the largest x.
    EXPECT_EQ(r.get(S::end_x, 0), 4.0f);
    EXPECT_EQ(r.get(S::end_x, 1), 14.0f);
    EXPECT_NEAR(r.get(S::end_y, 1), 3.0001f + 0.5001f * 14, 0.01f);
}

TEST_F(ScatterChart, DegenerateDataStillDrawOneLine) {
    // All x equal: the slope is 100000000, every point at the middle column.
    write("x.sct", pairs_file({{"5", "1"}, {"5", "2"}, {"5", "4"}}));
    ASSERT_EQ(setup_chart("SCATTER", "x.sct", "mlox.cht", 0), 1);
    ChartRecord r = record_of("mlox.cht");
    EXPECT_EQ(r.get(S::slope), 100000000.0f);
    const int middle = (r.get(S::inner_left) + r.get(S::inner_right)) / 2;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.get(S::x_px, i), middle);
    EXPECT_EQ(r.get(S::median_x_px), middle);
    // A line through a corner of the box keeps both ends apart.
    write("c.sct", pairs_file({{"0", "0"}, {"1", "2"}, {"2", "4"}, {"3", "5"}, {"4", "6.5"}, {"10", "6.6"}}));
    ASSERT_EQ(setup_chart("SCATTER", "c.sct", "mlox.cht", 0), 1);
    r = record_of("mlox.cht");
    EXPECT_FALSE(r.get(S::end_px, 0) == r.get(S::end_px, 1) && r.get(S::end_py, 0) == r.get(S::end_py, 1));
    for (int i = 0; i < 2; ++i) {
        EXPECT_GE(r.get(S::end_x, i), 0.0f);
        EXPECT_LE(r.get(S::end_x, i), 10.0f);
        EXPECT_GE(r.get(S::end_y, i), 0.0f);
        EXPECT_LE(r.get(S::end_y, i), 6.6f);
    }
    // A perfect line ends exactly at two corners.
    write("p.sct", pairs_file({{"1", "3"}, {"2", "5"}, {"3", "7"}}));
    ASSERT_EQ(setup_chart("SCATTER", "p.sct", "mlox.cht", 0), 1);
    r = record_of("mlox.cht");
    EXPECT_EQ(r.get(S::end_px, 0), r.get(S::inner_left));
    EXPECT_EQ(r.get(S::end_py, 0), r.get(S::inner_bottom));
    EXPECT_EQ(r.get(S::end_px, 1), r.get(S::inner_right));
    EXPECT_EQ(r.get(S::end_py, 1), r.get(S::inner_top));
}

TEST_F(ScatterChart, CheckRefusesWhatCannotBePaired) {
    std::vector<std::pair<std::string, std::string>> p199, p200;
    for (int i = 0; i < 200; ++i) (i < 199 ? p199 : p200).emplace_back(std::to_string(i), std::to_string(i % 7));
    p200.insert(p200.begin(), p199.begin(), p199.end());
    struct Case {
        const char* what;
        std::string text;
        int want;
    };
    const Case cases[] = {
        {"one pair", pairs_file({{"1", "2"}}), 0},
        {"two pairs", pairs_file({{"1", "2"}, {"3", "4"}}), 1},
        {"199 pairs", pairs_file(p199), 1},
        {"200 pairs", pairs_file(p200), 0},
        {"an odd number of tokens", "a\nb\nc\nd\n1 2 3 4 5\n", 0},
        {"letters", pairs_file({{"1", "2"}, {"3", "x"}}), 0},
        {"tabs", "a\nb\nc\nd\n1\t2\n3\t4\n", 0},
        {"an exponent", pairs_file({{"1", "2"}, {"3", "4e1"}}), 0},
        {"a number too long for a real", pairs_file({{"1", "2"}, {"3", std::string(300, '9')}}), 0},
        {"empty", "", 0},
        {"header only", "a\nb\nc\nd\n", 0},
    };
    for (const Case& c : cases) {
        write("s.sct", c.text);
        EXPECT_EQ(check_raw_data("s.sct", "SCATTER"), c.want) << c.what;
    }
    std::mt19937 rng(5);
    std::string junk(3000, '\0');
    for (char& ch : junk) ch = static_cast<char>(rng() % 256);
    write("s.sct", junk);
    EXPECT_EQ(check_raw_data("s.sct", "SCATTER"), 0);
    {
        std::ofstream big("big.sct", std::ios::binary);
        big << "a\nb\nc\nd\n";
        const std::string line(1000, '2');
        for (int i = 0; i < 50 * 1000; ++i) big << line << "\n";
    }
    EXPECT_EQ(check_raw_data("big.sct", "SCATTER"), 0);
    // A file changed after its check is not charted.
    write("s.sct", "a\nb\nc\nd\n1 2 3\n");
    console->key(' ');
    EXPECT_EQ(setup_chart("SCATTER", "s.sct", "mlox.cht", 0), chart_data_unusable);
}

TEST_F(ScatterChart, DamagedChartFilesAreRefused) {
    write("s.sct", pairs_file({{"1", "2"}, {"3", "4"}, {"5", "5"}}));
    ASSERT_EQ(setup_chart("SCATTER", "s.sct", "mlox.cht", 0), 1);
    const auto good = bytes_of("mlox.cht");
    for (std::int16_t n : {0, 1, 200, 5000, -2}) {
        auto b = good;
        platform::rec::put_i16(b, S::pair_count.offset, n);
        write("bad.cht", std::string(b.begin(), b.end()));
        console->key(' ');
        EXPECT_EQ(show_chart("SCATTER", "bad.cht", 0, 0, "", "", 0), chart_file_unreadable) << n;
    }
    write("bad.cht", std::string(good.begin(), good.end() - 2));
    console->key(' ');
    EXPECT_EQ(show_chart("SCATTER", "bad.cht", 0, 0, "", "", 0), chart_file_unreadable);
    EXPECT_EQ(show_chart("SCATTER", "none.cht", 0, 0, "", "", 0), chart_file_unopenable);
    EXPECT_FALSE(platform::graphics_open());
}

}  // namespace
