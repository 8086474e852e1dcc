// The X-bar S chart: limits against a published example and the published factors, the raw
// data check, the record at its offsets, the S chart's lower limit, damaged chart files, the
// highlight rules of the display and the pattern search of both charts.
#include <gtest/gtest.h>

#include <cmath>

#include "chart_fixture.h"
#include "charts/chart_file.h"
#include "charts/control/subgroups.h"
#include "charts/control/xbar_s.h"
#include "control_support.h"
#include "platform/record.h"

namespace rec = platform::rec;
using namespace xbar_s;
using namespace control;
using namespace control_test;

namespace {

// The same shorthand as for the range chart: a screen chart under the default file name, with
// setup_chart's code as the result.
std::int16_t setup(const char* raw, const char* chart = "mlox.cht") { return setup_chart("XBAR_S", raw, chart, 0); }

// k subgroups of n values around base, each value written with three decimals.
std::vector<std::string> subgroups(int k, int n, double base, double sd, unsigned seed) {
    // The seed comes from the caller, so each test has its own fixed sequence. Values are drawn
    // one after another, and the first n of them form the first subgroup.
    Noise noise(seed);
    std::vector<std::string> v;
    for (int i = 0; i < k * n; ++i) v.push_back(number(base + sd * noise.next()));
    return v;
}

}  // namespace

// ---- published examples ----------------------------------------------------------------

// Montgomery, "Introduction to Statistical Quality Control", Example 6.3: the piston-ring
// diameters of Table 6.3 (25 samples of 5) on X-bar and S charts. Published: x-double-bar =
// 74.001, s-bar = 0.0094; x-bar chart UCL 74.014, LCL 73.988 (A3 = 1.427); S chart UCL
// 0.0196 (B4 = 2.089), LCL 0. The book works from the rounded values, hence 0.001.
TEST_F(ChartDir, PistonRingXbarSLimitsMatchTheTextbook) {
    // The same data as for the X-bar R chart, so the two estimates of sigma can be compared: both
    // put the limits of the means at 74.015 and 73.988.
    std::filesystem::copy_file(QVZ_TEST_DATA "/charts/piston.dat", "piston.dat");
    ASSERT_EQ(check_raw_data("piston.dat", "XBAR_S"), 1);
    ASSERT_EQ(setup("piston.dat"), 1);
    const ChartRecord r = record_of("mlox.cht");
    EXPECT_EQ(r.get(value_count), 125);
    EXPECT_EQ(r.get(subgroup_size), 5);
    EXPECT_EQ(r.get(subgroup_count), 25);
    EXPECT_NEAR(r.get(grand_mean), 74.001, 0.0005);
    EXPECT_NEAR(r.get(mean_deviation), 0.0094, 0.00005);
    const float xbar = r.get(grand_mean), sx = r.get(sigma_x), sbar = r.get(mean_deviation), ss = r.get(sigma_s);
    EXPECT_NEAR(xbar + 3 * sx, 74.014, 0.001);
    EXPECT_NEAR(xbar - 3 * sx, 73.988, 0.001);
    EXPECT_NEAR(sbar + 3 * ss, 0.0196, 0.0001);
    // With B4 = 2.089 the lower limit is 1 - 1.089 = -0.089 mean deviations, about -0.0008. A
    // deviation cannot be negative, so the label below says 0.
    EXPECT_LT(sbar - 3 * ss, 0.0f);
    EXPECT_EQ(r.get(ucl_label), "UCL(74.015) ");
    EXPECT_EQ(r.get(lcl_label), "LCL(73.988) ");
    EXPECT_EQ(r.get(centre_label), "X = 74.001 ");
    // Labels take the three decimals of the data, which turns 0.0196 into 0.020 and 0.0094 into
    // 0.009.
    EXPECT_EQ(r.get(s_ucl_label), "UCL(0.020) ");
    EXPECT_EQ(r.get(s_centre_label), "S = 0.009 ");
    EXPECT_EQ(r.get(s_lcl_label), "LCL(0) ");
}

