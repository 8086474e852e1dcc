// The X-bar R chart: its raw data check, its statistics against published examples, the
// set-up's record and the display's highlight rules.
#include <gtest/gtest.h>

#include <cmath>

#include "chart_fixture.h"
#include "charts/chart_file.h"
#include "charts/control/subgroups.h"
#include "charts/control/xbar_r.h"
#include "platform/record.h"

namespace rec = platform::rec;
using namespace xbar_r;
using namespace control;

namespace {

// The set-up of this chart with the arguments that rarely change filled in. It returns
// setup_chart's code, 1 on success. The final 0 is the argument the printer test further down sets
// to 12.
std::int16_t setup(const char* raw, const char* chart = "mlox.cht") {
    return setup_chart("XBAR_R", raw, chart, 0);
}

// Parsing starts just after the first bracket or equals sign, and strtof skips the blank and stops
// at the closing bracket: "LCL(0.12) " gives 0.12 and "X = 74.001 " gives 74.001. With neither
// sign in the label, npos + 1 wraps to 0 and the parse starts at the first character.
float label_value(const std::string& label) {
    const auto open = label.find_first_of("(=");
    return std::strtof(label.c_str() + open + 1, nullptr);
}

}  // namespace

// ---- published examples ----------------------------------------------------------------

// Montgomery, "Introduction to Statistical Quality Control", Example 6.1 (Table 6.1):
// inside diameters of forged piston rings, 25 samples of 5. Published: x-double-bar =
// 74.001, R-bar = 0.023, x-bar chart UCL 74.014 and LCL 73.988, R chart UCL 0.049, LCL 0.
// The book works from the rounded 74.001 and 0.023, hence the tolerance of 0.001.
TEST_F(ChartDir, PistonRingLimitsMatchTheTextbook) {
    // The copy goes into the current directory because the checks and the set-up are given bare
    // names, which have to fit the 20-byte name field of the record.
    std::filesystem::copy_file(QVZ_TEST_DATA "/charts/piston.dat", "piston.dat");
    ASSERT_EQ(check_raw_data("piston.dat", "XBAR_R"), 1);
    ASSERT_EQ(setup("piston.dat"), 1);
    const ChartRecord r = record_of("mlox.cht");
    EXPECT_EQ(r.get(value_count), 125);
    EXPECT_EQ(r.get(subgroup_size), 5);
    EXPECT_EQ(r.get(subgroup_count), 25);
    EXPECT_EQ(r.get(decimals), 3);
    EXPECT_NEAR(r.get(grand_mean), 74.001, 0.0005);
    EXPECT_NEAR(r.get(mean_range), 0.02324, 0.00001);
    EXPECT_NEAR(r.get(means, 0), 74.010, 0.0005);
    EXPECT_NEAR(r.get(ranges, 13), 0.039, 0.00001);  // sample 14: 74.006 - 73.967
    const float xbar = r.get(grand_mean), sx = r.get(sigma_x), rbar = r.get(mean_range), sr = r.get(sigma_r);
    EXPECT_NEAR(xbar + 3 * sx, 74.014, 0.001);
    EXPECT_NEAR(xbar - 3 * sx, 73.988, 0.001);
    EXPECT_NEAR(rbar + 3 * sr, 0.049, 0.0005);
    // The computed limit lies below zero, at about 0.0232 - 0.0259 = -0.003, which a range cannot
    // reach. The sigma in the record stays unclipped, and the limit's label further down shows 0
    // instead.
    EXPECT_LT(rbar - 3 * sr, 0.0f);
    // The label reads 74.015 where the book has 74.014. It comes from unrounded figures: 0.577 *
    // 0.02324 = 0.0134 on top of a mean slightly above 74.001 passes 74.0145. The blank at the end
    // belongs to the label text.
    EXPECT_EQ(r.get(ucl_label), "UCL(74.015) ");
    EXPECT_EQ(r.get(lcl_label), "LCL(73.988) ");
    EXPECT_EQ(r.get(centre_label), "X = 74.001 ");
    EXPECT_EQ(r.get(r_ucl_label), "UCL(0.049) ");
    EXPECT_EQ(r.get(r_centre_label), "R = 0.023 ");
    EXPECT_EQ(r.get(r_lcl_label), "LCL(0) ");
}

