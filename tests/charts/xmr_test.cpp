// The individuals and moving range chart: limits against a published example, the raw data
// check, the record at its offsets, its edge cases, damaged chart files, the highlight rules
// and the pattern search of both charts.
#include <gtest/gtest.h>

#include <cmath>

#include "chart_fixture.h"
#include "charts/chart_file.h"
#include "charts/control/xmr.h"
#include "control_support.h"
#include "platform/record.h"

namespace rec = platform::rec;
using namespace xmr;
using namespace control_test;

namespace {

// Fixes the chart type to XMR. The default chart file is mlox.cht, the name that the record checks
// and the display tests below read back, so a test that passes another name has to read that file
// itself.
std::int16_t setup(const char* raw, const char* chart = "mlox.cht") { return setup_chart("XMR", raw, chart, 0); }

// Four header lines, then the values, ten to a line.
std::string xmr_data(const std::vector<std::string>& values, const std::string& head = "Viscosity\nR-3\nmPa s\nBatch\n") {
    std::string s = head;
    // Every tenth value ends its line: at i = 9, (9 + 1) % 10 is 0 and a line end follows instead
    // of a blank. The return adds one more line end, so 20 values leave an empty last line and 25
    // values end in a blank and a line end.
    for (std::size_t i = 0; i < values.size(); ++i) s += values[i] + ((i + 1) % 10 ? " " : "\n");
    return s + "\n";
}

}  // namespace

// ---- published example -----------------------------------------------------------------

// Montgomery, "Introduction to Statistical Quality Control", Example 6.5: the weekly cost of
// processing mortgage loan applications, 20 weeks. Published: x-bar = 300.5, MR-bar = 7.79;
// individuals UCL 321.22, LCL 279.78; moving range UCL 25.45 (D4 = 3.267), LCL 0. The book
// estimates sigma as MR-bar / d2, as this chart does (a median moving range is not used).
// The book gives the moving range chart's lower limit as 0 (D3 = 0); this chart keeps the
// computed MR-bar - 3 sigma, which is below zero.
TEST_F(ChartDir, LoanCostLimitsMatchTheTextbook) {
    // The test data macro has to be a string literal, since it is joined to the path by literal
    // concatenation.
    std::filesystem::copy_file(QVZ_TEST_DATA "/charts/loan.dat", "loan.dat");
    ASSERT_EQ(check_raw_data("loan.dat", "XMR"), 1);
    ASSERT_EQ(setup("loan.dat"), 1);
    const ChartRecord r = record_of("mlox.cht");
    EXPECT_EQ(r.get(value_count), 20);
    EXPECT_EQ(r.get(range_span), 2);
    EXPECT_FLOAT_EQ(r.get(mean), 300.5f);
    // The book rounds to two decimals, hence half a unit of the last place as tolerance.
    EXPECT_NEAR(r.get(mean_moving_range), 7.79, 0.005);
    const float m = r.get(mean), sx = r.get(sigma_x), mr = r.get(mean_moving_range), smr = r.get(sigma_mr);
    // Worked through: 7.79 / 1.128 gives a sigma of 6.906, three of them are 20.72, and 300.5 +
    // 20.72 = 321.22.
    EXPECT_NEAR(m + 3 * sx, 321.22, 0.01);
    EXPECT_NEAR(m - 3 * sx, 279.78, 0.01);
    EXPECT_NEAR(mr + 3 * smr, 25.45, 0.01);
    EXPECT_LT(mr - 3 * smr, 0.0f);
    // Labels carry one decimal more than the data.
    EXPECT_EQ(r.get(ucl_label), "UCL(321.2) ");
    EXPECT_EQ(r.get(lcl_label), "LCL(279.8) ");
    EXPECT_EQ(r.get(centre_label), "X = 300.5 ");
    EXPECT_EQ(r.get(mr_ucl_label), "UCL(25.5) ");
    EXPECT_EQ(r.get(mr_centre_label), "R = 7.8 ");
    // The upper limit lies 25.45 - 7.79 = 17.66 above the mean range, so the lower one is 7.79 -
    // 17.66 = -9.87, shown as -9.9.
    EXPECT_EQ(r.get(mr_lcl_label), "LCL(-9.9) ");
    // Screen rows count downward, so a larger y lies below the zero line. Entry 5 is the -3 sigma
    // line.
    EXPECT_GT(r.get(mr_limit_y, 5), r.get(zero_y)) << "the lower limit is not raised to the zero line";
    chart_series s;
    ASSERT_EQ(read_plotted_series("XMR", "mlox.cht", s), 1);
    EXPECT_EQ(s.extra_charts, 1);
    EXPECT_EQ(s.point_count, 20);
    // The first value has no predecessor. Its range is held as 0 to keep both series the same
    // length and in step, so the first real difference is at index 1.
    EXPECT_FLOAT_EQ(s.second.values[0], 0.0f);
    EXPECT_FLOAT_EQ(s.second.values[1], 22.0f);
    EXPECT_FLOAT_EQ(s.second.centre, mr);
}