// The factors of the ASTM STP 15D / ANSI Z1.1 tables: c4, A3 (x-bar chart X +/- A3 S) and
// B4 (S chart UCL B4 S).
TEST(XbarSFactors, AgreeWithThePublishedTables) {
    struct row { int n; double c4, a3, b4; };
    const row table[] = {{2, 0.7979, 2.659, 3.267},  {3, 0.8862, 1.954, 2.568},  {4, 0.9213, 1.628, 2.266},
                         {5, 0.9400, 1.427, 2.089},  {6, 0.9515, 1.287, 1.970},  {8, 0.9650, 1.099, 1.815},
                         {10, 0.9727, 0.975, 1.716}, {15, 0.9823, 0.789, 1.572}, {20, 0.9869, 0.680, 1.490},
                         {25, 0.9896, 0.606, 1.435}};
    for (const row& t : table) {
        // The table gives four decimals, so the tolerance is just over the 0.00005 that rounding
        // can cost.
        EXPECT_NEAR(c4(t.n), t.c4, 0.00006) << "n = " << t.n;
        // A mean deviation of 1 turns the sigmas into the bare factors: three sigma_x is A3, and
        // one plus three sigma_s is B4.
        const deviation_sigmas s = sigmas_from_mean_deviation(t.n, 1.0f);
        // For size 5, A3 = 3 / (0.9400 * sqrt(5)) = 1.427.
        EXPECT_NEAR(3 * s.sigma_x, t.a3, 0.0006) << "n = " << t.n;
        // For size 5, sqrt(1 - 0.94^2) = 0.3412 and 3 * 0.3412 / 0.94 = 1.089, so B4 = 2.089. The
        // expectation below applies the same formula to the stored factor table.
        EXPECT_NEAR(1 + 3 * s.sigma_s, t.b4, 0.0006) << "n = " << t.n;
        // B4 is the upper 3-sigma limit of s: 1 + 3 sqrt(1 - c4^2) / c4.
        EXPECT_NEAR(factor_B4[t.n], 1 + 3 * std::sqrt(1 - t.c4 * t.c4) / t.c4, 0.002) << "n = " << t.n;
    }
    // Sizes just outside 2 to 25 give a sigma of zero, so a caller has to keep the size in range
    // or deal with the zero.
    EXPECT_EQ(sigmas_from_mean_deviation(1, 1.0f).sigma_x, 0.0f);
    EXPECT_EQ(sigmas_from_mean_deviation(26, 1.0f).sigma_x, 0.0f);
}

