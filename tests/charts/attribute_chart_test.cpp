// The attribute control charts P, U, PN and C: their limits against published examples, the
// raw data checks, the records the set-ups write, the scale's edge cases and bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "chart_fixture.h"
#include "charts/chart_file.h"
#include "charts/control/attribute_chart.h"
#include "platform/graphics.h"
#include "settings/options_record.h"
#include "platform/record.h"

namespace rec = platform::rec;
using namespace control;

namespace {

// The macro has to expand to a string literal, since it is joined to the path at compile time. The
// closing slash matters, because copy_example appends the bare file name.
const std::string examples = QVZ_TEST_DATA "/charts/attribute/";

// Reads the number after the equals sign, so "UCL =  0 " and "LCL = -2.00 " compare by value
// whatever their padding or decimals. strtof skips the blanks before the number and stops at the
// one after it. The label must hold an equals sign.
float label_value(const std::string& label) { return std::strtof(label.c_str() + label.find('=') + 1, nullptr); }

// Four header lines and a body.
std::string attribute_data(const std::string& body) {
    // The newline added here ends a body that stops in mid line, as the output of counts() often
    // does. An empty body still gives the four header lines and then one blank line.
    return "Test Process\nTest Line\nValue\nSample\n" + body + "\n";
}
// "n d" pairs, one per line.
std::string pairs(const std::vector<std::pair<std::string, std::string>>& p) {
    // The numbers come in as text, so a case can spell them in ways a numeric type would lose,
    // such as "50.0", "5e1", "2,5" or a lone "-".
    std::string s;
    for (const auto& [n, d] : p) s += n + " " + d + "\n";
    return s;
}
// The default pair is a size of 100 with a count of 4, valid on both the P and the U chart, so a
// case built from it turns on the number of pairs alone.
std::string repeated_pairs(int count, const std::string& pair = "100 4") {
    std::string s;
    for (int i = 0; i < count; ++i) s += pair + "\n";
    return s;
}
std::string counts(int count, const std::string& value = "3") {
    std::string s;
    // Ten counts go on each line, the tenth followed by a newline and the others by a blank. 26
    // counts thus make two full lines and a third of six that ends in a blank, which shows that
    // counts may run over several lines.
    for (int i = 0; i < count; ++i) s += value + (i % 10 == 9 ? "\n" : " ");
    return s;
}

// True when some row of the console holds the text.
bool on_console(const std::string& text) {
    // Console rows are numbered from 1. Each row is searched by itself, so a message that wrapped
    // onto a second row would not be found as one text.
    for (int row = 1; row <= 25; ++row)
        if (platform::row_text(row).find(text) != std::string::npos) return true;
    return false;
}

class AttributeChart : public ChartDir {
protected:
    // Follows the order a chart needs: check the raw data, write the chart file, read it back. The
    // checks are EXPECT and not ASSERT because gtest's ASSERT macros return without a value and
    // cannot stand in a function that returns a record.
    ChartRecord build(const char* type, const std::string& raw) {
        EXPECT_EQ(check_raw_data(raw.c_str(), type), 1) << type << " " << raw;
        EXPECT_EQ(setup_chart(type, raw.c_str(), "mlox.cht", 0), 1) << type << " " << raw;
        return record_of("mlox.cht");
    }
    ChartRecord build_text(const char* type, const std::string& text) {
        write("case.dat", text);
        return build(type, "case.dat");
    }
    // Copies into the current directory under the same name, so that the set-up gets a short
    // relative path. copy_file throws if the target already exists, so a test can copy each
    // example once.
    void copy_example(const std::string& name) { std::filesystem::copy_file(examples + name, name); }
};

}  // namespace

// ---- published examples ----------------------------------------------------------------

// Montgomery, "Introduction to Statistical Quality Control", the p chart with variable sample
// size: purchase orders checked on 25 days, 234 in error out of 2450 (Table 7.4). Published:
// p-bar = 0.096 and, for each sample size, sigma and the limits to three decimals (the book
// works from the rounded p-bar, hence the tolerance of 0.001).
TEST_F(AttributeChart, PurchaseOrderLimitsStepWithTheSampleSize) {
    copy_example("orders.dat");
    const ChartRecord r = build("P", "orders.dat");
    using namespace p_record;
    ASSERT_EQ(r.get(sample_count), 25);
    EXPECT_NEAR(r.get(centre_value), 0.096, 0.0005);
    // One row of the book's table for each sample size. Samples of the same size share a row, and
    // the loop below finds it by n.
    struct Published { int n; double sigma, lcl, ucl; };
    const Published published[] = {
        {80, 0.0329, 0.000, 0.195}, {90, 0.0311, 0.003, 0.189}, {100, 0.0295, 0.007, 0.184},
        {110, 0.0281, 0.012, 0.180}, {120, 0.0269, 0.015, 0.177},
    };
    const float p = r.get(centre_value);
    for (int i = 0; i < 25; ++i) {
        const int n = r.get(whole_size, i);
        // Stays null when a sample has a size that the table lacks. The ASSERT after the search
        // then ends the test before the pointer is used.
        const Published* want = nullptr;
        for (const Published& pub : published)
            if (pub.n == n) want = &pub;
        ASSERT_NE(want, nullptr) << n;
        const double s = r.get(point_sigma, i);
        EXPECT_NEAR(s, want->sigma, 0.0002) << "sample " << i + 1;
        EXPECT_NEAR(p + 3 * s, want->ucl, 0.001) << "sample " << i + 1;
        // The published lower limit stops at zero, so the computed one is cut off there too. For
        // 80 items 0.0955 - 3 x 0.0329 is about -0.003, which the book gives as 0.000.
        EXPECT_NEAR(std::max(0.0, p - 3 * s), want->lcl, 0.001) << "sample " << i + 1;
        // The steps: the smaller the sample, the wider apart its limits.
        const int yc = r.get(centre_y);
        // sigma_pixels is the height of one sigma of the widest sample, so the other samples scale
        // by their share of max_sigma. At 80 items the limit stands 3 sigma_pixels above the
        // centre; at 100 items the share is sqrt(80 / 100) = 0.894, which makes 2.68. The sum is
        // truncated to a whole pixel, not rounded.
        EXPECT_EQ(r.get(ucl_y, i), std::trunc(yc - 3.0 * r.get(sigma_pixels) * s / r.get(max_sigma)))
            << "sample " << i + 1;
    }
    // y grows downwards on the page, so a smaller ucl_y means a higher line and wider limits.
    EXPECT_LT(r.get(ucl_y, 1), r.get(ucl_y, 0)) << "80 items lie wider than 100";
    EXPECT_GT(r.get(ucl_y, 11), r.get(ucl_y, 0)) << "120 items lie closer than 100";
    EXPECT_EQ(r.get(ucl_y, 1), r.get(ucl_y, 2)) << "equal sizes, equal limits";
    // Fractions of 0.05 or more need 2 decimals beyond the first digit: 0.1667 ... 0.0556.
    EXPECT_EQ(r.get(label_decimals), 3);
    EXPECT_EQ(r.get(ucl_label), "UCL = 0.184 ") << "the first sample's limit";
    EXPECT_EQ(r.get(lcl_label), "LCL = 0.007 ");
    EXPECT_EQ(r.get(centre_label), "p = 0.096 ");
}