// Works the statistics by hand. The ranges add up to 20 and are divided by the 19 real
// differences, not by 20, giving 1.0526; times 2.66 / 3 that is a sigma of 0.933. The mean is (19
// * 5 + 15) / 20 = 5.5. Counts of 2 and 101 must be refused with 0, the latter before any value is
// read, as x holds only 20.
TEST(XmrStatistics, OneValueAboveAConstantSeries) {
    // Twenty values of 5 with one 15 in the middle: two moving ranges of 10.
    std::vector<float> x(20, 5.0f);
    x[9] = 15.0f;
    moving_range_stats s;
    ASSERT_EQ(moving_range_statistics(x.data(), 20, s), 20);
    EXPECT_FLOAT_EQ(s.moving_ranges[0], 0.0f);
    EXPECT_FLOAT_EQ(s.moving_ranges[9], 10.0f);
    EXPECT_FLOAT_EQ(s.moving_ranges[10], 10.0f);
    EXPECT_FLOAT_EQ(s.mean_moving_range, 20.0f / 19);
    EXPECT_FLOAT_EQ(sigmas_from_mean_moving_range(s.mean_moving_range).sigma_x,
                    static_cast<float>(20.0f / 19 * 2.66 / 3.0));
    EXPECT_FLOAT_EQ(s.mean, 5.5f);
    EXPECT_EQ(moving_range_statistics(x.data(), 2, s), 0);
    EXPECT_EQ(moving_range_statistics(x.data(), 101, s), 0);
}

// ---- the raw data check ----------------------------------------------------------------