TEST(XbarSStatistics, DeviationsUseDivisorNMinusOneAndLeftoversOnlyTheGrandMean) {
    // Subgroups (1, 3), (2, 2), (5, 9) and a leftover 100: s = sqrt(2), 0, sqrt(8).
    const float x[] = {1, 3, 2, 2, 5, 9, 100};
    subgroup_deviation_stats s;
    // Seven values in twos are three whole subgroups; the seventh value belongs to none.
    ASSERT_EQ(subgroup_deviation_statistics(x, 7, 2, s), 3);
    EXPECT_FLOAT_EQ(s.deviations[0], std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(s.deviations[1], 0.0f);
    // The pair (5, 9) has mean 7 and squared deviations 4 + 4 = 8. The divisor is 2 - 1 = 1, so s
    // is the root of 8; a divisor of 2 would give 2.
    EXPECT_FLOAT_EQ(s.deviations[2], std::sqrt(8.0f));
    EXPECT_FLOAT_EQ(s.mean_deviation, (std::sqrt(2.0f) + std::sqrt(8.0f)) / 3);
    // The six grouped values add up to 22, and the leftover 100 makes it 122 over seven values.
    // Without the leftover the grand mean would be 22 / 6.
    EXPECT_FLOAT_EQ(s.grand_mean, 122.0f / 7);
    EXPECT_FLOAT_EQ(s.means[2], 7.0f);
    EXPECT_NEAR(s.deviations_sd, 1.4142f, 0.0001f);  // sd of (sqrt 2, 0, 2 sqrt 2)
    // A single value has no deviation, as the divisor n - 1 would be 0, so size 1 is refused with
    // the result 0.
    EXPECT_EQ(subgroup_deviation_statistics(x, 7, 1, s), 0);
    // In twos these are 101 subgroups, which the statistics refuse as a whole and do not cut down
    // to what fits.
    std::vector<float> many(202, 1.0f);
    EXPECT_EQ(subgroup_deviation_statistics(many.data(), 202, 2, s), 0);
}

// ---- the raw data check ----------------------------------------------------------------

TEST_F(ChartDir, XbarSRawDataCheckCases) {
    struct Case { const char* what; std::string text; int expect; };
    const std::string head = "T\nS\nV\nH\n";
    std::string binary(300, '\0');
    for (int i = 0; i < 300; ++i) binary[i] = static_cast<char>(i * 37);
    // The limits differ from those of the range chart: sizes 2 to 25, two to 50 subgroups, and
    // fewer than 1250 values. 1250 values in 25s make exactly 50 subgroups, which is allowed, so
    // that case fails on the number of values alone. Six values in fours are one subgroup and a
    // half and fail as well.
    const Case cases[] = {
        {"subgroup size 1", raw_data("1", sample_values(40)), 0},
        {"subgroup size 2", raw_data("2", sample_values(40)), 1},
        {"subgroup size 25", raw_data("25", sample_values(50)), 1},
        {"subgroup size 26", raw_data("26", sample_values(52)), 0},
        {"subgroup size 12.5", raw_data("12.5", sample_values(50)), 0},
        {"subgroup size 12.0", raw_data("12.0", sample_values(48)), 1},
        {"subgroup size a word", raw_data("five", sample_values(40)), 0},
        {"100 values in twos: 50 subgroups", raw_data("2", sample_values(100)), 1},
        {"102 values in twos: 51 subgroups", raw_data("2", sample_values(102)), 0},
        {"1249 values in 25s", raw_data("25", sample_values(1249)), 1},
        {"1250 values", raw_data("25", sample_values(1250)), 0},
        {"one and a half subgroups", raw_data("4", sample_values(6)), 0},
        {"two subgroups", raw_data("4", sample_values(8)), 1},
        {"fewer values than one subgroup", raw_data("5", sample_values(3)), 0},
        {"an exponent", raw_data("2", {"1e3", "2", "3", "4"}), 0},
        {"a letter", raw_data("2", {"1", "2", "x3", "4"}), 0},
        {"a tab", head + "2\n1\t2 3 4\n", 0},
        {"a lone sign", head + "2\n- 2 3 4\n", 0},
        {"header only", head, 0},
        {"empty file", "", 0},
        {"binary file", binary, 0},
    };
    for (const Case& c : cases) {
        write("case.dat", c.text);
        EXPECT_EQ(check_raw_data("case.dat", "XBAR_S"), c.expect) << c.what;
    }
}

TEST_F(ChartDir, XbarSHugeRawDataFileIsRefused) {
    {
        // The stream is closed at the end of the block, before the check opens the file. The
        // values come after 50 MiB of blanks, so they are met only once the blanks have been
        // passed.
        std::ofstream f("huge.dat", std::ios::binary);
        f << "T\nS\nV\nH\n5\n";
        const std::string chunk(1 << 20, ' ');
        for (int i = 0; i < 50; ++i) f << chunk;
        for (int i = 0; i < 1300; ++i) f << "12.5 ";
    }
    EXPECT_EQ(check_raw_data("huge.dat", "XBAR_S"), 0);
    // The blanks are gone, and the 1300 values alone break the limits. The set-up is called
    // without a check before it and has to find this out for itself.
    write("huge.dat", raw_data("5", sample_values(1300)));
    EXPECT_EQ(setup("huge.dat"), chart_data_unusable) << "a file changed after its check is not charted";
}

// ---- the set-up ------------------------------------------------------------------------

TEST_F(ChartDir, XbarSRecordFieldsLieAtTheirOffsets) {
    std::size_t at = 10;
    // The fields must follow one another without gap or overlap, starting after the ten bytes of
    // the head; the expectation after the loop closes the chain at the record's end.
    for (const field_info& f : fields) {
        EXPECT_EQ(f.offset, at) << f.name;
        at = f.offset + f.bytes;
    }
    EXPECT_EQ(at, record_bytes);

    write("fill.dat", raw_data("4", sample_values(40)));
    ASSERT_EQ(setup("fill.dat", "chart.cht"), 1);
    const std::vector<std::uint8_t> b = bytes_of("chart.cht");
    // The reads below reach the two bytes at 1483, the last of the record, so a shorter file must
    // stop the test here.
    ASSERT_EQ(b.size(), 1485u);
    EXPECT_EQ(rec::get_text(b, 10, 20), "fill.dat");
    EXPECT_EQ(rec::get_text(b, 30, 20), "chart.cht");
    EXPECT_EQ(rec::get_i16(b, 50), 1);
    EXPECT_EQ(rec::get_i16(b, 52), 40);
    EXPECT_EQ(rec::get_i16(b, 54), 4);
    EXPECT_EQ(rec::get_i16(b, 56), 10);
    EXPECT_EQ(rec::get_i16(b, 878), 2);    // d
    EXPECT_EQ(rec::get_i16(b, 880), 639);  // max_x
    EXPECT_EQ(rec::get_i16(b, 884), 639);  // area_right before area_left in this record
    EXPECT_EQ(rec::get_i16(b, 886), 0);
    EXPECT_EQ(rec::get_i16(b, 890), 479);
    const int title_bottom_y = rec::get_i16(b, 892);
    // Each chart gets half of the space between the title and row 479, rounded down to whole
    // pixels.
    EXPECT_EQ(rec::get_i16(b, 900), (479 - title_bottom_y) / 2);  // chart 1 height
    EXPECT_EQ(rec::get_i16(b, 908), 479);                          // chart 2 bottom
    EXPECT_EQ(rec::get_text(b, 1054, 50), "Press Any Key");
    EXPECT_EQ(rec::get_text(b, 1104, 81), "Shaft Diameter");
    EXPECT_EQ(rec::get_text(b, 1430, 41), "X-Bar S Chart");
    // The value axis lies three pixels further right than the X-bar R chart's.
    const int x0 = rec::get_i16(b, 1479), step = rec::get_i16(b, 1471), yc = rec::get_i16(b, 1477);
    // The expected axis position depends on the width of a label in pixels, which can be measured
    // only while graphics is open. The test therefore opens it again after the set-up.
    int driver = 0, mode = 0;
    platform::initgraph(&driver, &mode, "");
    // The style has to be the one the set-up measured with, or the width would differ.
    platform::settextstyle(0, 0, 0);
    // A tenth more than the label's width plus three pixels, cut to a whole number: a width of 96
    // gives 105.6 + 3 = 108.6, hence 108.
    EXPECT_EQ(x0, static_cast<int>(1.1 * platform::textwidth(rec::get_text(b, 910, 20)) + 3.0));
    platform::closegraph();
    // One step more than there are points, so the last of the ten points keeps a step's distance
    // from the right edge.
    EXPECT_EQ(step, (639 - x0) / 11);
    EXPECT_EQ(rec::get_i16(b, 1483), 639 - x0);
    for (int j = 0; j < 10; ++j) {
        // Both charts store the same x for a subgroup, in two separate arrays of two-byte
        // positions.
        EXPECT_EQ(rec::get_i16(b, 270 + 2 * j), x0 + step * (j + 1));
        EXPECT_EQ(rec::get_i16(b, 678 + 2 * j), x0 + step * (j + 1));
    }
    // Limit lines in the record's order: UCL, LCL, +2, -2, +1, -1 sigma.
    const int p = rec::get_i16(b, 1473);
    // Rows count downwards, so lines above the centre subtract from yc: with yc = 100 and p = 25
    // the upper limit is at 25 and the lower at 175.
    const int want[] = {yc - 3 * p, yc + 3 * p, yc - 2 * p, yc + 2 * p, yc - p, yc + p};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rec::get_i16(b, 1030 + 2 * i), want[i]) << i;
    // The centre is counted from the top of its own chart, hence a quarter of the space for both
    // charts and not a half.
    EXPECT_EQ(yc, (479 - title_bottom_y) / 4);
    // The means and deviations are stored, the measurements are not.
    EXPECT_FLOAT_EQ(rec::get_f32(b, 66), (10.0f + 10.26f + 10.11f + 10.37f) / 4);
}