// Montgomery, the fraction nonconforming control chart of Example 7.1: frozen orange juice cans,
// 30 samples of 50, 347 nonconforming. Published: p-bar = 0.2313, UCL = 0.4102, LCL = 0.0524;
// for the same counts on an np chart n p-bar = 11.57 with limits 20.51 and 2.62.
TEST_F(AttributeChart, OrangeJuiceCansOnThePAndPnCharts) {
    copy_example("juice.dat");
    copy_example("juicepn.dat");
    {
        using namespace p_record;
        // p_record and pn_record share field names such as centre_value and ucl_label. Each using
        // directive has a block of its own, because with both in force these names would be
        // ambiguous.
        const ChartRecord r = build("P", "juice.dat");
        const double p = r.get(centre_value), s = r.get(point_sigma, 0);
        EXPECT_NEAR(p, 0.2313, 0.00005);
        EXPECT_NEAR(p + 3 * s, 0.4102, 0.00005);
        EXPECT_NEAR(p - 3 * s, 0.0524, 0.00005);
        EXPECT_EQ(r.get(ucl_label), "UCL = 0.410 ");  // 4 / 50 = 0.08 is the smallest fraction
        EXPECT_EQ(r.get(lcl_label), "LCL = 0.052 ");
        for (int i = 1; i < 30; ++i) EXPECT_EQ(r.get(ucl_y, i), r.get(ucl_y, 0)) << "one size, straight steps";
    }
    {
        using namespace pn_record;
        const ChartRecord r = build("PN", "juicepn.dat");
        // The first number of a PN file is the sample size and not a count, so the 30 samples are
        // what follows it.
        EXPECT_EQ(r.get(sample_size), 50);
        EXPECT_EQ(r.get(sample_count), 30);
        EXPECT_NEAR(r.get(centre_value), 11.57, 0.005);
        // 347 / 30 = 11.567 and sigma = sqrt(11.567 x (1 - 0.2313)) = 2.982, which gives 11.567 +
        // 8.945 = 20.51 and 11.567 - 8.945 = 2.62.
        EXPECT_EQ(r.get(ucl_label), "UCL = 20.51 ");
        EXPECT_EQ(r.get(lcl_label), "LCL = 2.62 ");
        EXPECT_EQ(r.get(centre_label), " pn =  11.57 ");
    }
}

// Montgomery, the u chart with variable sample size: nonconformities in ten rolls of dyed
// cloth, 153 in 107.5 inspection units. Published: u-bar = 1.42 and each roll's limits to
// two decimals.
TEST_F(AttributeChart, DyedClothLimitsOfEveryRoll) {
    copy_example("cloth.dat");
    const ChartRecord r = build("U", "cloth.dat");
    using namespace p_record;
    EXPECT_NEAR(r.get(centre_value), 1.42, 0.005);
    // The lower and the upper limit of each roll, in file order. For the fifth roll of 9.5 units,
    // 3 x sqrt(1.423 / 9.5) = 1.161, so the limits are 0.26 and 2.58.
    const double published[10][2] = {{0.29, 2.55}, {0.16, 2.68}, {0.43, 2.41}, {0.29, 2.55}, {0.26, 2.58},
                                     {0.29, 2.55}, {0.39, 2.45}, {0.32, 2.52}, {0.39, 2.45}, {0.41, 2.43}};
    const double u = r.get(centre_value);
    for (int i = 0; i < 10; ++i) {
        const double s = r.get(point_sigma, i);
        EXPECT_NEAR(u - 3 * s, published[i][0], 0.01) << "roll " << i + 1;
        EXPECT_NEAR(u + 3 * s, published[i][1], 0.01) << "roll " << i + 1;
    }
    // U sizes are inspection units and may be fractional, so they are read through real_size,
    // where the P tests use whole_size. The plotted value is the count per unit, here 7 / 9.5 =
    // 0.737.
    EXPECT_FLOAT_EQ(r.get(real_size, 4), 9.5f);
    EXPECT_EQ(r.get(defect_count, 4), 7);
    EXPECT_FLOAT_EQ(r.get(point_value, 4), 7.0f / 9.5f);
    EXPECT_EQ(r.get(centre_label), "u = 1.42 ");
}

// Montgomery, Example 7.3: nonconformities on 26 samples of 100 printed circuit boards, 516
// in all. Published: c-bar = 19.85, UCL = 33.22, LCL = 6.48 (the book adds 3 sigma to the
// rounded 19.85; from 516 / 26 the upper limit is 33.211).
TEST_F(AttributeChart, CircuitBoardNonconformitiesOnTheCChart) {
    copy_example("boards.dat");
    const ChartRecord r = build("C", "boards.dat");
    using namespace pn_record;
    EXPECT_EQ(r.get(sample_count), 26) << "the first number is a count like the others";
    EXPECT_FLOAT_EQ(r.get(point_value, 0), 21.0f);
    // A C chart has no sample size in its raw data. It shares the PN record, and the field holds
    // 0.
    EXPECT_EQ(r.get(sample_size), 0);
    EXPECT_EQ(r.get(centre_label), " c =  19.85 ");
    // From the unrounded mean, 19.846 + 3 x 4.455 = 33.211. The tolerance of 0.01 is just wide
    // enough to reach the book's 33.22, while the label must show the 33.21 of the unrounded mean.
    EXPECT_NEAR(r.get(centre_value) + 3 * r.get(sigma), 33.22, 0.01);
    EXPECT_EQ(r.get(ucl_label), "UCL = 33.21 ");
    EXPECT_EQ(r.get(lcl_label), "LCL = 6.48 ");
    EXPECT_NEAR(r.get(sigma), std::sqrt(516.0 / 26), 0.0001);
}