TEST_F(ChartDir, XmrRawDataCheckCases) {
    struct Case { const char* what; std::string text; int expect; };
    const std::string empty_head = "\n\n\n\n";
    std::string binary(300, '\0');
    // 37 is odd, so i * 37 runs through all 256 byte values before it repeats. The 300 bytes
    // therefore include zero bytes, line ends and control characters.
    for (int i = 0; i < 300; ++i) binary[i] = static_cast<char>(i * 37);
    // The accepted counts are pinned from both sides: 3 and 99 pass, 2 and 100 do not. The other
    // texts mostly hold enough values, so that a refusal comes from their form and not from their
    // number.
    const Case cases[] = {
        {"four empty header lines and 3 values", xmr_data(sample_values(3), empty_head), 1},
        {"2 values", xmr_data(sample_values(2), empty_head), 0},
        {"99 values", xmr_data(sample_values(99)), 1},
        {"100 values", xmr_data(sample_values(100)), 0},
        // The header's words are no measurements.
        {"2 values under a wordy header", xmr_data(sample_values(2), "Batch viscosity of resin PX-40\nR 3\nmPa s\nBatch\n"), 0},
        {"a word among the values", xmr_data({"1250", "n/a", "1248", "1251"}), 0},
        {"an exponent", xmr_data({"1250", "1.2e3", "1248", "1251"}), 0},
        {"a lone sign", xmr_data({"1250", "-", "1248", "1251"}), 0},
        {"two points", xmr_data({"1250", "12.5.1", "1248", "1251"}), 0},
        {"a tab", "T\nS\nV\nH\n1250\t1248 1251 1249\n", 0},
        {"negative values", xmr_data({"-1.5", "-2.25", "+0.5"}), 1},
        {"DOS line ends", "T\r\nS\r\nV\r\nH\r\n1 2\r\n3\r\n", 1},
        {"header only", "T\nS\nV\nH\n", 0},
        {"missing header lines", "1 2 3 4 5\n", 0},
        {"empty file", "", 0},
        {"binary file", binary, 0},
    };
    for (const Case& c : cases) {
        write("case.dat", c.text);
        EXPECT_EQ(check_raw_data("case.dat", "XMR"), c.expect) << c.what;
    }
    {
        // The inner block closes the stream, so the whole file is on disk before the check opens
        // it.
        std::ofstream f("huge.dat", std::ios::binary);
        f << "T\nS\nV\nH\n";
        // Fifty chunks of 1 MiB put 50 MiB of blanks before the values. The 200 values are
        // themselves over the limit, so 0 is the right answer however far the check reads.
        const std::string chunk(1 << 20, ' ');
        for (int i = 0; i < 50; ++i) f << chunk;
        for (int i = 0; i < 200; ++i) f << "12.5 ";
    }
    EXPECT_EQ(check_raw_data("huge.dat", "XMR"), 0);
    write("many.dat", xmr_data(sample_values(150)));
    // Set-up is called here without the check before it, so it has to find the excess of values by
    // itself.
    EXPECT_EQ(setup("many.dat"), chart_data_unusable) << "a file changed after its check is not charted";
    // A missing or an empty chart file both pass. The existence test must come first, because
    // file_size throws for a missing file.
    EXPECT_FALSE(std::filesystem::exists("mlox.cht") && std::filesystem::file_size("mlox.cht") > 0);
}

// ---- the set-up ------------------------------------------------------------------------

TEST_F(ChartDir, XmrRecordFieldsLieAtTheirOffsets) {
    // Walks the field table in order: the first field starts at byte 10, each next one where the
    // one before ends, and the last ends at the record's size. A gap, an overlap or a wrong order
    // fails at the field concerned.
    std::size_t at = 10;
    for (const field_info& f : fields) {
        EXPECT_EQ(f.offset, at) << f.name;
        at = f.offset + f.bytes;
    }
    EXPECT_EQ(at, record_bytes);

    write("v.dat", xmr_data(sample_values(30)));
    ASSERT_EQ(setup("v.dat", "chart.cht"), 1);
    const std::vector<std::uint8_t> b = bytes_of("chart.cht");
    // From here on sizes and offsets are plain numbers, not taken from the field table, so that a
    // change to the table which alters the file format is noticed even when the table still agrees
    // with itself.
    ASSERT_EQ(b.size(), 2279u);
    EXPECT_EQ(rec::get_text(b, 10, 20), "v.dat");
    EXPECT_EQ(rec::get_i16(b, 50), 1);
    EXPECT_EQ(rec::get_i16(b, 52), 2);
    EXPECT_EQ(rec::get_i16(b, 54), 30);
    // The values are four-byte floats from byte 64, so the thirtieth is at 64 + 4 * 29 = 180.
    EXPECT_FLOAT_EQ(rec::get_f32(b, 64 + 4 * 29), std::strtof(sample_values(30)[29].c_str(), nullptr));
    EXPECT_FLOAT_EQ(rec::get_f32(b, 864), 0.0f);
    EXPECT_EQ(rec::get_i16(b, 1672), 2);    // d
    EXPECT_EQ(rec::get_i16(b, 1684), 639);  // area_right
    const int tb = rec::get_i16(b, 1686);
    EXPECT_EQ(rec::get_i16(b, 1694), (479 - tb) / 2);
    EXPECT_EQ(rec::get_i16(b, 1702), 479);
    EXPECT_EQ(rec::get_text(b, 1848, 50), "Press Any Key");
    EXPECT_EQ(rec::get_text(b, 1898, 81), "Viscosity");
    EXPECT_EQ(rec::get_text(b, 2224, 41), "XMR Chart");
    const int x0 = rec::get_i16(b, 2273), step = rec::get_i16(b, 2265), yc = rec::get_i16(b, 2271);
    // The drawing area below the title is halved between the two charts, and the centre line is in
    // the middle of a half. With tb = 39 a half is 220 rows high and yc is 110, counted from the
    // top of that half.
    EXPECT_EQ(yc, (479 - tb) / 4);
    // Thirty points get 31 steps, which keeps the last point off the right edge. With x0 = 81 the
    // step is 558 / 31 = 18 and the last point is at 621, left of 639.
    EXPECT_EQ(step, (639 - x0) / 31);
    for (int j = 0; j < 30; ++j) {
        EXPECT_EQ(rec::get_i16(b, 464 + 2 * j), x0 + step * (j + 1));
        EXPECT_EQ(rec::get_i16(b, 1272 + 2 * j), x0 + step * (j + 1));
    }
    // Limit lines in the record's order: +1, -1, +2, -2, +3, -3 sigma.
    const int p = rec::get_i16(b, 2267), pr = rec::get_i16(b, 2269);
    // p is the number of rows per sigma. Rows count downward, so a limit above the mean has the
    // smaller y.
    const int want[] = {yc - p, yc + p, yc - 2 * p, yc + 2 * p, yc - 3 * p, yc + 3 * p};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rec::get_i16(b, 1824 + 2 * i), want[i]) << i;
    // The moving range lines follow the six lines of the first chart, at 1824 + 12 = 1836; eight
    // bytes on is the fifth, +3 sigma. It uses the same yc but its own rows per sigma.
    EXPECT_EQ(rec::get_i16(b, 1836 + 8), yc - 3 * pr);
    // The first moving range is 0 and lies on the zero line.
    EXPECT_EQ(rec::get_i16(b, 1472), rec::get_i16(b, 2275));
}

