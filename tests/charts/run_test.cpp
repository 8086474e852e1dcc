// The run chart: centre, sigma and trend against published data, the four control-limit
// types, the raw data check, the record at its offsets, the scale, what the display draws for
// each option, damaged chart files and the pattern search.
#include <gtest/gtest.h>

#include <cmath>

#include "chart_fixture.h"
#include "charts/chart_file.h"
#include "charts/control/run.h"
#include "control_support.h"
#include "platform/record.h"
#include "settings/config_files.h"
#include "settings/options_record.h"

namespace rec = platform::rec;
using namespace run_chart;
using namespace control_test;

namespace {

// Fixes the chart type to RUN and the last argument to 0. The result is the code of setup_chart:
// the tests expect 1 on success and chart_data_unusable for data it refuses.
std::int16_t setup(const char* raw, const char* chart = "mlox.cht") { return setup_chart("RUN", raw, chart, 0); }

// The values are strings and go into the file as typed, so a test can pass malformed ones such as
// "6x" and pick the exact digits. The default head has four lines; a caller that passes its own
// must end each line itself.
std::string run_data(const std::vector<std::string>& values, const std::string& head = "Bore\nLathe 4\nmm\nPart\n") {
    std::string s = head;
    // Ten values to a line: (i + 1) % 10 is 0 at i = 9, 19 and so on, which ends the line there,
    // and other values are followed by a space.
    for (std::size_t i = 0; i < values.size(); ++i) s += values[i] + ((i + 1) % 10 ? " " : "\n");
    return s + "\n";
}

class RunChart : public ChartDir {
protected:
    // Only the options member is filled here. optcfg is left alone until limit_type is called, so
    // a test that skips limit_type sets up its chart without these options.
    void SetUp() override {
        ChartDir::SetUp();
        set_options_defaults(options);
    }
    void TearDown() override {
        // optcfg may point at a member of this fixture, which is destroyed after the test, so it
        // must be cleared here. The regression switch is global too and would carry over into the
        // next test.
        optcfg = nullptr;
        active_regression_line = 0;
        ChartDir::TearDown();
    }
    // Points optcfg at the fixture's options rather than at a copy, so members changed after this
    // call still take effect. It has to run before setup, which computes centre and sigma from
    // them.
    void limit_type(const char* t) {
        std::snprintf(options.control_limit_type, sizeof options.control_limit_type, "%s", t);
        optcfg = &options;
    }
    // The page shown after setting up and showing the chart of the raw data file.
    platform::Framebuffer drawn(const char* raw, int first = 0, int last = 0) {
        // EXPECT, not ASSERT: the fatal macros return without a value and so cannot be used in a
        // function that returns a page.
        EXPECT_EQ(setup(raw), 1);
        // The key is supplied beforehand because the test gets no chance to press one while
        // show_chart is running.
        console->key(' ');
        EXPECT_EQ(show_chart("RUN", "mlox.cht", first, last, "", "", 0), 1);
        platform::Framebuffer page;
        EXPECT_TRUE(platform::read_png(pages().back().string(), page));
        return page;
    }
    // Pixels of a colour on row y right of the value axis (beyond the ticks).
    static int count_on_row(const platform::Framebuffer& page, const ChartRecord& r, int y, int colour) {
        int n = 0;
        // The window runs from x_origin + 8 up to, but not including, area_right - 20. The
        // thresholds in the display test count only pixels inside it, so widening it changes what
        // they mean.
        for (int x = r.get(x_origin) + 8; x < r.get(area_right) - 20; ++x) n += page.at(x, y) == colour;
        return n;
    }
    options_config options{};
};

}  // namespace

// ---- published examples ----------------------------------------------------------------