TEST_F(ChartDir, XbarSLowerLimitOfTheDeviationsSitsOnZeroUpToSize5) {
    // The sizes include 5 and 6, between which the lower limit leaves zero, and the largest size
    // allowed, 25.
    for (int n : {2, 3, 4, 5, 6, 7, 10, 25}) {
        // Size 25 gets four subgroups and the others twenty, all within the limits on values and
        // subgroups. The size also serves as the seed, so each size has its own data.
        write("s.dat", raw_data(std::to_string(n), subgroups(n <= 10 ? 20 : 4, n, 50.0, 0.5, n)));
        ASSERT_EQ(setup("s.dat"), 1) << n;
        const ChartRecord r = record_of("mlox.cht");
        // Equal values would bring in the substitute sigma of 1, and the limit would no longer
        // depend on the factor for this size.
        ASSERT_GT(r.get(mean_deviation), 0.0f);
        // With B4 = 2.089 for size 5 the lower limit is -0.089 mean deviations and is drawn at
        // zero; with 1.970 for size 6 it is +0.030. The range chart makes this change one size
        // later, between 6 and 7.
        const bool on_zero = n <= 5;
        EXPECT_EQ(r.get(s_lcl_label) == "LCL(0) ", on_zero) << "n = " << n << " " << r.get(s_lcl_label);
        if (on_zero) {
            // Index 1 is the lower limit, second in the order UCL, LCL, +2, -2, +1, -1 sigma.
            EXPECT_EQ(r.get(s_limit_y, 1), r.get(zero_y)) << n;
        } else {
            // Higher on the screen means a smaller y, so a limit above zero has to be less than
            // the zero line's position.
            EXPECT_LT(r.get(s_limit_y, 1), r.get(zero_y)) << n;
        }
    }
}

