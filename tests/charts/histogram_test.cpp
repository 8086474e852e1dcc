// The histogram, frequency polygon and ogive: the class rule, the counting, the record, the
// check and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "chart_fixture.h"
#include "charts/chart_file.h"
#include "charts/diagrams/histogram.h"

namespace {

namespace H = diagrams::histogram;

// Tests the counting of values into classes, first on plain arrays and then through whole chart
// files. values_file and spread build raw data of a chosen size, which is then checked, set up and
// read back as a record whose counts and positions must agree with each other. One record serves
// the HISTOGRAM, POLYGON and CDF displays, so acceptance and refusal are tried under all three
// names. The last tests feed in unusable raw data and chart files damaged one field at a time.
std::string values_file(const std::vector<std::string>& values) {
    std::string s = "Bore Diameter\nLine 1\nDiameter (mm)\nParts\n";
    for (std::size_t i = 0; i < values.size(); ++i) s += values[i] + ((i + 1) % 10 ? " " : "\n");
    return s + "\n";
}

// Gives n repeatable, unsorted values from 20.00 to 24.00 in steps of 0.04. As 37 and 101 share no
// factor, the first 101 values all differ, and then the series repeats. For i = 3, 111 % 101 is
// 10, and 10 / 25 makes 20.40.
std::vector<std::string> spread(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) {
        char b[32];
        std::snprintf(b, sizeof b, "%.2f", 20.0 + ((i * 37) % 101) / 25.0);
        v.push_back(b);
    }
    return v;
}

TEST(HistogramClasses, NumberOfClassesByCount) {
    // The pairs sit on both sides of each step in the rule. The rows from 50 to 90 fit n / 10 + 1
    // (89 gives 9) and those from 200 to 420 fit n / 20 (219 gives 10). For 499 that would be 24,
    // but the count stops at 21.
    const int cases[][2] = {{2, 5},   {49, 5},   {50, 6},   {59, 6},   {60, 7},   {89, 9},   {90, 10},
                            {199, 10}, {200, 10}, {219, 10}, {220, 11}, {419, 20}, {420, 21}, {499, 21}};
    for (const auto& c : cases) EXPECT_EQ(H::classes_for(c[0]), c[1]) << c[0] << " values";
}

TEST(HistogramClasses, CountsAndBoundaries) {
    struct Case {
        const char* what;
        std::vector<float> values;
        std::vector<int> counts;
        std::vector<std::string> labels;  // empty: not checked
    };
    // In the first case the width is (7 - 1) / 5 = 1.2, so the boundaries are 1.0, 2.2, 3.4, 4.6,
    // 5.8 and 7.0. The values 1 and 2 fall in the first class, 6 and 7 in the last, and one value
    // in each class between. Equal values give a width of zero, which must not upset the division
    // into classes.
    const Case cases[] = {
        {"seven values", {1, 2, 3, 4, 5, 6, 7}, {2, 1, 1, 1, 2}, {"1.0", "2.2", "3.4", "4.6", "5.8", "7.0"}},
        {"all equal: the first class holds them", {4, 4, 4}, {3, 0, 0, 0, 0}, {" 4", " 4", " 4", " 4", " 4", " 4"}},
        // With width 2, the values 2 and 4 lie on boundaries and belong to the lower class;
        // the largest lands in the last class.
        {"values on boundaries", {0, 2, 4, 4, 10}, {2, 2, 0, 0, 1}, {"0.0", "2.0", "4.0", "6.0", "8.0", "10.0"}},
        {"two values", {-1.5f, 1.5f}, {1, 0, 0, 0, 1}, {"-1.50", "-0.90", "-0.30", "0.30", "0.90", "1.50"}},
        {"many decimals", {0.000011f, 0.000012f, 0.000016f}, {2, 0, 0, 0, 1}, {}},
    };
    for (const Case& c : cases) {
        const H::classes k = H::classify(c.values.data(), static_cast<int>(c.values.size()));
        // Every case has fewer than 50 values and so gets five classes. The fixed indexes below,
        // with 4 as the last class, rely on that.
        ASSERT_EQ(k.k, 5) << c.what;
        for (int j = 0; j < 5; ++j) EXPECT_EQ(k.count[j], c.counts[j]) << c.what << " class " << j;
        for (std::size_t i = 0; i < c.labels.size(); ++i) EXPECT_EQ(k.label[i], c.labels[i]) << c.what << " " << i;
        EXPECT_EQ(k.cumulative[4], 1.0f) << c.what;
    }
    // Labels of very small widths carry the decimals they need; a boundary too long for its
    // field is written short instead of being cut.
    const float tiny[] = {0.000011f, 0.000012f, 0.000016f};
    EXPECT_EQ(H::classify(tiny, 3).decimals, 8);  // the width is a little under 1e-6 in single precision
    EXPECT_EQ(H::classify(tiny, 3).label[0], "0.00001100");
    // The range of 3e38 still fits a float, whose largest value is about 3.4e38, but a boundary
    // written out in full would need 39 digits.
    const float huge[] = {-1.5e38f, 1.5e38f};
    const H::classes big = H::classify(huge, 2);
    for (const std::string& l : big.label) EXPECT_LT(l.size(), H::label_width);
    EXPECT_EQ(big.label[0], "-1.5e+38");
}