// NIST Statistical Reference Datasets, univariate summary statistics, "NumAcc1": 10000001,
// 10000003, 10000002. Certified mean 10000002, standard deviation 1 (divisor N - 1).
TEST_F(RunChart, NistNumAcc1CentreAndSigma) {
    // The divisor matters here: the deviations are -1, 1 and 0, their squares add up to 2, and 2 /
    // 2 gives sigma 1. Dividing by N would give about 0.816.
    limit_type("SIGMA(N-1)");
    write("numacc1.dat", run_data({"10000001", "10000003", "10000002"}));
    ASSERT_EQ(check_raw_data("numacc1.dat", "RUN"), 1);
    ASSERT_EQ(setup("numacc1.dat"), 1);
    const ChartRecord r = record_of("mlox.cht");
    // Exact comparison is sound because whole numbers below 2^24 (16777216) are exact in a float.
    // The data are a hard case for sigma: their squares are near 1e14, where neighbouring floats
    // lie millions apart, so summing squares in float would lose the spread.
    EXPECT_EQ(r.get(centre), 10000002.0f);
    EXPECT_EQ(r.get(sigma), 1.0f);
    EXPECT_EQ(r.get(upper_label), "+3\xe5 (10000005) ");
    EXPECT_EQ(r.get(lower_label), "-3\xe5 (9999999) ");
    EXPECT_EQ(r.get(centre_label), "X = 10000002.0 ");
}

// Anscombe, "Graphs in Statistical Analysis", The American Statistician 27 (1973): data set I
// taken in the order of its x values, which run 4 .. 14, so x = t + 3. Published: mean of y
// 7.50, variance of y 4.127 (sd 2.03), regression line y = 3.00 + 0.500 x, which in t is
// y = 4.50 + 0.500 t.
TEST_F(RunChart, AnscombeDataSetOneCentreLimitsAndTrend) {
    // copy_file without options throws when the target exists, so the test relies on a working
    // directory that holds no anscombe.dat yet.
    std::filesystem::copy_file(QVZ_TEST_DATA "/charts/anscombe.dat", "anscombe.dat");
    limit_type("SIGMA(N-1)");
    ASSERT_EQ(check_raw_data("anscombe.dat", "RUN"), 1);
    ASSERT_EQ(setup("anscombe.dat"), 1);
    const ChartRecord r = record_of("mlox.cht");
    EXPECT_EQ(r.get(value_count), 11);
    EXPECT_NEAR(r.get(centre), 7.50, 0.005);
    // The published figure is the variance, so sigma is squared before it is compared.
    EXPECT_NEAR(r.get(sigma) * r.get(sigma), 4.127, 0.001);
    EXPECT_NEAR(r.get(trend_intercept), 4.50, 0.005);
    EXPECT_NEAR(r.get(trend_slope), 0.500, 0.0005);
    // The limits come from the unrounded centre and sigma: 7.501 + 3 * 2.032 gives 13.60 and 7.501
    // - 3 * 2.032 gives 1.41.
    EXPECT_EQ(r.get(upper_label), "+3\xe5 (13.60) ");
    EXPECT_EQ(r.get(lower_label), "-3\xe5 (1.41) ");
    EXPECT_EQ(r.get(centre_label), "X = 7.501 ");
    EXPECT_EQ(r.get(trend_label), "Y = 4.5004 + 0.5001T");
}

// Time counts from 1, not 0: the first value of the rising series is 2 * 1 - 1 = 1. The intercept
// is therefore the line's value one step before the first point, here -1; counting from 0 would
// make it 1.
TEST(RunTrend, LeastSquaresLine) {
    const float rising[] = {1, 3, 5, 7};  // 2t - 1
    trend_line t = least_squares_trend(rising, 4);
    EXPECT_FLOAT_EQ(t.slope, 2.0f);
    EXPECT_FLOAT_EQ(t.intercept, -1.0f);
    const float flat[] = {4, 4, 4};
    t = least_squares_trend(flat, 3);
    EXPECT_FLOAT_EQ(t.slope, 0.0f);
    EXPECT_FLOAT_EQ(t.intercept, 4.0f);
    // With one point the usual denominator, n * sum(t * t) - sum(t) squared, is 1 - 1 = 0. The
    // expected result is a level line through the value.
    t = least_squares_trend(flat, 1);  // one point: no slope
    EXPECT_FLOAT_EQ(t.slope, 0.0f);
    EXPECT_FLOAT_EQ(t.intercept, 4.0f);
}