// ---- the raw data checks -----------------------------------------------------------------

TEST_F(AttributeChart, RawDataCheckCases) {
    // expect is the return value of check_raw_data: 1 when the file can be charted, 0 when it is
    // refused. what appears in the failure message and has no part in the check.
    struct Case { const char* type; const char* what; std::string body; int expect; };
    std::string binary(300, '\0');
    // 37 is odd, so i * 37 runs through all 256 byte values before it repeats. The 300 bytes
    // therefore include zeros, line ends, digits and control characters.
    for (int i = 0; i < 300; ++i) binary[i] = static_cast<char>(i * 37);
    // Each type takes 2 to 99 samples, tried on both sides of either end. P needs whole sizes and
    // counts from 0 to the size; U allows fractional sizes and counts above the size, but no size
    // of 0. PN holds its counts to the leading sample size. The ten million bound shows on the P
    // and U numbers, whereas a C count of 1000000000000 passes.
    const Case cases[] = {
        {"P", "99 pairs", repeated_pairs(99), 1},
        {"P", "100 pairs", repeated_pairs(100), 0},
        {"P", "2 pairs", repeated_pairs(2), 1},
        {"P", "1 pair", repeated_pairs(1), 0},
        {"P", "a size without its count", repeated_pairs(5) + "100\n", 0},
        {"P", "count above its size", pairs({{"50", "3"}, {"50", "51"}}), 0},
        {"P", "count equal to its size", pairs({{"50", "3"}, {"50", "50"}}), 1},
        {"P", "fractional count", pairs({{"50", "3"}, {"50", "2.5"}}), 0},
        {"P", "negative count", pairs({{"50", "3"}, {"50", "-1"}}), 0},
        {"P", "fractional size", pairs({{"50", "3"}, {"50.5", "2"}}), 0},
        {"P", "a size of 0", pairs({{"50", "3"}, {"0", "0"}}), 0},
        {"P", "a size written 50.0", pairs({{"50.0", "3"}, {"50", "2"}}), 1},
        {"P", "a size past ten million", pairs({{"50", "3"}, {"10000001", "2"}}), 0},
        {"P", "a comma", pairs({{"50", "3"}, {"50", "2,5"}}), 0},
        {"P", "a tab", "50\t3\n50 2\n", 0},
        {"P", "an exponent", pairs({{"5e1", "3"}, {"50", "2"}}), 0},
        {"P", "a lone sign", pairs({{"50", "3"}, {"50", "-"}}), 0},
        {"P", "a 20 character number", pairs({{"50", "3"}, {"00000000000000000050", "2"}}), 0},
        {"P", "no numbers", "", 0},
        {"U", "fractional size", pairs({{"2.5", "3"}, {"3.5", "2"}}), 1},
        {"U", "count above its size", pairs({{"2.5", "30"}, {"3.5", "2"}}), 1},
        {"U", "fractional count", pairs({{"2.5", "3.5"}, {"3.5", "2"}}), 0},
        {"U", "a size of 0", pairs({{"0", "3"}, {"3.5", "2"}}), 0},
        {"U", "a negative size", pairs({{"-2", "3"}, {"3.5", "2"}}), 0},
        {"U", "99 pairs", repeated_pairs(99, "2.5 7"), 1},
        {"U", "100 pairs", repeated_pairs(100, "2.5 7"), 0},
        {"U", "an odd number of numbers", repeated_pairs(4, "2.5 7") + "3\n", 0},
        {"U", "counts past ten million", pairs({{"2.5", "3"}, {"3.5", "10000001"}}), 0},
        {"U", "a size past ten million", pairs({{"2.5", "3"}, {"10000002.5", "1"}}), 0},
        {"PN", "sample size 50, counts 0 to 50", "50\n0 25 50\n", 1},
        {"PN", "a count of 51", "50\n0 25 51\n", 0},
        {"PN", "a count of 2.5", "50\n0 2.5 5\n", 0},
        {"PN", "size 50.5", "50.5\n0 2 5\n", 0},
        {"PN", "size 0", "0\n0 0 0\n", 0},
        {"PN", "size 50.0 is 50", "50.0\n3 2 5\n", 1},
        {"PN", "99 counts", "50\n" + counts(99), 1},
        {"PN", "100 counts", "50\n" + counts(100), 0},
        {"PN", "one count", "50\n3\n", 0},
        {"PN", "the size alone", "50\n", 0},
        {"C", "counts alone", counts(26, "17"), 1},
        {"C", "99 counts", counts(99), 1},
        {"C", "100 counts", counts(100), 0},
        {"C", "two counts", "3 4\n", 1},
        {"C", "one count", "3\n", 0},
        {"C", "a fractional count, first or later", "2.5 3 4\n", 0},
        {"C", "a fractional count later", "3 4 2.5\n", 0},
        {"C", "a negative count", "3 -4 2\n", 0},
        {"C", "a very large count", "3 4 1000000000000\n", 1},
    };
    // Every case overwrites the same file. EXPECT lets the table run on after a mismatch, so one
    // run reports all the cases that differ.
    for (const Case& c : cases) {
        write("case.dat", attribute_data(c.body));
        EXPECT_EQ(check_raw_data("case.dat", c.type), c.expect) << c.type << ": " << c.what;
    }
    for (const char* type : {"P", "U", "PN", "C"}) {
        // The smallest plain body each type accepts: PN starts with its sample size, C has counts
        // alone, and P and U share whole-number pairs. With a valid body, the result for these
        // files depends on the header lines.
        const std::string good = std::string(type) == "PN" ? "50\n3 4 5\n"
                                 : std::string(type) == "C" ? "3 4 5\n"
                                                            : "50 3\n50 4\n";
        struct Whole { const char* what; std::string text; int expect; };
        // The header is four lines whatever their length. In the last case "12 34" stands past the
        // 78 characters kept of a title, yet still belongs to it. Taken as data it would give the
        // P chart a count of 34 in a sample of 12, and the file would be refused.
        const Whole files[] = {
            {"empty file", "", 0},
            {"binary file", binary, 0},
            {"header only", "T\nS\nV\nH\n", 0},
            {"missing header lines", "T\nS\n", 0},
            {"DOS line ends", "T\r\nS\r\nV\r\nH\r\n" + good, 1},
            {"a 150-character title", std::string(150, 'T') + "\nS\nV\nH\n" + good, 1},
            {"digits in a long title", std::string(100, 'T') + "12 34\nS\nV\nH\n" + good, 1},
        };
        for (const Whole& f : files) {
            write("case.dat", f.text);
            EXPECT_EQ(check_raw_data("case.dat", type), f.expect) << type << ": " << f.what;
        }
    }
}