class HistogramChart : public ChartDir {};

TEST_F(HistogramChart, RecordForEachClassRuleCase) {
    // These sizes lie at the edges of the class rule: 5 classes for 2 and 49 values, 6 for 50, 10
    // for 199 and 200, and 21 for 499.
    for (int n : {2, 49, 50, 199, 200, 499}) {
        write("h.dat", values_file(spread(n)));
        ASSERT_EQ(check_raw_data("h.dat", "HISTOGRAM"), 1) << n;
        ASSERT_EQ(setup_chart("HISTOGRAM", "h.dat", "mlox.cht", 0), 1) << n;
        const ChartRecord r = record_of("mlox.cht");
        ASSERT_EQ(r.size(), H::record_bytes);
        const int k = r.get(H::class_count);
        EXPECT_EQ(k, H::classes_for(n));
        EXPECT_EQ(r.get(H::value_count), n);
        int sum = 0, most = 0;
        for (int j = 0; j < k; ++j) {
            sum += r.get(H::frequency, j);
            most = std::max<int>(most, r.get(H::frequency, j));
            // Exact equality is fair here, since the share is a single float division and not a
            // running sum.
            EXPECT_EQ(r.get(H::relative_frequency, j), static_cast<float>(r.get(H::frequency, j)) / n);
        }
        EXPECT_EQ(sum, n);
        EXPECT_EQ(r.get(H::largest_count), most);
        // The ogive ends at 1, at the top of the plot, on the right edge of the last bar.
        EXPECT_NEAR(r.get(H::cumulative_frequency, k - 1), 1.0f, 1e-5f) << n;
        // Adding rounded shares can end a hair away from 1, which may move the point by a pixel.
        // The exact position is therefore asked for only when the sum came out as exactly 1.
        if (r.get(H::cumulative_frequency, k - 1) == 1.0f) {
            EXPECT_EQ(r.get(H::ogive_y, k - 1), r.get(H::plot_top)) << n;
        }
        // The bar positions have one entry more than there are classes; entry k is the right edge
        // of the last bar.
        EXPECT_EQ(r.get(H::ogive_x, k - 1), r.get(H::bar_left, k));
        // The tallest bar reaches the plot top; bars are one width apart from the axis.
        const int width = r.get(H::bar_width);
        // The axis is shared out among k bars and two blank widths, one on each side. With 5
        // classes a bar is a seventh of the axis, rounded down, and the bars start 1 to 5 widths
        // from the origin.
        EXPECT_EQ(width, r.get(H::axis_length) / (k + 2));
        for (int j = 0; j < k; ++j) {
            EXPECT_EQ(r.get(H::bar_left, j), r.get(H::x_origin) + width * (j + 1));
            // Several classes may tie for the largest count, and each of them must reach the top.
            if (r.get(H::frequency, j) == most) {
                EXPECT_EQ(r.get(H::bar_top, j), r.get(H::plot_top));
            }
        }
        char total[40];
        std::snprintf(total, sizeof total, "(Total of %d Data Points)", n);
        EXPECT_EQ(r.get(H::total_text), total);
    }
    // The file left by the last round, with 499 values, is read again for the fixed texts. The two
    // axis labels are the third and fourth header lines that values_file writes.
    const ChartRecord r = record_of("mlox.cht");
    EXPECT_EQ(r.get(H::histogram_name), "HISTOGRAM");
    EXPECT_EQ(r.get(H::polygon_name), "FREQ POLYGON");
    EXPECT_EQ(r.get(H::ogive_name), "CDF or OGIVE");
    EXPECT_EQ(r.get(H::cumulative_caption), "Cumulative Distribution");
    EXPECT_EQ(r.get(H::horizontal_label), "Diameter (mm)");
    EXPECT_EQ(r.get(H::vertical_label), "Parts");
    EXPECT_EQ(r.get(H::bar_depth), 0);
    // The three types share the record; each display draws it.
    for (const char* type : {"HISTOGRAM", "POLYGON", "CDF"}) {
        console->key(' ');
        EXPECT_EQ(show_chart(type, "mlox.cht", 0, 0, "", "", 0), 1) << type;
    }
}