// Without any spread sigma would be 0 and nothing could be scaled by it, so the record holds 1
// instead. That 1 must not reach the labels: the upper limit reads 4.250, not 4.250 + 3. The
// points lie on the centre lines, as each value equals its mean.
TEST_F(ChartDir, XmrEqualMeasurementsScaleWithSigmaOne) {
    write("same.dat", xmr_data(std::vector<std::string>(12, "4.25")));
    ASSERT_EQ(setup("same.dat"), 1);
    const ChartRecord r = record_of("mlox.cht");
    EXPECT_EQ(r.get(mean_moving_range), 0.0f);
    EXPECT_EQ(r.get(sigma_x), 1.0f);
    EXPECT_EQ(r.get(sigma_mr), 1.0f);
    EXPECT_EQ(r.get(ucl_label), "UCL(4.250) ");
    EXPECT_EQ(r.get(mr_ucl_label), "UCL(0.000) ");
    for (int j = 0; j < 12; ++j) {
        EXPECT_EQ(r.get(point_y, j), r.get(centre_y));
        EXPECT_EQ(r.get(range_y, j), r.get(centre_y));
    }
}

// ---- reading chart files back ----------------------------------------------------------

TEST_F(ChartDir, XmrDamagedChartFilesAreReportedNotDrawn) {
    write("good.dat", xmr_data(sample_values(25)));
    ASSERT_EQ(setup("good.dat"), 1);
    const std::vector<std::uint8_t> good = bytes_of("mlox.cht");
    // Alters one 16-bit field in a copy of the sound file, so that a refusal can only come from
    // that field.
    auto with = [&](std::size_t off, std::int16_t v) {
        std::vector<std::uint8_t> b = good;
        rec::put_i16(b, off, v);
        return std::string(b.begin(), b.end());
    };
    // The offsets are those checked in the record test: 50 head, 52 span, 54 count, 1672 decimals.
    // The value array from 64 to 464 has room for 100 floats, so a count of 101 would run past it.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"short", std::string(good.begin(), good.begin() + 1000)},
        {"a run chart's size", std::string(1447, '\1')},
        {"101 measurements", with(54, 101)},
        {"negative count", with(54, -5)},
        {"2 measurements", with(54, 2)},
        {"span 3", with(52, 3)},
        {"decimals 9", with(1672, 9)},
        {"head not 1", with(50, 2)},
    };
    for (const auto& [what, bytes] : cases) {
        write("bad.cht", bytes);
        // Both calls report the damage in a message that waits for a key, so one is queued ahead
        // of each.
        console->key(' ');
        EXPECT_EQ(show_chart("XMR", "bad.cht", 0, 0, "", "", 0), chart_file_unreadable) << what;
        console->key(' ');
        chart_series s;
        EXPECT_EQ(read_plotted_series("XMR", "bad.cht", s), chart_file_unreadable) << what;
        EXPECT_TRUE(screen_shows("ERROR!! file \"bad.cht\" is not a sound XMR chart file")) << what;
        // Clears the message, so that it can't satisfy the next case's check.
        platform::clrscr();
    }
    EXPECT_TRUE(pages().empty());
}