TEST_F(AttributeChart, HugeRawDataFilesAreRefusedQuickly) {
    {
        // Binary mode keeps each newline a single byte on every platform. The stream lives in its
        // own block so that it is flushed and closed before the size is read and the checks open
        // the file.
        std::ofstream f("huge.dat", std::ios::binary);
        f << "T\nS\nV\nH\n";
        const std::string chunk = std::string(1 << 20, ' ');
        for (int i = 0; i < 50; ++i) f << chunk;
        // 200 pairs are 400 numbers, past the limit of 99 samples however a type reads them: as
        // pairs, as a size with counts, or as counts alone.
        for (int i = 0; i < 200; ++i) f << "100 4\n";  // 50 MB of blanks and then 200 pairs: too many
    }
    EXPECT_GT(std::filesystem::file_size("huge.dat"), 50u << 20);
    for (const char* type : {"P", "U", "PN", "C"}) EXPECT_EQ(check_raw_data("huge.dat", type), 0) << type;
}

// ---- the set-ups' records ----------------------------------------------------------------

TEST_F(AttributeChart, RecordFieldsLieAtTheirOffsets) {
    // Walks the field table in order. The first field starts at byte 10, after the reserved bytes,
    // each later one must start where the one before it ends, and the last must end at the record
    // size. A gap, an overlap or a field out of order shows as a wrong offset under the field's
    // name.
    auto covers = [](std::span<const field_info> fields, std::size_t size) {
        std::size_t at = 10;
        for (const field_info& f : fields) {
            EXPECT_EQ(f.offset, at) << f.name;
            at = f.offset + f.bytes;
        }
        EXPECT_EQ(at, size);
    };
    covers(p_record::fields, 3416);
    covers(pn_record::fields, 1430);

    // The defectives add up to 19 in 600 items, the p-bar of 0.0317 that the values below rest on.
    // Three different sizes let each per-sample entry be told from its neighbours.
    write("solder.dat", attribute_data(pairs({{"200", "6"}, {"180", "4"}, {"220", "9"}})));
    ASSERT_EQ(setup_chart("P", "solder.dat", "p.cht", 0), 1);
    std::vector<std::uint8_t> b = bytes_of("p.cht");
    ASSERT_EQ(b.size(), 3416u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(b[i], 0) << "reserved byte " << i;
    EXPECT_EQ(rec::get_text(b, 10, 20), "solder.dat");
    EXPECT_EQ(rec::get_text(b, 30, 20), "p.cht");
    // This word has to be 1 in a usable chart file: DamagedOrForeignChartFilesAreReportedNotDrawn
    // puts a 0 here and expects a refusal.
    EXPECT_EQ(rec::get_i16(b, 50), 1);
    // The arrays of sizes, counts, values and sigmas each take 400 bytes, room for 100 entries of
    // four bytes. Entry i lies at the start plus 4 x i, so 52 + 4 is the second sample and 454 + 8
    // the third.
    EXPECT_EQ(rec::get_i32(b, 52 + 4), 180);
    EXPECT_EQ(rec::get_i16(b, 452), 3);
    EXPECT_EQ(rec::get_i32(b, 454 + 8), 9);
    EXPECT_FLOAT_EQ(rec::get_f32(b, 854), 6.0f / 200.0f);
    EXPECT_FLOAT_EQ(rec::get_f32(b, 1254), 19.0f / 600.0f);
    const float p = 19.0f / 600.0f;
    EXPECT_FLOAT_EQ(rec::get_f32(b, 1258 + 4), std::sqrt(p * (1 - p) / 180.0f));
    // The smallest sample has the largest sigma, and that one is kept as the unit of the vertical
    // scale: sqrt(0.0317 x 0.9683 / 180) = 0.0131.
    EXPECT_FLOAT_EQ(rec::get_f32(b, 1658), std::sqrt(p * (1 - p) / 180.0f)) << "the smallest sample's";
    EXPECT_EQ(rec::get_i16(b, 2062), 3);
    EXPECT_EQ(rec::get_i16(b, 2064), 639);
    EXPECT_EQ(rec::get_i16(b, 2066), 479);
    EXPECT_EQ(rec::get_i16(b, 2068), 0);
    EXPECT_EQ(rec::get_i16(b, 2070), 639);
    EXPECT_EQ(rec::get_i16(b, 2074), 479);
    // rfind with position 0 can match at the start alone, so this asks whether the label begins
    // with the text and leaves the further digits open.
    EXPECT_EQ(rec::get_text(b, 2078, 20).rfind("UCL = 0.", 0), 0u);
    EXPECT_EQ(rec::get_text(b, 2158, 20), "p = 0.032 ");
    EXPECT_EQ(rec::get_text(b, 2978, 50), "Press Any Key");
    EXPECT_EQ(rec::get_text(b, 3028, 50), "P CHART");
    EXPECT_EQ(rec::get_text(b, 3078, 81), "Test Process");
    EXPECT_EQ(rec::get_text(b, 3161, 81), "Test Line");
    EXPECT_EQ(rec::get_text(b, 3242, 81), "Value");
    EXPECT_EQ(rec::get_text(b, 3323, 81), "Sample");
    const int x0 = rec::get_i16(b, 3410), step = rec::get_i16(b, 3404);
    EXPECT_EQ(rec::get_i16(b, 3414), 639 - x0);
    // The width is divided by one more than the number of samples, so that the first point stands
    // a step in from the left edge and the last at least a step from the right. Three samples make
    // four steps, and the remainder of the integer division stays at the right.
    EXPECT_EQ(step, (639 - x0) / 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rec::get_i16(b, 1662 + 2 * i), x0 + step * (i + 1));

    write("cartons.dat", attribute_data("50\n2 1 4 0 3"));
    // The counts add up to 10 in 5 samples, so the centre is 2.00 and sigma is sqrt(2 x 0.96) =
    // 1.386. Three sigmas are 4.157, which gives the labels 6.16 and -2.16.
    ASSERT_EQ(setup_chart("PN", "cartons.dat", "pn.cht", 0), 1);
    b = bytes_of("pn.cht");
    ASSERT_EQ(b.size(), 1430u);
    EXPECT_EQ(rec::get_text(b, 10, 20), "cartons.dat");
    EXPECT_EQ(rec::get_i32(b, 52), 50);
    EXPECT_EQ(rec::get_i16(b, 56), 5);
    EXPECT_FLOAT_EQ(rec::get_f32(b, 58 + 8), 4.0f);
    EXPECT_FLOAT_EQ(rec::get_f32(b, 458), 2.0f);
    EXPECT_FLOAT_EQ(rec::get_f32(b, 462), std::sqrt(2.0f * (1 - 2.0f / 50)));
    EXPECT_EQ(rec::get_text(b, 880, 20), "UCL = 6.16 ");
    EXPECT_EQ(rec::get_text(b, 920, 20), "LCL = -2.16 ") << "not limited at zero";
    EXPECT_EQ(rec::get_text(b, 960, 20), " pn =  2.00 ");
    const int yc = rec::get_i16(b, 1422), K = rec::get_i16(b, 1420);
    // The six levels are stored as upper 3, 2 and 1 sigma, then lower 3, 2 and 1 sigma. A level
    // whose value is below zero has no line and is stored as -1: here 2 - 4.16 and 2 - 2.77 are
    // negative, while 2 - 1.39 = 0.61 keeps its place.
    EXPECT_EQ(rec::get_i16(b, 980), yc - 3 * K);
    EXPECT_EQ(rec::get_i16(b, 982), yc - 2 * K);
    EXPECT_EQ(rec::get_i16(b, 984), yc - K);
    EXPECT_EQ(rec::get_i16(b, 986), -1);
    EXPECT_EQ(rec::get_i16(b, 988), -1);
    EXPECT_EQ(rec::get_i16(b, 990), yc + K) << "2 - 1.39 is still above zero";
    EXPECT_EQ(rec::get_text(b, 1042, 50), "PN CHART");
    EXPECT_EQ(rec::get_text(b, 1092, 81), "Test Process");
    EXPECT_EQ(rec::get_i16(b, 1428), 639 - rec::get_i16(b, 1424));
}

// The scale and the limits at their edges: zero defects, limits below zero, a P chart upper
// limit above 1, far-out points.
TEST_F(AttributeChart, ScaleEdgeCases) {
    {  // No defective at all: sigma 1 for the scale, everything on the zero line; labels 0.
        using namespace p_record;
        const ChartRecord r = build_text("P", attribute_data(repeated_pairs(10, "100 0")));
        EXPECT_EQ(r.get(max_sigma), 1.0f);
        for (int i = 0; i < 10; ++i) {
            // The true sigma is 0, which would leave the scale dividing by zero, so 1 takes its
            // place in every sample as well as in max_sigma.
            EXPECT_EQ(r.get(point_sigma, i), 1.0f);
            EXPECT_EQ(r.get(point_y, i), r.get(centre_y));
            EXPECT_EQ(r.get(lcl_y, i), r.get(zero_y));
            EXPECT_EQ(r.get(lwl_y, i), r.get(zero_y));
        }
        EXPECT_EQ(r.get(zero_y), r.get(centre_y));
        const int K = r.get(sigma_pixels), H = 479 - r.get(title_bottom);
        // Case B is the scale for a lower limit below zero. It divides the height into the sigmas
        // from zero to the centre, four above the centre and one spare. With the centre at 0 that
        // makes five, and the centre stands four of them below the title band.
        EXPECT_EQ(K, H / 5) << "case B: 0 + 4 + 1 sigmas";
        EXPECT_EQ(r.get(centre_y), r.get(title_bottom) + 4 * K);
        EXPECT_EQ(r.get(label_decimals), 0);
        EXPECT_EQ(r.get(ucl_label), "UCL =  0 ") << "no decimals, two wide";
        EXPECT_EQ(r.get(lcl_label), "LCL =  0 ");
        EXPECT_EQ(r.get(centre_label), "p =  0 ");
    }
    {  // Every item defective: p-bar 1 has no spread either; no division by zero.
        using namespace p_record;
        // 20 of 20 gives p(1 - p) = 1 x 0, so sigma is 0 from the other end of the range and needs
        // the same replacement.
        const ChartRecord r = build_text("P", attribute_data(repeated_pairs(5, "20 20")));
        EXPECT_EQ(r.get(max_sigma), 1.0f);
        EXPECT_FLOAT_EQ(r.get(centre_value), 1.0f);
    }
    {  // No defects on the U chart.
        using namespace p_record;
        const ChartRecord r = build_text("U", attribute_data(repeated_pairs(6, "2.5 0")));
        EXPECT_EQ(r.get(max_sigma), 1.0f);
        EXPECT_EQ(r.get(zero_y), r.get(centre_y));
    }
    {  // PN with every count 0: the lower levels have no place; the labels keep 0.00.
        using namespace pn_record;
        const ChartRecord r = build_text("PN", attribute_data("100\n" + counts(20, "0")));
        EXPECT_EQ(r.get(sigma), 1.0f);
        // The PN record marks a level below zero with -1, where the P record above moves it onto
        // the zero line. With a centre of 0 all three lower levels are below zero.
        EXPECT_EQ(r.get(lcl_y), -1);
        EXPECT_EQ(r.get(lwl_y), -1);
        EXPECT_EQ(r.get(lower_1s_y), -1);
        EXPECT_EQ(r.get(sigma_pixels), (479 - r.get(title_bottom)) / 5);
        EXPECT_EQ(r.get(zero_y), r.get(centre_y));
        // The sigma of 1 serves the scale alone. If it reached the labels, the upper limit would
        // read 3.00 and not 0.
        for (const text_field& l : {ucl_label, uwl_label, lcl_label, lwl_label})
            EXPECT_EQ(label_value(r.get(l)), 0.0f) << r.get(l);
    }
    {  // C averaging 16: sigma 4, 16 - 12 >= 0, all six levels drawable, centre at H / 2.
        using namespace pn_record;
        const ChartRecord r = build_text("C", attribute_data("12 20 16 16 18 14"));
        EXPECT_FLOAT_EQ(r.get(sigma), 4.0f);
        const int H = 479 - r.get(title_bottom), yc = r.get(centre_y);
        EXPECT_EQ(yc, H / 2);
        // Four sigmas have to fit between the title band and the centre line, the control limit at
        // three and one more above it. The integer division rounds down, so they cannot run into
        // the band.
        EXPECT_EQ(r.get(sigma_pixels), (yc - r.get(title_bottom)) / 4);
        EXPECT_EQ(r.get(lcl_y), yc + 3 * r.get(sigma_pixels));
    }
    {  // C averaging 4: only the lower control limit has no place; 4 - 2 x 2 = 0 still has.
        using namespace pn_record;
        // The mean is 16 / 4 = 4 and sigma 2, so the warning limit is exactly 0. The test for a
        // drawable level must include zero: the line is kept and falls on the zero line, while 4 -
        // 6 = -2 is not drawn but still labelled.
        const ChartRecord r = build_text("C", attribute_data("3 5 4 4"));
        const int yc = r.get(centre_y), K = r.get(sigma_pixels);
        EXPECT_EQ(r.get(lcl_y), -1);
        EXPECT_EQ(r.get(lwl_y), yc + 2 * K);
        EXPECT_EQ(r.get(zero_y), yc + 2 * K);
        EXPECT_EQ(r.get(lcl_label), "LCL = -2.00 ");
    }
    {  // P: a lower limit below zero is raised to the zero line step by step, its label to 0;
       // the lower warning label may be negative.
        using namespace p_record;
        // p-bar is 63 / 2150 = 0.0293. The lower limits come to -0.042 for 50 items, -0.021 for
        // 100 and 0.018 for 2000, so the first two steps are raised to zero and the third is not.
        // The labels describe the first sample, whose warning limit is 0.0293 - 0.0477 = -0.018.
        const ChartRecord r = build_text("P", attribute_data(pairs({{"50", "1"}, {"100", "2"}, {"2000", "60"}})));
        const float p = r.get(centre_value);
        ASSERT_LT(p - 3 * r.get(max_sigma), 0.0f) << "case B";
        EXPECT_EQ(r.get(lcl_y, 0), r.get(zero_y));
        EXPECT_EQ(r.get(lcl_y, 1), r.get(zero_y));
        EXPECT_GT(p - 3 * r.get(point_sigma, 2), 0.0f);
        EXPECT_LT(r.get(lcl_y, 2), r.get(zero_y)) << "the large sample keeps its lower limit";
        EXPECT_EQ(label_value(r.get(lcl_label)), 0.0f);
        EXPECT_LT(label_value(r.get(lwl_label)), 0.0f);
    }
    {  // P: an upper limit above 1 is kept as computed (the chart shows it above the top point).
        using namespace p_record;
        // p-bar is 4 / 6 and sigma sqrt(0.2222 / 2) = 0.333, so the upper limit is 1.67. The third
        // point is at 2 / 2 = 1, the highest a fraction can be, and the limit has to lie above it.
        const ChartRecord r = build_text("P", attribute_data(pairs({{"2", "1"}, {"2", "1"}, {"2", "2"}})));
        EXPECT_GT(label_value(r.get(ucl_label)), 1.0f);
        EXPECT_LT(r.get(ucl_y, 0), r.get(point_y, 2));
    }
    {  // A point six sigma out raises max_z to 6 and shrinks the scale in case A.
        using namespace pn_record;
        std::string c = counts(25, "100") + " 160";
        const ChartRecord r = build_text("C", attribute_data(c));
        const float centre = r.get(centre_value), sd = r.get(sigma);
        // The mean is 2660 / 26 = 102.3 and sigma 10.1, so 160 lies 5.70 sigmas out, truncated to
        // 5. That exceeds the usual four, so the space above the centre is divided by 5.
        const int z = static_cast<int>(std::trunc((160 - centre) / sd));
        ASSERT_GE(z, 5);
        EXPECT_EQ(r.get(sigma_pixels), (r.get(centre_y) - r.get(title_bottom)) / z);
    }
    {  // Fractions 0.05 and 0.125: three decimals, labels five wide.
        using namespace p_record;
        // 0.125 needs three decimals to be shown in full, and the whole chart takes that number.
        // The centre is 6 / 108 = 0.0556, printed as 0.056.
        const ChartRecord r = build_text("P", attribute_data(pairs({{"100", "5"}, {"8", "1"}})));
        EXPECT_EQ(r.get(label_decimals), 3);
        EXPECT_EQ(r.get(centre_label), "p = 0.056 ");
    }
}

// "50.0" is one number, the sample size 50: the counts begin after it.
TEST_F(AttributeChart, PnSampleSizeWithAPointIsOneNumber) {
    using namespace pn_record;
    // Were the number split at its point, the size would still be 50 but a stray 0 would come
    // first among the counts, giving four samples and a first value of 0.
    const ChartRecord r = build_text("PN", attribute_data("50.0\n3 2 5"));
    EXPECT_EQ(r.get(sample_size), 50);
    EXPECT_EQ(r.get(sample_count), 3);
    EXPECT_FLOAT_EQ(r.get(point_value, 0), 3.0f);
}

// With the largest fixed title size the title band reaches below half the page: the chart
// still stands the right way up, its centre line below the band.
TEST_F(AttributeChart, DeepTitleBandLeavesTheChartUpright) {
    options_config opts{};
    opts.title_font = 1;
    opts.title_font_size = 10;
    opts.text_font = 0;
    optcfg = &opts;
    // Both data sets keep their lower control limit well above zero, about 0.17 for P and 14.4 for
    // C. The limit therefore has a line of its own to compare with the centre, and is neither
    // raised to the zero line nor stored as -1.
    const ChartRecord p = build_text("P", attribute_data(repeated_pairs(6, "100 30") + "100 35\n"));
    const ChartRecord c = build_text("C", attribute_data("30 34 28 31 33"));
    // optcfg points at a local variable, so it is cleared as soon as both charts are built. This
    // comes ahead of the ASSERT below, which could leave the test early with the pointer still
    // set.
    optcfg = nullptr;
    {
        using namespace p_record;
        // Makes sure that the options do produce the deep band. Half the chart height, where the
        // centre would otherwise go, then lies inside the band, and without that the checks below
        // would prove little.
        ASSERT_GT(p.get(title_bottom), (479 - p.get(title_bottom)) / 2) << "the band is that deep";
        EXPECT_GT(p.get(sigma_pixels), 0);
        EXPECT_GT(p.get(centre_y), p.get(title_bottom));
        EXPECT_LT(p.get(ucl_y, 0), p.get(centre_y));
        EXPECT_GT(p.get(lcl_y, 0), p.get(centre_y));
        EXPECT_LE(p.get(lcl_y, 0), 479);
    }
    {
        using namespace pn_record;
        EXPECT_GT(c.get(sigma_pixels), 0);
        EXPECT_LT(c.get(ucl_y), c.get(centre_y));
        EXPECT_GT(c.get(lcl_y), c.get(centre_y));
    }
}

TEST_F(AttributeChart, HeaderLinesAreKeptTo78CharactersAndTheDataFollow) {
    // One line above the limit and one exactly at it. The 42 characters cut from the first must be
    // skipped up to the line end; read as the next header line, they would push every later line
    // down by one and a header line into the data.
    const std::string long_line(120, 'L');
    const std::string exact(78, 'E');
    write("long.dat", long_line + "\n" + exact + "\nV\nH\n50 3\n50 4\n");
    const ChartRecord r = build("P", "long.dat");
    EXPECT_EQ(r.get(p_record::title), std::string(78, 'L'));
    EXPECT_EQ(r.get(p_record::subtitle), exact);
    EXPECT_EQ(r.get(p_record::sample_count), 2);
}

// ---- failures ------------------------------------------------------------------------------

TEST_F(AttributeChart, SetupFailuresAndTheirMessages) {
    // The U chart says that its raw data file cannot be opened; the P chart does not.
    console->key(' ');
    EXPECT_EQ(setup_chart("U", "missing.dat", "mlox.cht", 0), chart_raw_data_unopenable);
    EXPECT_TRUE(on_console("Could not open file \"missing.dat\""));
    // Wipes the U chart's message. The next check expects no such text, and the old one would
    // still be found on the console.
    platform::clrscr();
    EXPECT_EQ(setup_chart("P", "missing.dat", "mlox.cht", 0), chart_raw_data_unopenable);
    EXPECT_FALSE(on_console("Could not"));
    // A file changed since its check is not charted; the old chart file stays.
    write("good.dat", attribute_data(repeated_pairs(5)));
    ASSERT_EQ(setup_chart("P", "good.dat", "mlox.cht", 0), 1);
    const auto before = bytes_of("mlox.cht");
    // A count of 60 in a sample of 50 passes no check. setup_chart is called directly, without
    // check_raw_data, to show that it examines the data itself before it touches the chart file.
    write("good.dat", attribute_data(pairs({{"50", "3"}, {"50", "60"}})));
    EXPECT_EQ(setup_chart("P", "good.dat", "mlox.cht", 0), chart_data_unusable);
    EXPECT_EQ(bytes_of("mlox.cht"), before);
    // A full disk: the U chart says so.
    write("good.dat", attribute_data(repeated_pairs(5, "2.5 3")));
    platform::simulate_full_disk(true);
    console->key(' ');
    EXPECT_EQ(setup_chart("U", "good.dat", "mlox.cht", 0), chart_file_unreadable);
    // The simulated full disk is a global switch, so it is turned off right after the one call
    // that needs it. The chart file is then compared with the bytes from before, as a failed write
    // must leave the old file whole.
    platform::simulate_full_disk(false);
    EXPECT_TRUE(on_console("Write error in setupch_U"));
    EXPECT_EQ(bytes_of("mlox.cht"), before);
    EXPECT_FALSE(platform::graphics_open());
}

TEST_F(AttributeChart, DamagedOrForeignChartFilesAreReportedNotDrawn) {
    // count_at and name_at are the byte offsets of the sample count and the chart name. P and U
    // share one record layout, PN and C the other, so the four types need two pairs of offsets.
    struct Type { const char* name; std::string data; std::size_t count_at, name_at; };
    const Type types[] = {
        {"P", attribute_data(repeated_pairs(8)), 452, 3028},
        {"U", attribute_data(repeated_pairs(8, "2.5 4")), 452, 3028},
        {"PN", attribute_data("50\n" + counts(8)), 56, 1042},
        {"C", attribute_data(counts(8)), 56, 1042},
    };
    for (const Type& t : types) {
        write("good.dat", t.data);
        ASSERT_EQ(setup_chart(t.name, "good.dat", "mlox.cht", 0), 1) << t.name;
        const std::vector<std::uint8_t> good = bytes_of("mlox.cht");
        // Changes one 16-bit field in a copy of the good file, so that each case has a single
        // thing wrong with it. The result is a string because write() takes its content as one.
        auto with = [&](std::size_t off, std::int16_t v) {
            std::vector<std::uint8_t> b = good;
            rec::put_i16(b, off, v);
            return std::string(b.begin(), b.end());
        };
        const std::string other_name = [&] {
            std::vector<std::uint8_t> b = good;
            rec::put_text(b, t.name_at, 50, "X CHART");
            return std::string(b.begin(), b.end());
        }();
        // In order: empty, cut to 1000 bytes (shorter than either record), one byte too long,
        // counts of 500, -3 and 100, the word at offset 50 set to 0, and the name of another
        // chart. 100 matters most among the counts, being the first above the 99 allowed.
        const std::string cases[] = {"", std::string(good.begin(), good.begin() + 1000),
                                     std::string(good.begin(), good.end()) + "x", with(t.count_at, 500),
                                     with(t.count_at, -3), with(t.count_at, 100), with(50, 0), other_name};
        int n = 0;
        for (const std::string& c : cases) {
            write("bad.cht", c);
            console->key(' ');
            console->key(' ');
            EXPECT_EQ(show_chart(t.name, "bad.cht", 1, 3, t.name, "run", 0), chart_file_unreadable)
                << t.name << " case " << n;
            // The same file goes through the second reader as well. show_chart and
            // read_plotted_series must refuse it alike, or values could be taken from a file that
            // cannot be drawn.
            chart_series s;
            console->key(' ');
            EXPECT_EQ(read_plotted_series(t.name, "bad.cht", s), chart_file_unreadable) << t.name << " case " << n;
            EXPECT_TRUE(on_console("is not a sound " + std::string(t.name) + " chart file")) << t.name << n;
            platform::clrscr();
            ++n;
        }
    }
    // Covers the whole loop at once: none of the 32 refused files may have produced a page.
    EXPECT_TRUE(pages().empty());
    // The P chart names a chart file it cannot open; the others return without a word.
    console->key(' ');
    EXPECT_EQ(show_chart("P", "missing.cht", 0, 0, "", "", 0), chart_file_unopenable);
    EXPECT_TRUE(on_console("Could not open file \"missing.cht\" in showcht_P()"));
    EXPECT_EQ(show_chart("C", "missing.cht", 0, 0, "", "", 0), chart_file_unopenable);
    EXPECT_FALSE(platform::graphics_open());
}

// ---- the printer device --------------------------------------------------------------------

namespace {

// The last page sent to the test printer. It is a variable of the namespace because the lambdas of
// test_printer capture nothing and have no other way to hand the page to a test.
platform::Framebuffer printed;

const printer_device_ops test_printer{
    [](int) {
        // The printer page has the 640 by 480 pixels of the screen, so the coordinates in a chart
        // record can be looked up on it directly. The callback copies the page, which keeps it
        // after the device is closed.
        platform::open_device({platform::DeviceKind::printer, 640, 480, 96, 96},
                              [](const platform::Framebuffer& page) { printed = page; });
    },
    [] {
        platform::cleardevice();
        platform::closegraph();
    },
    [] { platform::closegraph(); },
    [] { return 0; },
};

// Each comparison adds 0 or 1 to the sum, so a result of 0 means that the colour is nowhere on the
// page.
int count_colour(const platform::Framebuffer& page, int colour) {
    int n = 0;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) n += page.at(x, y) == colour;
    return n;
}

// Whether yellow lies within reach of each point (the attribute charts draw on the whole page).
std::vector<bool> yellow_rings(const platform::Framebuffer& page, const ChartRecord& r) {
    using namespace p_record;
    std::vector<bool> v;
    for (int i = 0; i < r.get(sample_count); ++i) {
        bool yellow = false;
        // Searches the 11 by 11 square centred on the point. contains() comes before at(), so a
        // point near the border is not read outside the page. The p_record fields serve both
        // charts, as P and U share that layout.
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -5; dx <= 5; ++dx) {
                const int x = r.get(point_x, i) + dx, y = r.get(point_y, i) + dy;
                yellow = yellow || (page.contains(x, y) && page.at(x, y) == platform::YELLOW);
            }
        v.push_back(yellow);
    }
    return v;
}

}  // namespace