// ---- the control-limit types -----------------------------------------------------------

TEST(RunLimitTypes, CentreAndSigmaFollowTheOptions) {
    const float x[] = {1, 2, 3};
    options_config o{};
    set_options_defaults(o);
    o.process_mean = 10.0f;
    o.process_sigma = 0.5f;
    struct Case { const char* type; float centre, sigma; bool lines; };
    // TABLE gives the same centre and sigma as SIGMA(N-1) and differs only in drawing no limit
    // lines. User Defined takes both numbers from the options and ignores the data, whose mean is
    // 2 and whose squared deviations add up to 2.
    const Case cases[] = {
        {"TABLE", 2.0f, 1.0f, false},
        {"SIGMA(N-1)", 2.0f, 1.0f, true},
        {"SIGMA(N)", 2.0f, std::sqrt(2.0f / 3.0f), true},
        {"User Defined", 10.0f, 0.5f, true},
        {"user defined", 2.0f, 1.0f, false},  // the words are compared exactly; unknown is TABLE
        {"", 2.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        std::snprintf(o.control_limit_type, sizeof o.control_limit_type, "%s", c.type);
        const centre_and_sigma cs = run_centre_and_sigma(x, 3, &o);
        EXPECT_FLOAT_EQ(cs.centre, c.centre) << c.type;
        EXPECT_FLOAT_EQ(cs.sigma, c.sigma) << c.type;
        EXPECT_EQ(run_limit_lines_drawn(&o), c.lines) << c.type;
    }
    // Without options the chart uses the defaults.
    EXPECT_FLOAT_EQ(run_centre_and_sigma(x, 3, nullptr).sigma, 1.0f);
    EXPECT_FALSE(run_limit_lines_drawn(nullptr));
    // A user sigma typed negative counts by its size; one that is no number gives the data's.
    std::snprintf(o.control_limit_type, sizeof o.control_limit_type, "User Defined");
    o.process_sigma = -0.5f;
    EXPECT_FLOAT_EQ(run_centre_and_sigma(x, 3, &o).sigma, 0.5f);
    // A NaN sigma discards the user's mean as well: the centre goes back to 2, the mean of the
    // data, and not to the 10 still in process_mean.
    o.process_sigma = NAN;
    EXPECT_FLOAT_EQ(run_centre_and_sigma(x, 3, &o).centre, 2.0f);
    EXPECT_FLOAT_EQ(run_centre_and_sigma(x, 3, &o).sigma, 1.0f);
}

TEST_F(RunChart, UserMeanAndSigmaSetTheLinesWhateverTheData) {
    limit_type("User Defined");
    options.process_mean = 50.0f;
    options.process_sigma = 2.0f;
    write("far.dat", run_data({"10", "11", "12", "13"}));
    ASSERT_EQ(setup("far.dat"), 1);
    const ChartRecord r = record_of("mlox.cht");
    EXPECT_EQ(r.get(centre_label), "X = 50.0 ");
    EXPECT_EQ(r.get(upper_label), "+3\xe5 (56) ");
    EXPECT_EQ(r.get(lower_label), "-3\xe5 (44) ");
    // The points lie 20 sigma below the centre: the scale widens until the farthest is on
    // the band's edge.
    const int yc = r.get(centre_y), band = yc - r.get(title_bottom);
    // The farthest value is 10, and (50 - 10) / 2 = 20 sigma, so one sigma gets a twentieth of the
    // band, cut down to whole pixels.
    EXPECT_EQ(r.get(sigma_pixels), static_cast<int>(band / 20.0));
    // Cutting the scale to whole pixels loses less than one pixel per sigma, which over 20 sigma
    // adds up to less than 20. That is where the tolerance comes from.
    EXPECT_NEAR(r.get(point_y, 0), yc + band, 20);
    EXPECT_LE(r.get(point_y, 0), r.get(area_bottom));
}

// No call to limit_type here, so the chart is made without options and falls back to the defaults,
// which means TABLE.
TEST_F(RunChart, ConstantMeasurementsWithTable) {
    write("same.dat", run_data(std::vector<std::string>(8, "3.25")));
    ASSERT_EQ(setup("same.dat"), 1);
    const ChartRecord r = record_of("mlox.cht");
    // Equal values have no spread, yet the record holds 1, which keeps divisions by sigma defined.
    // The labels still show the zero spread: both limits read 3.25, not 6.25 and 0.25.
    EXPECT_EQ(r.get(sigma), 1.0f);
    EXPECT_EQ(r.get(upper_label), "+3\xe5 (3.25) ");
    EXPECT_EQ(r.get(lower_label), "-3\xe5 (3.25) ");
    EXPECT_EQ(r.get(trend_slope), 0.0f);
    // Each point equals the centre, so it must lie on the centre line whatever the scale.
    for (int j = 0; j < 8; ++j) EXPECT_EQ(r.get(point_y, j), r.get(centre_y));
}

TEST_F(RunChart, APointEightSigmaOutLiesOnTheBandsEdge) {
    limit_type("User Defined");
    options.process_mean = 0.0f;
    options.process_sigma = 1.0f;
    write("eight.dat", run_data({"0", "1", "8", "-1"}));
    ASSERT_EQ(setup("eight.dat"), 1);
    const ChartRecord r = record_of("mlox.cht");
    const int yc = r.get(centre_y), top = r.get(title_bottom);
    // The centre line lies halfway between the bottom of the title and row 479.
    EXPECT_EQ(yc, (top + 479) / 2);
    EXPECT_EQ(r.get(sigma_pixels), (yc - top) / 8);
    // Index 2 is the value 8. Rows grow downwards, so a value above the centre gets a smaller y.
    EXPECT_EQ(r.get(point_y, 2), yc - 8 * r.get(sigma_pixels));
    // The scale is rounded down, so eight times it cannot exceed the band; rounding up could push
    // the point into the title.
    EXPECT_LE(yc - r.get(point_y, 2), yc - top);
}

// ---- the raw data check ----------------------------------------------------------------

TEST_F(RunChart, RawDataCheckCases) {
    struct Case { const char* what; std::string text; int expect; };
    std::string binary(300, '\0');
    // 37 is odd, so the first 256 bytes run through each byte value once, zero and control
    // characters included.
    for (int i = 0; i < 300; ++i) binary[i] = static_cast<char>(i * 37);
    // The accepted counts are 2 to 99, tested on both sides of each end. Exponents and tabs are
    // refused although ordinary number parsing would take them, while the header lines may hold
    // any words, digits and quotes.
    const Case cases[] = {
        {"1 value", run_data({"5"}), 0},
        {"2 values", run_data({"5", "6"}), 1},
        {"99 values", run_data(sample_values(99)), 1},
        {"100 values", run_data(sample_values(100)), 0},
        {"a letter", run_data({"5", "6x", "7"}), 0},
        {"an exponent", run_data({"5", "6e1", "7"}), 0},
        {"a lone sign", run_data({"5", "-", "7"}), 0},
        {"a lone point", run_data({"5", ".", "7"}), 0},
        {"a tab", "T\nS\nV\nH\n5\t6 7\n", 0},
        {"a header of any words", run_data({"5", "6"}, "Bore: 42 mm, \"H-220\"\nLathe #4 (night)\nmm\nPart\n"), 1},
        {"header only", "T\nS\nV\nH\n", 0},
        {"empty file", "", 0},
        {"binary file", binary, 0},
    };
    for (const Case& c : cases) {
        write("case.dat", c.text);
        EXPECT_EQ(check_raw_data("case.dat", "RUN"), c.expect) << c.what;
    }
    {
        // The block closes the stream before the check reads the file; otherwise the last part
        // could still be in the buffer.
        std::ofstream f("huge.dat", std::ios::binary);
        f << "T\nS\nV\nH\n";
        const std::string chunk(1 << 20, ' ');
        // Fifty chunks of 1 MiB put the numbers behind more than 50 million blanks.
        for (int i = 0; i < 50; ++i) f << chunk;
        for (int i = 0; i < 200; ++i) f << "12.5 ";
    }
    EXPECT_EQ(check_raw_data("huge.dat", "RUN"), 0);
    // This file skips check_raw_data on purpose: set-up has to refuse 120 values by itself.
    write("many.dat", run_data(sample_values(120)));
    EXPECT_EQ(setup("many.dat"), chart_data_unusable) << "a file changed after its check is not charted";
}

// ---- the set-up ------------------------------------------------------------------------

TEST_F(RunChart, RecordFieldsLieAtTheirOffsets) {
    // The listed fields start at byte 10 and must follow one another without gap or overlap up to
    // record_bytes. The literal offsets further down do not use the field table, so a shift that
    // keeps the table consistent still fails.
    std::size_t at = 10;
    for (const field_info& f : fields) {
        EXPECT_EQ(f.offset, at) << f.name;
        at = f.offset + f.bytes;
    }
    EXPECT_EQ(at, record_bytes);

    limit_type("SIGMA(N-1)");
    options.upper_spec = 10.5f;
    options.lower_spec = 9.5f;
    write("bore.dat", run_data(sample_values(30)));
    ASSERT_EQ(setup("bore.dat", "chart.cht"), 1);
    const std::vector<std::uint8_t> b = bytes_of("chart.cht");
    ASSERT_EQ(b.size(), 1447u);
    EXPECT_EQ(rec::get_text(b, 10, 20), "bore.dat");
    EXPECT_EQ(rec::get_text(b, 30, 20), "chart.cht");
    EXPECT_EQ(rec::get_i16(b, 50), 1);
    EXPECT_EQ(rec::get_i16(b, 52), 30);
    EXPECT_FLOAT_EQ(rec::get_f32(b, 54 + 4 * 1), 10.26f);
    EXPECT_EQ(rec::get_i16(b, 862), 2);
    EXPECT_EQ(rec::get_i16(b, 880), 639);
    EXPECT_EQ(rec::get_i16(b, 886), 639);  // area_right
    EXPECT_EQ(rec::get_i16(b, 890), 479);  // area_bottom
    EXPECT_EQ(rec::get_text(b, 970, 50), "Press Any Key");
    EXPECT_EQ(rec::get_text(b, 1020, 50), "RUN CHART");
    EXPECT_EQ(rec::get_text(b, 1070, 81), "Bore");
    EXPECT_EQ(rec::get_text(b, 1315, 81), "Part");
    const float m = rec::get_f32(b, 454), s = rec::get_f32(b, 458);
    const int yc = rec::get_i16(b, 1441), p = rec::get_i16(b, 1439), x0 = rec::get_i16(b, 1443);
    const int step = rec::get_i16(b, 1437), tb = rec::get_i16(b, 892);
    EXPECT_EQ(yc, (tb + 479) / 2);
    EXPECT_EQ(rec::get_i16(b, 1445), 639 - x0);
    // Dividing by 31 for 30 points leaves at least one step free between the last point and column
    // 639.
    EXPECT_EQ(step, (639 - x0) / 31);
    // Limit lines in the record's order: +1, -1, +2, -2, +3, -3 sigma.
    const int want[] = {yc - p, yc + p, yc - 2 * p, yc + 2 * p, yc - 3 * p, yc + 3 * p};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rec::get_i16(b, 954 + 2 * i), want[i]) << i;
    // Tolerance lines computed whether shown or not.
    EXPECT_EQ(rec::get_i16(b, 966), static_cast<int>(yc - (10.5f - m) * p / s));
    // A value v maps to row yc - (v - m) * p / s, cut to a whole number. Keep the float type and
    // the order of operations, because a different rounding can move the result by a pixel.
    EXPECT_EQ(rec::get_i16(b, 968), static_cast<int>(yc - (9.5f - m) * p / s));
    // The first point stands one step right of the axis, not on it.
    for (int j = 0; j < 30; ++j) EXPECT_EQ(rec::get_i16(b, 462 + 2 * j), x0 + step * (j + 1));
    // The trend line runs from the first point's x to the last one's.
    const float a = rec::get_f32(b, 864), slope = rec::get_f32(b, 868);
    EXPECT_EQ(rec::get_i16(b, 872), x0 + step);
    // The line's value at t = 1 is a + slope; the other end uses t = 30.
    EXPECT_EQ(rec::get_i16(b, 874), static_cast<int>(yc - (a + slope - m) * p / s));
    EXPECT_EQ(rec::get_i16(b, 876), 30 * step + x0);
    EXPECT_EQ(rec::get_i16(b, 878), static_cast<int>(yc - (30 * slope + a - m) * p / s));
    chart_series series;
    ASSERT_EQ(read_plotted_series("RUN", "chart.cht", series), 1);
    EXPECT_EQ(series.extra_charts, 0);
    EXPECT_EQ(series.point_count, 30);
    EXPECT_FLOAT_EQ(series.first.centre, m);
    // The series read back carries a sigma for each point; on this chart the last one must equal
    // the single sigma of the record.
    EXPECT_FLOAT_EQ(series.first.sigma[29], s);
}