// ---- the display and the search --------------------------------------------------------

class XmrChart : public ChartDir {
protected:
    // Reads the newest captured page and tells which points of one chart are ringed. Any letter
    // but X means the lower chart.
    std::vector<bool> rings(char chart) {
        platform::Framebuffer page;
        EXPECT_TRUE(platform::read_png(pages().back().string(), page));
        const ChartRecord r = record_of("mlox.cht");
        const int top = r.get(title_bottom), bottom = r.get(area_bottom);
        // Stored y values count from the top of their own half, so the half's first row has to be
        // added. With top 39 and bottom 479 the lower half starts at 479 - 220 = 259.
        const int origin = chart == 'X' ? top : bottom - (bottom - top) / 2;
        // The search distance grows with the width of the area: 639 columns give 3 + 2 = 5.
        const int reach = (r.get(area_right) - r.get(area_left)) / 200 + 2;
        return ringed_points(page, r, chart == 'X' ? point_x : range_x, chart == 'X' ? point_y : range_y,
                             r.get(value_count), origin, reach);
    }
    // The key is queued first, as the chart waits for one. A failed assertion here leaves only
    // this helper; the calling test goes on.
    void show(int first, int last, const char* mark) {
        console->key(' ');
        // No message: its yellow text could lie near a high point.
        ASSERT_EQ(show_chart("XMR", "mlox.cht", first, last, mark, "", 0), 1);
    }
};

TEST_F(XmrChart, PlantedPatternsAreFoundOnTheirChartAndShownThere) {
    // 40 batches: batch 12 far above the rest; batches 25 to 35 nearly equal, so their moving
    // ranges run below the mean moving range.
    Noise noise(5);
    std::vector<std::string> v;
    for (int i = 1; i <= 40; ++i) {
        double x = 1250 + (i >= 25 && i <= 35 ? 0.5 : 10.0) * noise.next();
        if (i == 12) x += 80;
        v.push_back(number(x, 1));
    }
    write("plant.dat", xmr_data(v));
    ASSERT_EQ(setup("plant.dat"), 1);
    for (bool long_search : {false, true}) {
        const std::vector<found_pattern> found = search_chart("XMR", long_search);
        const std::string all = text_of(found);
        const auto freak = overlapping(found, "X", "freak_point", 12, 12);
        ASSERT_EQ(freak.size(), 1u) << all;
        // The calm stretch starts at 26, not 25: the range at 25 is the difference from batch 24,
        // which still has the wide scatter.
        const auto calm = overlapping(found, "R", "run", 26, 35);
        ASSERT_FALSE(calm.empty()) << all;
        EXPECT_TRUE(overlapping(found, "X", "freak_point", 26, 35).empty()) << all;
        show(freak[0].first, freak[0].last, freak[0].chart.c_str());
        // The mark belongs to one chart, so the other must stay without rings; the range 0 to 0
        // stands for no point.
        EXPECT_EQ(rings('X'), marked_range(40, 12, 12));
        EXPECT_EQ(rings('R'), marked_range(40, 0, 0));
        show(calm[0].first, calm[0].last, calm[0].chart.c_str());
        EXPECT_EQ(rings('X'), marked_range(40, 0, 0));
        EXPECT_EQ(rings('R'), marked_range(40, calm[0].first, calm[0].last));
    }
}