TEST_F(ChartDir, XbarSEqualSubgroupsScaleWithSigmaOne) {
    write("same.dat", raw_data("6", std::vector<std::string>(36, "7.5")));
    ASSERT_EQ(setup("same.dat"), 1);
    const ChartRecord r = record_of("mlox.cht");
    EXPECT_EQ(r.get(mean_deviation), 0.0f);
    // The true sigma is 0, by which no distance could be scaled; 1 stands in for it, here and for
    // the deviations.
    EXPECT_EQ(r.get(sigma_x), 1.0f);
    EXPECT_EQ(r.get(sigma_s), 1.0f);
    // The label is built from the true limit, which equals the mean. With the substitute sigma it
    // would read 7.5 + 3 = 10.5.
    EXPECT_EQ(r.get(ucl_label), "UCL(7.5) ");
    EXPECT_EQ(r.get(s_centre_label), "S = 0.0 ");
    for (int j = 0; j < 6; ++j) {
        // Points without any spread lie exactly on the centre line of their chart, and both charts
        // have the same centre when measured from their own top.
        EXPECT_EQ(r.get(mean_y, j), r.get(centre_y));
        EXPECT_EQ(r.get(deviation_y, j), r.get(centre_y));
    }
}

// ---- reading chart files back ----------------------------------------------------------