// ---- the raw data check ----------------------------------------------------------------

TEST_F(ChartDir, RawDataCheckCases) {
    struct Case { const char* what; std::string text; int expect; };
    const std::string head = "T\nS\nV\nH\n";
    // Since 37 is odd, i * 37 runs through all 256 byte values within the first 256 steps, so the
    // text holds NULs, control characters and bytes above 127.
    std::string binary(300, '\0');
    for (int i = 0; i < 300; ++i) binary[i] = static_cast<char>(i * 37);
    // The pairs of cases straddle the limits. 19 values in tens are one subgroup and nine left
    // over, and a chart needs two subgroups. 999 values in tens make 99 subgroups and pass, while
    // 1000 would make 100. Single values reach the limit on subgroups at 99 already.
    const Case cases[] = {
        {"20 values in tens", raw_data("10", sample_values(20)), 1},
        {"19 values in tens", raw_data("10", sample_values(19)), 0},
        {"999 values in tens", raw_data("10", sample_values(999)), 1},
        {"1000 values", raw_data("10", sample_values(1000)), 0},
        {"99 single values", raw_data("1", sample_values(99)), 1},
        {"100 single values", raw_data("1", sample_values(100)), 0},
        {"fewer values than one subgroup", raw_data("5", sample_values(4)), 0},
        {"no values", raw_data("5", {}), 0},
        {"subgroup size 0", raw_data("0", sample_values(40)), 0},
        {"subgroup size 11", raw_data("11", sample_values(44)), 0},
        {"subgroup size 2.5", raw_data("2.5", sample_values(40)), 0},
        {"subgroup size 5.0", raw_data("5.0", sample_values(40)), 1},
        {"subgroup size -5", raw_data("-5", sample_values(40)), 0},
        {"an exponent", raw_data("5", {"1e3", "2", "3", "4", "5", "6", "7", "8", "9", "10"}), 0},
        {"a letter", raw_data("5", {"1", "2", "x3", "4", "5", "6", "7", "8", "9", "10"}), 0},
        {"a tab", head + "2\n1\t2 3 4 5 6\n", 0},
        {"a comma", head + "2\n1,5 2 3 4 5 6\n", 0},
        {"two points", head + "2\n1.2.3 2 3 4 5 6\n", 0},
        {"a lone sign", head + "2\n- 2 3 4 5 6\n", 0},
        {"too long to be a number", head + "2\n" + std::string(60, '9') + " 2 3 4 5 6\n", 0},
        {"DOS line ends", "T\r\nS\r\nV\r\nH\r\n2\r\n1 2\r\n3 4\r\n", 1},
        {"a long title line", std::string(150, 'T') + "\nS\nV\nH\n2\n1 2 3 4\n", 1},
        {"header only", head, 0},
        {"missing header lines", "T\nS\n", 0},
        {"empty file", "", 0},
        {"binary file", binary, 0},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file, so the name stays constant and the verdict depends
        // on the contents alone.
        write("case.dat", c.text);
        EXPECT_EQ(check_raw_data("case.dat", "XBAR_R"), c.expect) << c.what;
    }
    EXPECT_EQ(check_raw_data("missing.dat", "XBAR_R"), 0);
    // The contents would pass, so the refusal can only come from the name. It has 20 characters,
    // and a 20-byte field holds 19 and the terminator.
    write("a-name-of-twenty.dat", raw_data("2", sample_values(20)));
    EXPECT_EQ(check_raw_data("a-name-of-twenty.dat", "XBAR_R"), 0);
    EXPECT_EQ(check_raw_data("", "XBAR_R"), 0);
    EXPECT_EQ(check_raw_data("case.dat", ""), 0);
    // On some systems a directory can be opened like a file and fails only on reading, so it is a
    // case apart from the missing file.
    std::filesystem::create_directory("adir");
    EXPECT_EQ(check_raw_data("adir", "XBAR_R"), 0);
}