// ---- the display -----------------------------------------------------------------------

TEST_F(RunChart, LimitLinesToleranceLinesAndTrendAsTheOptionsSay) {
    write("bore.dat", run_data(sample_values(30)));
    struct Case { const char* type; bool specs, regression; };
    const Case cases[] = {
        {"TABLE", false, false}, {"SIGMA(N)", false, false}, {"SIGMA(N-1)", true, false},
        {"User Defined", false, true}, {"TABLE", true, true},
    };
    options.process_mean = 10.2f;
    options.process_sigma = 0.1f;
    options.upper_spec = 10.45f;
    options.lower_spec = 9.95f;
    for (const Case& c : cases) {
        limit_type(c.type);
        options.show_specs = c.specs;
        // The regression line is switched by this global and not by a member of the options.
        active_regression_line = c.regression;
        const platform::Framebuffer page = drawn("bore.dat");
        const ChartRecord r = record_of("mlox.cht");
        const bool lines = std::string(c.type) != "TABLE";
        // Entries 4 and 5 of limit_y are the +3 and -3 sigma lines. Comparing the threshold test
        // with a bool checks both ways: a line that should be absent must leave at most 100 red
        // pixels on its row.
        EXPECT_EQ(count_on_row(page, r, r.get(limit_y, 4), platform::RED) > 100, lines) << c.type;
        EXPECT_EQ(count_on_row(page, r, r.get(limit_y, 5), platform::RED) > 100, lines) << c.type;
        EXPECT_EQ(count_on_row(page, r, r.get(upper_spec_y), platform::WHITE) > 300, c.specs) << c.type;
        EXPECT_EQ(count_on_row(page, r, r.get(lower_spec_y), platform::WHITE) > 300, c.specs) << c.type;
        // Yellow is counted over the whole page because a sloping trend line has no single row to
        // look at.
        int yellow = 0;
        for (std::uint8_t px : page.pixels) yellow += px == platform::YELLOW;
        EXPECT_EQ(yellow > 200, c.regression) << c.type;
    }
}