TEST_F(ChartDir, XbarSDamagedChartFilesAreReportedNotDrawn) {
    // Fifty values in fives make ten subgroups, the numbers from which the altered records below
    // depart.
    write("good.dat", raw_data("5", sample_values(50)));
    ASSERT_EQ(setup("good.dat"), 1);
    const std::vector<std::uint8_t> good = bytes_of("mlox.cht");
    // Changes one 16-bit field and keeps the length, so the file passes any test of size and must
    // fail on its contents.
    auto with = [&](std::size_t off, std::int16_t v) {
        std::vector<std::uint8_t> b = good;
        rec::put_i16(b, off, v);
        return std::string(b.begin(), b.end());
    };
    // A count has to agree with the others as well as stay in range: 9 subgroups would fit the
    // arrays, but 50 / 5 is 10, so the file is refused.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"short", std::string(good.begin(), good.begin() + 700)},
        {"an X-bar R chart's size", std::string(6365, '\1')},
        {"51 subgroups", with(56, 51)},
        {"negative subgroup count", with(56, -1)},
        {"subgroup count not N / n", with(56, 9)},
        {"subgroup size 1", with(54, 1)},
        {"subgroup size 26", with(54, 26)},
        {"measurement count 1250", with(52, 1250)},
        {"title size 40", with(1185, 40)},
        {"head not 1", with(50, 0)},
    };
    for (const auto& [what, bytes] : cases) {
        write("bad.cht", bytes);
        // The display and the search each wait for a key after their message, so one is supplied
        // before each call.
        console->key(' ');
        EXPECT_EQ(show_chart("XBAR_S", "bad.cht", 0, 0, "", "", 0), chart_file_unreadable) << what;
        console->key(' ');
        chart_series s;
        EXPECT_EQ(read_plotted_series("XBAR_S", "bad.cht", s), chart_file_unreadable) << what;
        EXPECT_TRUE(screen_shows("ERROR!! file \"bad.cht\" is not a sound XBAR_S chart file")) << what;
        platform::clrscr();
    }
    // None of the damaged files may have produced a page, whatever code was returned.
    EXPECT_TRUE(pages().empty());
    EXPECT_FALSE(platform::graphics_open());
}

// ---- the display and the search --------------------------------------------------------

class XbarSChart : public ChartDir {
protected:
    // Which means ('X') or deviations ('S') of the page shown last carry the yellow ring.
    std::vector<bool> rings(char chart) {
        // The picture tells what was drawn, and the record tells where each point should be. The
        // rings are looked for at those places, so the chart file must still be the one that was
        // shown.
        platform::Framebuffer page;
        EXPECT_TRUE(platform::read_png(pages().back().string(), page));
        const ChartRecord r = record_of("mlox.cht");
        const int top = r.get(title_bottom), bottom = r.get(area_bottom);
        // Stored y positions count from the top of their own chart. The means start at the title's
        // bottom and the deviations half way down: with 79 and 479 that is 479 - 200 = 279.
        const int origin = chart == 'X' ? top : bottom - (bottom - top) / 2;
        // The distance searched around a point grows with the width of the area: 639 / 200 + 2 = 5
        // pixels here.
        const int reach = (r.get(area_right) - r.get(area_left)) / 200 + 2;
        return ringed_points(page, r, chart == 'X' ? mean_x : deviation_x, chart == 'X' ? mean_y : deviation_y,
                             r.get(subgroup_count), origin, reach);
    }
    void show(int first, int last, const char* mark) {
        // The key answers the prompt that closes the chart; without it the call would wait.
        console->key(' ');
        ASSERT_EQ(show_chart("XBAR_S", "mlox.cht", first, last, mark, "run", 0), 1);
    }
};