TEST_F(ChartDir, HugeRawDataFileIsRefusedQuickly) {
    {
        // The inner block closes the stream, so that its buffer is flushed before the size and the
        // check look at the file. Binary mode keeps the byte count exact.
        std::ofstream f("huge.dat", std::ios::binary);
        f << "T\nS\nV\nH\n5\n";
        // One chunk of 1 MiB is written fifty times, so the test itself does not hold the 50 MB in
        // memory.
        const std::string chunk = std::string(1 << 20, ' ');
        std::string line;
        for (int i = 0; i < 1000; ++i) line += "12.5 ";
        for (int i = 0; i < 50; ++i) f << chunk;
        f << line;  // 50 MB of blanks and then 1000 values: too many
    }
    // This confirms the file was really written: the blanks alone are 50 MiB, and the header and
    // the values add 5010 bytes. A failed write would otherwise let the refusal below pass for the
    // wrong reason.
    EXPECT_GT(std::filesystem::file_size("huge.dat"), 50u << 20);
    EXPECT_EQ(check_raw_data("huge.dat", "XBAR_R"), 0);
}

// ---- the set-up ------------------------------------------------------------------------

TEST_F(ChartDir, RecordFieldsLieAtTheirOffsets) {
    // The layout covers every byte after the reserved head without a gap.
    std::size_t at = 10;
    // Each field has to start where the one before it ended. The position is then taken from the
    // field's own offset, so one misplaced field is reported near its place and does not make the
    // rest of the table fail too.
    for (const field_info& f : fields) {
        EXPECT_EQ(f.offset, at) << f.name;
        at = f.offset + f.bytes;
    }
    EXPECT_EQ(at, record_bytes);

    // Forty values in fours give ten subgroups, the count on which the step and the point
    // positions below are based.
    write("shaft.dat", raw_data("4", sample_values(40)));
    ASSERT_EQ(setup("shaft.dat", "chart.cht"), 1);
    const std::vector<std::uint8_t> b = bytes_of("chart.cht");
    // An assertion and not an expectation, because the reads below go up to the last field, two
    // bytes at 6363 that end exactly at 6365.
    ASSERT_EQ(b.size(), 6365u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(b[i], 0) << "reserved byte " << i;
    EXPECT_EQ(rec::get_text(b, 10, 20), "shaft.dat");
    EXPECT_EQ(rec::get_text(b, 30, 20), "chart.cht");
    EXPECT_EQ(rec::get_i16(b, 50), 1);
    EXPECT_EQ(rec::get_i16(b, 52), 40);
    EXPECT_EQ(rec::get_i16(b, 54), 4);
    EXPECT_EQ(rec::get_i16(b, 56), 10);
    EXPECT_FLOAT_EQ(rec::get_f32(b, 58), 10.0f);
    // Measurements are four-byte floats from offset 58 on, so the fortieth lies at 58 + 156 = 214.
    // Checking the first and the last shows that the array has no gaps.
    EXPECT_FLOAT_EQ(rec::get_f32(b, 58 + 4 * 39), std::strtof(sample_values(40)[39].c_str(), nullptr));
    EXPECT_EQ(rec::get_i16(b, 5678), 2);
    EXPECT_EQ(rec::get_i16(b, 5680), 639);
    EXPECT_EQ(rec::get_i16(b, 5682), 479);
    EXPECT_EQ(rec::get_i16(b, 5688), 0);    // area_left, header block off
    EXPECT_EQ(rec::get_i16(b, 5690), 639);  // area_right
    EXPECT_EQ(rec::get_i16(b, 5686), 479);  // area_bottom
    // Two charts share the space below the title, each with half of it. With a title bottom of 79
    // the height is (479 - 79) / 2 = 200 pixels.
    EXPECT_EQ(rec::get_i16(b, 5700), (479 - rec::get_i16(b, 5692)) / 2);
    EXPECT_EQ(rec::get_text(b, 5934, 50), "Press Any Key");
    EXPECT_EQ(rec::get_text(b, 5984, 81), "Shaft Diameter");
    EXPECT_EQ(rec::get_text(b, 6067, 81), "Lathe 3");
    EXPECT_EQ(rec::get_text(b, 6148, 81), "Diameter (mm)");
    EXPECT_EQ(rec::get_text(b, 6229, 81), "Subgroup");
    EXPECT_EQ(rec::get_text(b, 6310, 41), "X-Bar R Chart");
    // Positions agree with one another: the points step along from the value axis.
    const int x0 = rec::get_i16(b, 6359), step = rec::get_i16(b, 6351), yc = rec::get_i16(b, 6357);
    EXPECT_EQ(rec::get_i16(b, 6363), 639 - x0);
    // Ten points divide the width into eleven steps, which leaves one step free on the right. With
    // x0 = 89 the step is 550 / 11 = 50, the points run from 139 to 589, and 50 pixels remain up
    // to 639.
    EXPECT_EQ(step, (639 - x0) / 11);
    for (int j = 0; j < 10; ++j) {
        // The first point stands one step right of the value axis. The means and the ranges get
        // the same x, so that a subgroup lies at the same place in both charts.
        EXPECT_EQ(rec::get_i16(b, 4470 + 2 * j), x0 + step * (j + 1));
        EXPECT_EQ(rec::get_i16(b, 5278 + 2 * j), x0 + step * (j + 1));
    }
    const int p = rec::get_i16(b, 6353);
    // Screen rows count downwards, so a limit above the centre has the smaller y. These two are
    // the first and the last of six two-byte positions: the upper limit and the line one sigma
    // below the centre.
    EXPECT_EQ(rec::get_i16(b, 5910), yc - 3 * p);
    EXPECT_EQ(rec::get_i16(b, 5920), yc + p);
    // A quarter of the space below the title is the middle of the upper chart, measured from that
    // chart's own top: with a title bottom of 79 it is row 100 of 200.
    EXPECT_EQ(yc, (479 - rec::get_i16(b, 5692)) / 4);
}

TEST_F(ChartDir, SetupEdgeCases) {
    // Subgroup size 1: one chart over the whole area; the sigma is the measurements' own.
    write("one.dat", raw_data("1", {"1", "2", "3", "4", "5", "6"}));
    ASSERT_EQ(setup("one.dat"), 1);
    ChartRecord r = record_of("mlox.cht");
    EXPECT_EQ(r.get(subgroup_count), 6);
    EXPECT_EQ(r.get(chart1_height), 479 - r.get(title_bottom));
    EXPECT_EQ(r.get(centre_y), (479 - r.get(title_bottom)) / 2);
    // The mean is 3.5 and the squared deviations add up to 17.5; 17.5 / 5 = 3.5, whose root is
    // 1.8708. Single values have no range from which a sigma could be estimated.
    EXPECT_NEAR(r.get(sigma_x), 1.8708f, 0.0001f);  // sd of 1..6, divisor 5
    chart_series s;
    ASSERT_EQ(read_plotted_series("XBAR_R", "mlox.cht", s), 1);
    // With one value in each subgroup there is no second chart, so the search gets the first
    // series alone.
    EXPECT_EQ(s.extra_charts, 0);
    EXPECT_EQ(s.point_count, 6);
    EXPECT_FLOAT_EQ(s.first.values[5], 6.0f);
    EXPECT_FLOAT_EQ(s.first.centre, 3.5f);
    EXPECT_FLOAT_EQ(s.first.sigma[3], r.get(sigma_x));

    // Identical subgroups: both sigmas become 1 for the scale; every point on its centre line;
    // the labels keep limits equal to the centre.
    write("same.dat", raw_data("3", std::vector<std::string>(30, "5.25")));
    ASSERT_EQ(setup("same.dat"), 1);
    r = record_of("mlox.cht");
    EXPECT_EQ(r.get(sigma_x), 1.0f);
    EXPECT_EQ(r.get(sigma_r), 1.0f);
    // The substitute sigma serves the scale and must not reach the labels. With it this limit
    // would read 5.25 + 3 = 8.25, and the one of the ranges 3.00.
    EXPECT_EQ(r.get(ucl_label), "UCL(5.25) ");
    EXPECT_EQ(r.get(r_ucl_label), "UCL(0.00) ");
    for (int j = 0; j < 10; ++j) {
        EXPECT_EQ(r.get(mean_y, j), r.get(centre_y));
        // Range positions are measured from the top of their own chart, which is as high as the
        // first, so both charts share one centre_y.
        EXPECT_EQ(r.get(range_y, j), r.get(centre_y));
    }
    ASSERT_EQ(read_plotted_series("XBAR_R", "mlox.cht", s), 1);
    EXPECT_EQ(s.extra_charts, 1);
    EXPECT_FLOAT_EQ(s.second.sigma[0], 1.0f);

    // A subgroup size written as 5.0 is 5, and its ".0" is no measurement.
    write("five.dat", raw_data("5.0", sample_values(20)));
    ASSERT_EQ(setup("five.dat"), 1);
    r = record_of("mlox.cht");
    // Were the ".0" read as a measurement, the count would be 21 and the first value 0.
    EXPECT_EQ(r.get(subgroup_size), 5);
    EXPECT_EQ(r.get(value_count), 20);
    EXPECT_FLOAT_EQ(r.get(values, 0), 10.0f);
}

TEST_F(ChartDir, RangeChartLowerLimitSitsOnZeroForSmallSubgroups) {
    // Twelve subgroups of each size, at most 120 values, stay well inside the limits of the raw
    // data check.
    for (int n = 2; n <= 10; ++n) {
        write("r.dat", raw_data(std::to_string(n), sample_values(n * 12)));
        ASSERT_EQ(setup("r.dat"), 1) << n;
        const ChartRecord r = record_of("mlox.cht");
        // A mean range of zero would bring in the substitute sigma of 1, and the comparison of the
        // limit with zero would say nothing about the factors.
        ASSERT_GT(r.get(mean_range), 0.0f);
        // The published D4 puts 3 sigma at 1.004 mean ranges for size 6 and at 0.924 for size 7.
        // The lower limit is therefore -0.004 mean ranges, drawn at zero, for size 6, and +0.076
        // for size 7.
        const bool below_zero = n <= 6;
        EXPECT_EQ(r.get(r_lcl_label) == "LCL(0) ", below_zero) << "n = " << n << " " << r.get(r_lcl_label);
        if (below_zero) {
            EXPECT_EQ(r.get(r_limit_y, line_lcl), r.get(zero_y)) << n;
        } else {
            // A smaller y is higher on the screen, so a positive limit is drawn above the zero
            // line.
            EXPECT_LT(r.get(r_limit_y, line_lcl), r.get(zero_y)) << n;
            // The label has two decimals, so rounding alone can move it by 0.005; the rest of the
            // tolerance is for float arithmetic.
            EXPECT_NEAR(label_value(r.get(r_lcl_label)), r.get(mean_range) - 3 * r.get(sigma_r), 0.006);
        }
    }

    // One extreme range among 98 empty ones leaves the range chart 0 pixels per sigma: the
    // limit line lies on the zero line, and the label still says the limit is zero.
    std::vector<std::string> v(99 * 2, "1.0");
    // The last range is 999 and the mean range 999 / 99 = 10.1, which makes sigma about 7.6. The
    // far point lies some 130 sigma above the centre, more than the pixels available there, and
    // the whole-number scale drops to 0.
    v.back() = "1000.0";
    write("far.dat", raw_data("2", v));
    ASSERT_EQ(setup("far.dat"), 1);
    const ChartRecord r = record_of("mlox.cht");
    // With 0 pixels per sigma the positions of the limit and of the centre coincide, so the label
    // cannot be decided by comparing pixels. The case proves nothing unless the scale really is 0.
    ASSERT_EQ(r.get(r_sigma_pixels), 0);
    EXPECT_EQ(r.get(r_lcl_label), "LCL(0) ");
}

TEST_F(ChartDir, FarOutMeanWidensTheScale) {
    // Nineteen subgroups of (0, 1) and one far out: its mean lies about 6 sigma from the grand
    // mean, so the chart has yc / 7 pixels per sigma and the point one sigma inside the edge.
    std::vector<std::string> v;
    for (int j = 0; j < 19; ++j) v.insert(v.end(), {"0", "1"});
    // Each range in this data is 1, the last one included, so the mean range is 1 and the factor
    // is sigma itself: 1.880 / 3 = 0.627.
    const double sx = factor_a[2] / (factor_d2[2] * 3.0);
    // The far subgroup pulls the grand mean along with it, so the equation is solved for m: (120 *
    // 0.627 + 9.5) / 19 is about 4.46.
    const double m = (6 * sx * 20 + 9.5) / 19;  // (m - (9.5 + m) / 20) = 6 sigma
    char a[32], b[32];
    // A fixed format avoids an exponent, which the raw data check refuses. Four decimals move the
    // mean by less than 0.0001 sigma, inside the tolerance of the first expectation below.
    std::snprintf(a, sizeof a, "%.4f", m - 0.5);
    std::snprintf(b, sizeof b, "%.4f", m + 0.5);
    v.insert(v.end(), {a, b});
    write("far.dat", raw_data("2", v));
    ASSERT_EQ(setup("far.dat"), 1);
    const ChartRecord r = record_of("mlox.cht");
    const int yc = r.get(centre_y), p = r.get(sigma_pixels);
    EXPECT_NEAR((r.get(means, 19) - r.get(grand_mean)) / r.get(sigma_x), 6.0, 0.001);
    // Six sigma to the point and one to spare make seven in the half height; the tolerance covers
    // rounding to whole pixels.
    EXPECT_NEAR(p, yc / 7, 1);
    // A pixel lost in rounding p counts six times at a distance of 6 sigma, hence the tolerance of
    // 6.
    EXPECT_NEAR(r.get(mean_y, 19), yc - 6 * p, 6);
    EXPECT_GE(r.get(mean_y, 19), yc - 7 * p);
}

TEST_F(ChartDir, SetupFailuresLeaveTheOldChartFile) {
    write("good.dat", raw_data("2", sample_values(20)));
    ASSERT_EQ(setup("good.dat"), 1);
    // The chart file as it stands after a good set-up. The failures below that name mlox.cht as
    // their target are measured against these bytes.
    const std::vector<std::uint8_t> before = bytes_of("mlox.cht");

    EXPECT_EQ(setup("missing.dat"), chart_raw_data_unopenable);
    // A raw data name too long for the record gets the same code as a file that is not there.
    EXPECT_EQ(setup("a-name-of-twenty.dat"), chart_raw_data_unopenable);
    // The key is supplied before the call, so that the error message of the next set-up finds it
    // and the test does not wait at the console.
    console->key(' ');
    EXPECT_EQ(setup("good.dat", "nodir/mlox.cht"), chart_file_unopenable);
    EXPECT_NE(platform::row_text(1).find("ERROR -- chartfd = -1"), std::string::npos);
    console->key(' ');
    EXPECT_EQ(setup("good.dat", "a-name-of-twenty.ch"), 1);  // 19 characters fit
    console->key(' ');
    // One character more than the name above is refused, not shortened. A shortened name would be
    // the one just written, and that chart would be overwritten.
    EXPECT_EQ(setup("good.dat", "a-name-of-twenty.cht"), chart_file_unopenable);
    EXPECT_FALSE(std::filesystem::exists("a-name-of-twenty.cht"));

    // Data changed after the check: refused, nothing written.
    write("bad.dat", raw_data("11", sample_values(40)));
    // The set-up tests the data itself and does not rely on an earlier check. Size 11 is out of
    // range, and six values in fives give one subgroup where two are needed.
    EXPECT_EQ(setup("bad.dat"), chart_data_unusable);
    write("bad.dat", raw_data("5", sample_values(6)));
    EXPECT_EQ(setup("bad.dat"), chart_data_unusable);

    // A full disk: -3, and the old chart is still there whole.
    write("other.dat", raw_data("3", sample_values(30)));
    // The simulated disk state outlasts the call, so it is switched off again right after the
    // set-up under test.
    platform::simulate_full_disk(true);
    EXPECT_EQ(setup("other.dat"), chart_file_unreadable);
    platform::simulate_full_disk(false);
    // A byte-for-byte comparison: a set-up that emptied or partly rewrote the target before
    // failing would show here.
    EXPECT_EQ(bytes_of("mlox.cht"), before);
    EXPECT_FALSE(platform::graphics_open());
}

TEST_F(ChartDir, AbsurdlyLargeValuesDrawWithoutFault) {
    // Values near the float range overflow the sums; the chart is still built and drawn,
    // every position held inside the pixel range.
    const std::string big(38, '9');
    // Thirty-eight nines are just under 1e38, which a float still holds, so the values read as
    // finite, but their squares do not fit a float. The negative value pulls the sums the other
    // way.
    write("big.dat", raw_data("2", {big, "1", big, "2", "3", big, "-" + big, "4"}));
    ASSERT_EQ(check_raw_data("big.dat", "XBAR_R"), 1);
    ASSERT_EQ(setup("big.dat"), 1);
    console->key(' ');
    EXPECT_EQ(show_chart("XBAR_R", "mlox.cht", 1, 4, "X", "freak_point", 0), 1);
}

TEST_F(ChartDir, PrinterWithoutAPrinterModuleIsAGraphicsError) {
    write("good.dat", raw_data("2", sample_values(20)));
    try {
        // The 12 in place of the usual 0 selects the printer. Its driver is not linked, so the
        // set-up ends the program, which the tests receive as an exception; a normal return would
        // be the failure.
        setup_chart("XBAR_R", "good.dat", "mloxprt.cht", 12);
        FAIL() << "no program end";
    } catch (const platform::ProgramExit& e) {
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(e.message, platform::grapherrormsg(platform::grPrinterNotLinked));
    }
}

// ---- reading chart files back ----------------------------------------------------------

TEST_F(ChartDir, DamagedOrForeignChartFilesAreReportedNotDrawn) {
    write("good.dat", raw_data("2", sample_values(20)));
    ASSERT_EQ(setup("good.dat"), 1);
    const std::vector<std::uint8_t> good = bytes_of("mlox.cht");
    // Patches one 16-bit field in a copy of the sound chart. The size stays right, so such a case
    // has to be caught by the check of that field and not by the length.
    auto with = [&](std::size_t off, std::int16_t v) {
        std::vector<std::uint8_t> b = good;
        rec::put_i16(b, off, v);
        return std::string(b.begin(), b.end());
    };
    struct Case { const char* what; std::string bytes; };
    // The first four cases have a wrong length. The others keep the length and break one rule
    // each: counts and sizes within the arrays, 1 in the field at 50, title size from 0 to 10,
    // decimals from 0 to 5.
    const Case cases[] = {
        {"empty", ""},
        {"short", std::string(good.begin(), good.begin() + 3000)},
        {"one byte long", std::string(good.begin(), good.end()) + "x"},
        {"a diagram's size", std::string(1783, '\1')},
        {"subgroup count past the arrays", with(56, 500)},
        {"negative subgroup count", with(56, -3)},
        {"subgroup size 0", with(54, 0)},
        {"measurement count past the array", with(52, 30000)},
        {"head not 1", with(50, 7)},
        {"title size past 10", with(title_size.offset, 11)},
        {"negative title size", with(title_size.offset, -1)},
        {"decimals past 5", with(decimals.offset, 6)},
        {"negative decimals", with(decimals.offset, -1)},
        {"another chart's name", [&] {
             // The numbers stay sound here and the chart's name alone differs, so a chart of
             // another kind is refused even at the right length.
             std::vector<std::uint8_t> b = good;
             rec::put_text(b, 6310, 41, "X-Bar S Chart");
             return std::string(b.begin(), b.end());
         }()},
    };
    for (const Case& c : cases) {
        write("bad.cht", c.bytes);
        console->key(' ');
        EXPECT_EQ(show_chart("XBAR_R", "bad.cht", 0, 0, "", "", 0), chart_file_unreadable) << c.what;
        EXPECT_NE(platform::row_text(2).find("is not a sound XBAR_R chart file"), std::string::npos) << c.what;
        platform::clrscr();
        platform::gotoxy(80, 2);  // where the menus park the cursor before the pattern search
        console->key(' ');
        chart_series s;
        // A marker value: a refused file must leave the caller's series as it was, so the 77 has
        // to survive the call.
        s.point_count = 77;
        EXPECT_EQ(read_plotted_series("XBAR_R", "bad.cht", s), chart_file_unreadable) << c.what;
        // Searching backwards from position 0 matches at the start of the row only. The message
        // must therefore begin in the first column of a new row and not go on from column 80 of
        // the row above.
        EXPECT_EQ(platform::row_text(3).rfind("ERROR!! file \"bad.cht\" is not a sound XBAR_R chart file", 0), 0u)
            << c.what << ": " << platform::row_text(3);
        EXPECT_EQ(s.point_count, 77) << c.what;
        platform::clrscr();
    }
    EXPECT_TRUE(pages().empty());
    // A file that is not there has a code of its own, apart from the one for a damaged file.
    EXPECT_EQ(show_chart("XBAR_R", "missing.cht", 0, 0, "", "", 0), chart_file_unopenable);
    EXPECT_FALSE(platform::graphics_open());
}

TEST_F(ChartDir, PatternSearchEndsTheProgramOnAMissingChartFile) {
    console->key(' ');
    chart_series s;
    try {
        // Unlike the display, which returns a code for a missing chart file, the search reports it
        // and ends the program with status 254.
        read_plotted_series("XBAR_R", "missing.cht", s);
        FAIL() << "no program end";
    } catch (const platform::ProgramExit& e) {
        EXPECT_EQ(e.status, 254);
    }
    EXPECT_NE(platform::row_text(1).find("ERROR! chartfd = -1 for file \"missing.cht\""), std::string::npos);
    // An unknown chart name yields 0 before the file matters: the same missing file ended the
    // program just above.
    EXPECT_EQ(read_plotted_series("PARETO", "missing.cht", s), 0);
}

// ---- the display -----------------------------------------------------------------------

namespace {

// Yellow pixels above and below the middle of the chart area.
std::pair<int, int> yellow_halves(const platform::Framebuffer& f, int middle) {
    // The dividing row itself counts towards the lower half, since the test is y < middle.
    int top = 0, bottom = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (f.at(x, y) == platform::YELLOW) ++(y < middle ? top : bottom);
    return {top, bottom};
}

}  // namespace

TEST_F(ChartDir, HighlightGoesToTheChartTheMarkNames) {
    write("good.dat", raw_data("4", sample_values(80)));
    ASSERT_EQ(setup("good.dat"), 1);
    const ChartRecord r = record_of("mlox.cht");
    // The row where the lower chart begins. With a title bottom of 79 it is 479 - 200 = 279.
    const int middle = 479 - (479 - r.get(title_bottom)) / 2;
    // The message is yellow too: it goes above the chart the mark names. A highlight past the
    // last point is cut to the points there are.
    struct Case { int first, last; const char* mark; bool top, bottom; };
    // Eighty values in fours make 20 subgroups. The range 19 to 40 is cut to 19 and 20, while 25
    // to 40 has no point left and shows no yellow at all, not even the message. An empty mark
    // highlights both charts.
    const Case cases[] = {
        {3, 5, "X", true, false},   {3, 5, "R", false, true},  {0, 0, "", false, false},
        {3, 5, "", true, true},     {25, 40, "", false, false}, {19, 40, "", true, true},
    };
    for (const Case& c : cases) {
        console->key(' ');
        ASSERT_EQ(show_chart("XBAR_R", "mlox.cht", c.first, c.last, c.mark, "shift_up", 0), 1);
        platform::Framebuffer page;
        // The last page saved is the one just shown; without a readable picture the counts would
        // mean nothing, hence the assertion.
        ASSERT_TRUE(platform::read_png(pages().back().string(), page));
        const auto [top, bottom] = yellow_halves(page, middle);
        EXPECT_EQ(top > 0, c.top) << c.first << " " << c.mark;
        EXPECT_EQ(bottom > 0, c.bottom) << c.first << " " << c.mark;
    }
    EXPECT_FALSE(platform::graphics_open());
}

TEST_F(ChartDir, QAtTheClosingPromptEndsTheProgram) {
    write("good.dat", raw_data("2", sample_values(20)));
    ASSERT_EQ(setup("good.dat"), 1);
    console->key('q');
    try {
        show_chart("XBAR_R", "mlox.cht", 0, 0, "", "", 0);
        FAIL() << "no program end";
    } catch (const platform::ProgramExit& e) {
        EXPECT_EQ(e.status, 0);
    }
    // The capital letter counts as an ordinary key, so the call returns 1 instead of ending the
    // program.
    console->key('Q');
    EXPECT_EQ(show_chart("XBAR_R", "mlox.cht", 0, 0, "", "", 0), 1);
}