TEST_F(RunChart, HighlightIgnoresTheMarkAndAlwaysShowsTheMessage) {
    write("bore.dat", run_data(sample_values(30)));
    for (const char* mark : {"X", "R", ""}) {
        ASSERT_EQ(setup("bore.dat"), 1);
        console->key(' ');
        ASSERT_EQ(show_chart("RUN", "mlox.cht", 4, 9, mark, "run", 0), 1);
        platform::Framebuffer page;
        ASSERT_TRUE(platform::read_png(pages().back().string(), page));
        const ChartRecord r = record_of("mlox.cht");
        // Integer division: 639 / 200 is 3, so the reach is 5 pixels.
        const int reach = 639 / 200 + 2;
        EXPECT_EQ(ringed_points(page, r, point_x, point_y, 30, 0, reach), marked_range(30, 4, 9)) << mark;
        bool message = false;
        const int y = r.get(title_bottom) + 3;
        // One yellow pixel in the middle columns, three rows below the title, is enough; the
        // wording of the message is not compared.
        for (int x = 300; x < 340; ++x) message = message || page.at(x, y) == platform::YELLOW;
        EXPECT_TRUE(message) << mark;
    }
}

// ---- reading chart files back ----------------------------------------------------------

TEST_F(RunChart, DamagedChartFilesAreReportedNotDrawn) {
    write("good.dat", run_data(sample_values(20)));
    ASSERT_EQ(setup("good.dat"), 1);
    const std::vector<std::uint8_t> good = bytes_of("mlox.cht");
    // Each call starts again from the sound record, so a case has just the one damaged field.
    auto with = [&](std::size_t off, std::int16_t v) {
        std::vector<std::uint8_t> b = good;
        rec::put_i16(b, off, v);
        return std::string(b.begin(), b.end());
    };
    // Offset 52 is the point count, tried just outside both ends of 2 to 99 and below zero; 50 is
    // the head, which is 1 in a sound record.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"short", std::string(good.begin(), good.begin() + 900)},
        {"an XMR chart's size", std::string(2279, '\1')},
        {"101 points", with(52, 101)},
        {"one point", with(52, 1)},
        {"negative count", with(52, -100)},
        {"title size -1", with(1151, -1)},
        {"head not 1", with(50, 256)},
    };
    for (const auto& [what, bytes] : cases) {
        write("bad.cht", bytes);
        console->key(' ');
        EXPECT_EQ(show_chart("RUN", "bad.cht", 0, 0, "", "", 0), chart_file_unreadable) << what;
        // The second reader is a separate call and gets its own key.
        console->key(' ');
        chart_series s;
        EXPECT_EQ(read_plotted_series("RUN", "bad.cht", s), chart_file_unreadable) << what;
        EXPECT_TRUE(screen_shows("ERROR!! file \"bad.cht\" is not a sound RUN chart file")) << what;
        // Without clearing, the message left by this case would satisfy the screen check of the
        // next one.
        platform::clrscr();
    }
    // Checked once after the loop: none of the refused files may have produced a page.
    EXPECT_TRUE(pages().empty());
}