TEST_F(XbarSChart, EachMarkHighlightsItsOwnChart) {
    write("d.dat", raw_data("5", subgroups(20, 5, 30.0, 0.2, 7)));
    ASSERT_EQ(setup("d.dat"), 1);
    show(3, 5, "X");
    EXPECT_EQ(rings('X'), marked_range(20, 3, 5));
    // The range 0 to 0 stands for no points, so this says that the chart the mark does not name
    // carries no ring.
    EXPECT_EQ(rings('S'), marked_range(20, 0, 0));
    show(6, 9, "S");
    EXPECT_EQ(rings('X'), marked_range(20, 0, 0));
    EXPECT_EQ(rings('S'), marked_range(20, 6, 9));
    show(6, 9, "R");  // the pattern file's name for the second chart
    EXPECT_EQ(rings('X'), marked_range(20, 0, 0));
    EXPECT_EQ(rings('S'), marked_range(20, 6, 9));
    // A range of zeros with an empty mark is the plain view, and neither chart may keep rings from
    // the views before it.
    show(0, 0, "");
    EXPECT_EQ(rings('X'), marked_range(20, 0, 0));
    EXPECT_EQ(rings('S'), marked_range(20, 0, 0));
}

TEST_F(XbarSChart, PlantedPatternsAreFoundOnTheirChartAndShownThere) {
    // 30 subgroups of 5: the level rises by 2 sigma of the means from subgroup 19 on, and
    // subgroups 4 to 11 spread three times as wide.
    Noise noise(11);
    std::vector<std::string> v;
    // Subgroups count from 1 here, as in the patterns found, so the bounds below can be compared
    // without an offset.
    for (int j = 1; j <= 30; ++j)
        for (int i = 0; i < 5; ++i) {
            // The two disturbances lie apart, the spread in 4 to 11 and the level from 19 on, so a
            // pattern found in one stretch cannot be owed to the other.
            const double spread = j >= 4 && j <= 11 ? 0.6 : 0.2;
            v.push_back(number(40.0 + (j >= 19 ? 0.2 : 0.0) + spread * noise.next()));
        }
    write("plant.dat", raw_data("5", v));
    ASSERT_EQ(setup("plant.dat"), 1);
    // Both kinds of search have to find the runs; the jump itself is expected of the long one
    // alone.
    for (bool long_search : {false, true}) {
        const std::vector<found_pattern> found = search_chart("XBAR_S", long_search);
        const std::string all = text_of(found);
        // The means run above the centre from 19 on; the wide subgroups' deviations above it.
        const auto shift = overlapping(found, "X", "run", 19, 30);
        ASSERT_FALSE(shift.empty()) << all;
        // The run may start later than the shift, because noise can hold the first means down, but
        // a start before 19 would take in undisturbed subgroups.
        EXPECT_GE(shift[0].first, 19) << all;
        // The search calls the second chart R for this chart type too, the name the display
        // accepts as a mark for the deviations.
        const auto spread = overlapping(found, "R", "run", 4, 11);
        ASSERT_FALSE(spread.empty()) << all;
        // A wider spread must not pass for a change of level: the means of the wide subgroups show
        // no run.
        EXPECT_TRUE(overlapping(found, "X", "run", 4, 11).empty()) << all;
        if (long_search) {
            // A jump is placed where the level changes, so it has to touch subgroup 18 or 19.
            EXPECT_FALSE(overlapping(found, "X", "shift_up", 18, 19).empty()) << all;
        }
        // Viewed as the pattern views do: the chart name as the mark.
        show(spread[0].first, spread[0].last, spread[0].chart.c_str());
        EXPECT_EQ(rings('S'), marked_range(30, spread[0].first, spread[0].last));
        EXPECT_EQ(rings('X'), marked_range(30, 0, 0));
        show(shift[0].first, shift[0].last, shift[0].chart.c_str());
        EXPECT_EQ(rings('X'), marked_range(30, shift[0].first, shift[0].last));
        EXPECT_EQ(rings('S'), marked_range(30, 0, 0));
    }
}