// On the printer the grey lines and points are white; the P chart's highlight is white there
// too, the U chart's stays yellow. The message is yellow on both.
TEST_F(AttributeChart, PrinterColours) {
    install_printer_device(&test_printer);
    // Nine samples, the last with a higher count, so that the points do not all lie on the centre
    // line.
    write("p.dat", attribute_data(repeated_pairs(8, "100 4") + "100 9\n"));
    write("u.dat", attribute_data(repeated_pairs(8, "2.5 4") + "2.5 9\n"));
    for (const char* type : {"P", "U"}) {
        const std::string raw = std::string(type) == "P" ? "p.dat" : "u.dat";
        ASSERT_EQ(setup_chart(type, raw.c_str(), "mloxprt.cht", 12), 1) << type;
        // Cleared on each pass, so that a width above 0 proves this chart was printed and is not a
        // page left from the chart before.
        printed = {};
        ASSERT_EQ(show_chart(type, "mloxprt.cht", 2, 4, type, "run", 12), 1) << type;
        ASSERT_GT(printed.width, 0) << type;
        EXPECT_EQ(count_colour(printed, platform::LIGHTGRAY), 0) << type;
        EXPECT_GT(count_colour(printed, platform::WHITE), 0) << type;
        EXPECT_GT(count_colour(printed, platform::YELLOW), 0) << type << ": the message";
        // The highlight is asked for from sample 2 to sample 4, counted from 1, which are entries
        // 1 to 3 here. P expects no yellow at any of the nine points, U at those three.
        const std::vector<bool> want = std::string(type) == "P" ? std::vector<bool>(9, false)
                                                                : std::vector<bool>{false, true, true, true, false,
                                                                                    false, false, false, false};
        EXPECT_EQ(yellow_rings(printed, record_of("mloxprt.cht")), want) << type;
    }
    // Takes the test's device out again, so that later tests do not print into it.
    install_printer_device(nullptr);
    EXPECT_TRUE(pages().empty()) << "nothing went to the screen";
}