TEST_F(HistogramChart, CheckRefusesWhatCannotBeClassed) {
    struct Case {
        const char* what;
        std::string text;
        int want;
    };
    // A number of 300 digits still fits a double but is far beyond a float.
    const std::string digits(300, '9');
    // In the case of the wide range, -3e38 and 3e38 each fit a float while their difference, 6e38,
    // does not. The counts 2 and 499 are accepted, and their neighbours 1 and 500 are refused.
    const Case cases[] = {
        {"one value", values_file({"3.5"}), 0},
        {"two values", values_file({"3.5", "4"}), 1},
        {"499 values", values_file(spread(499)), 1},
        {"500 values", values_file(spread(500)), 0},
        {"letters", values_file({"3.5", "4", "x"}), 0},
        {"tabs", "a\nb\nc\nd\n3.5\t4\t5\n", 0},
        {"an exponent", values_file({"3.5", "4e2"}), 0},
        {"a number too long for a real", values_file({"3.5", digits}), 0},
        {"a range too wide for a real", values_file({"-3" + std::string(38, '0'), "3" + std::string(38, '0')}), 0},
        {"empty", "", 0},
        {"header only", "a\nb\nc\nd\n", 0},
        {"a lone sign or point", values_file({"-", "+", ".", "2"}), 0},
        {"two points in a value", values_file({"1.2.3", "2"}), 0},
        {"lines ended by CR LF", "a\r\nb\r\nc\r\nd\r\n1 2 3\r\n", 1},
    };
    for (const Case& c : cases) {
        write("h.dat", c.text);
        for (const char* type : {"HISTOGRAM", "POLYGON", "CDF"})
            EXPECT_EQ(check_raw_data("h.dat", type), c.want) << c.what << " as " << type;
    }
    // The fixed seed gives the same junk bytes on every run, so a failure can be repeated.
    std::mt19937 rng(11);
    std::string junk(3000, '\0');
    for (char& ch : junk) ch = static_cast<char>(rng() % 256);
    write("h.dat", junk);
    EXPECT_EQ(check_raw_data("h.dat", "HISTOGRAM"), 0);
    {
        // About 50 MB of lines, each a single number of 1000 digits. The inner block closes the
        // stream, so the file is complete on disk before it is checked.
        std::ofstream big("big.dat", std::ios::binary);
        big << "a\nb\nc\nd\n";
        const std::string line(1000, '1');
        for (int i = 0; i < 50 * 1000; ++i) big << line << "\n";
    }
    EXPECT_EQ(check_raw_data("big.dat", "HISTOGRAM"), 0);
    // A file changed after its check is not charted.
    write("h.dat", values_file({"3.5"}));
    console->key(' ');
    // setup_chart is called without a check before it and has to find for itself that one value is
    // too few.
    EXPECT_EQ(setup_chart("HISTOGRAM", "h.dat", "mlox.cht", 0), chart_data_unusable);
    EXPECT_FALSE(platform::graphics_open());
}

TEST_F(HistogramChart, DamagedChartFilesAreRefused) {
    write("h.dat", values_file(spread(60)));
    ASSERT_EQ(setup_chart("HISTOGRAM", "h.dat", "mlox.cht", 0), 1);
    const auto good = bytes_of("mlox.cht");
    std::vector<std::vector<std::uint8_t>> bad;
    // A class count must lie between 5 and 21; these are zero, one below, one above and a negative
    // number.
    for (std::int16_t k : {0, 4, 22, -1}) {
        auto b = good;
        platform::rec::put_i16(b, H::class_count.offset, k);
        bad.push_back(b);
    }
    // The counts 1 and 500 are outside the permitted 2 to 499. The count 61 is within it, but the
    // class frequencies still add up to 60, so the record contradicts itself.
    for (std::int16_t n : {1, 500, 61}) {
        auto b = good;
        platform::rec::put_i16(b, H::value_count.offset, n);
        bad.push_back(b);
    }
    auto count = good;
    platform::rec::put_i16(count, H::frequency.offset, -5);
    bad.push_back(count);
    // The last damaged file is cut off after 100 bytes, with the bytes that remain unchanged.
    bad.push_back(std::vector<std::uint8_t>(good.begin(), good.begin() + 100));
    for (const auto& b : bad) {
        write("bad.cht", std::string(b.begin(), b.end()));
        for (const char* type : {"HISTOGRAM", "POLYGON", "CDF"}) {
            console->key(' ');
            EXPECT_EQ(show_chart(type, "bad.cht", 0, 0, "", "", 0), chart_file_unreadable) << type;
            EXPECT_FALSE(platform::graphics_open());
        }
    }
    // A file that does not exist gets a different result from one that is present but damaged.
    EXPECT_EQ(show_chart("CDF", "none.cht", 0, 0, "", "", 0), chart_file_unopenable);
}

}  // namespace