// ---- the search ------------------------------------------------------------------------

TEST_F(RunChart, ToolWearIsFoundAsARisingTrendAndShown) {
    std::filesystem::copy_file(QVZ_TEST_DATA "/charts/bore_wear.dat", "bore.dat");
    ASSERT_EQ(setup("bore.dat"), 1);
    for (bool long_search : {false, true}) {
        const std::vector<found_pattern> found = search_chart("RUN", long_search);
        const std::string all = text_of(found);
        // A run chart has a single plotted series, so nothing may be reported under R.
        EXPECT_TRUE(overlapping(found, "R", "", 1, 99).empty()) << all;
        const auto rising = overlapping(found, "X", "inc_trend", 1, 48);
        // ASSERT, because rising[0] is read next and would be out of bounds on an empty result.
        ASSERT_FALSE(rising.empty()) << all;
        // Overlapping 1 to 48 is not enough: the trend must also end by point 48.
        EXPECT_LE(rising[0].last, 48) << all;
        console->key(' ');
        ASSERT_EQ(show_chart("RUN", "mlox.cht", rising[0].first, rising[0].last, "X", "", 0), 1);
        platform::Framebuffer page;
        ASSERT_TRUE(platform::read_png(pages().back().string(), page));
        const ChartRecord r = record_of("mlox.cht");
        // The rings must cover exactly the range the search reported, which ties the search's
        // point numbers to those of the display.
        EXPECT_EQ(ringed_points(page, r, point_x, point_y, 60, 0, 5), marked_range(60, rising[0].first, rising[0].last))
            << all;
    }
}
