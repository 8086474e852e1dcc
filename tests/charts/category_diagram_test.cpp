// The bar chart, the Pareto diagram and the pie chart: the raw data check, the reading and
// sorting of the categories, the computed positions and angles, a pie read back from the
// page, and damaged input of every kind.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "chart_fixture.h"
#include "charts/chart_file.h"
#include "charts/diagrams/bar.h"
#include "charts/diagrams/diagram_drawing.h"
#include "charts/diagrams/pareto.h"
#include "charts/diagrams/pie.h"
#include "charts/raw_data.h"
#include "platform/graphics.h"

namespace {

// Exactly four lines, because the chart code takes four header lines before any data; the first
// category stands on the fifth. The Pareto test reads the last two back as third_line and
// fourth_line.
const char* const header = "Defects by Category\nLine 2\nCategory\nCount\n";

// Each entry gets its own line end, so an empty string in the list becomes a blank line in the
// file. The blank-line cases below depend on that.
std::string categories(const std::vector<std::string>& lines) {
    std::string s = header;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// True when some row of the text screen holds the text.
bool on_screen(const std::string& text) {
    // Screen rows count from 1, not 0. Rows are searched one at a time, so a text that wraps onto
    // the next row is not found.
    for (int y = 1; y <= 25; ++y)
        if (platform::row_text(y).find(text) != std::string::npos) return true;
    return false;
}

// Values run from 1 to n, so numbered(2) gives "1 Kind 1" and "2 Kind 2". None is zero or negative
// and no two are equal, so a refusal of such a list comes from its length.
std::vector<std::string> numbered(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(std::to_string(i + 1) + " Kind " + std::to_string(i + 1));
    return v;
}

class CategoryDiagram : public ChartDir {};

TEST_F(CategoryDiagram, CheckAcceptsAndRefusesAsTheTableSays) {
    struct Case {
        const char* what;
        std::string text;
        int want;
    };
    // Eighteen good entries and the negative one make 19, still within the limit, so the sign
    // alone must cause the refusal.
    std::vector<std::string> eighteen_then_negative = numbered(18);
    eighteen_then_negative.push_back("-1 Returned");
    const std::string long_name(10000, 'n');
    // The accepted range is 2 to 19 categories, tried at both ends and one step outside. The
    // overflow rows rest on the largest float, about 3.4e38: 1e39 does not fit by itself, while
    // 3e38 does, but two of them add up to 6e38.
    const Case cases[] = {
        {"2 categories", categories({"3 Dents", "4 Scratches"}), 1},
        {"19 categories", categories(numbered(19)), 1},
        {"1 category", categories({"3 Dents"}), 0},
        {"20 categories", categories(numbered(20)), 0},
        {"one zero value", categories({"0 Dents", "4 Scratches"}), 1},
        {"all values zero", categories({"0 Dents", "0 Scratches", "0.0 Stains"}), 0},
        {"a negative value after good ones", categories(eighteen_then_negative), 0},
        {"fractional values", categories({"1.5 Dents", "2.25 Scratches"}), 1},
        {"letters in a value count as 0", categories({"abc Dents", "4 Scratches"}), 1},
        {"only letters: all 0", categories({"abc Dents", "x Scratches"}), 0},
        {"a value that is no number", categories({"nan Dents", "4 Scratches"}), 0},
        {"an infinite value", categories({"inf Dents", "4 Scratches"}), 0},
        {"a value beyond a real", categories({"1e39 Dents", "4 Scratches"}), 0},
        {"a total beyond a real", categories({"3e38 Dents", "3e38 Scratches"}), 0},
        {"blank lines are skipped", categories({"", "3 Dents", "   ", "", "4 Scratches"}), 1},
        {"blank lines do not count", categories({"3 Dents", "", "", ""}), 0},
        {"a missing name", categories({"3", "4"}), 1},
        {"tabs between value and name", categories({"3\tDents", "4\t\tScratches"}), 1},
        {"a very long line is one category", categories({"3 " + long_name, "4 Scratches"}), 1},
        {"a very long header line", std::string(5000, 'T') + "\nb\nc\nd\n1 A\n2 B\n", 1},
        {"empty file", "", 0},
        {"header lines only", header, 0},
        {"lines ended by CR LF", "a\r\nb\r\nc\r\nd\r\n1 A\r\n2 B\r\n", 1},
    };
    for (const Case& c : cases) {
        write("c.bar", c.text);
        // The three types must give the same answer for each text, so a rule changed for one of
        // them alone fails here.
        for (const char* type : {"BAR", "PARETO", "PIE"})
            EXPECT_EQ(check_raw_data("c.bar", type), c.want) << c.what << " as " << type;
    }
}

// Whatever the check accepts, the set-up charts, and whatever it refuses never reaches a
// chart: binary files, a file of 50 MB and random lines.
TEST_F(CategoryDiagram, BinaryAndHugeFilesGiveAClearResult) {
    // The seed is fixed, so a failing round comes back with the same bytes on the next run.
    std::mt19937 rng(7);
    for (int round = 0; round < 30; ++round) {
        std::string junk(4000, '\0');
        for (char& ch : junk) ch = static_cast<char>(rng() % 256);
        // Rounds 0, 3, 6 and so on start with a sound header, so the random bytes are read as
        // category lines. In the other rounds they also have to supply the header lines.
        if (round % 3 == 0) junk = std::string(header) + junk;
        write("junk.bar", junk);
        for (const char* type : {"BAR", "PARETO", "PIE"}) {
            if (check_raw_data("junk.bar", type) != 1) continue;
            // The key is put in before the call because the call runs to its end before the test
            // can act again; a chart waiting for a key would otherwise hang the test.
            console->key(' ');
            ASSERT_EQ(setup_chart(type, "junk.bar", "mlox.cht", 0), 1) << type << " round " << round;
            console->key(' ');
            ASSERT_EQ(show_chart(type, "mlox.cht", 0, 0, "", "", 0), 1) << type;
        }
    }
    {
        // The inner block closes the stream, so the whole file is written out before the check
        // opens it.
        std::ofstream big("big.bar", std::ios::binary);
        big << header;
        const std::string line(1000, '7');
        // Each line is 1000 digits plus 6 more characters, so 50,000 of them come to about 50 MB.
        // They are streamed one by one rather than built up in memory.
        for (int i = 0; i < 50 * 1000; ++i) big << line << " Kind\n";
    }
    EXPECT_EQ(check_raw_data("big.bar", "PARETO"), 0);  // far more than 19 categories
    {
        std::ofstream big("one.bar", std::ios::binary);
        big << header << "5 A\n6 ";
        big << std::string(50u << 20, 'x') << "\n";
    }
    EXPECT_EQ(check_raw_data("one.bar", "PIE"), 1);  // one long name, cut when stored
    console->key(' ');
    ASSERT_EQ(setup_chart("PIE", "one.bar", "mlox.cht", 0), 1);
    const ChartRecord r = record_of("mlox.cht");
    // The stored name keeps the space after the value, so 29 characters remain of the 50 MB name:
    // the space and 28 letters. It is entry 0 because the pie sorts 6 ahead of 5.
    EXPECT_EQ(diagrams::name_of(r, diagrams::sorted_record::categories, 0), " " + std::string(28, 'x'));
}

TEST_F(CategoryDiagram, ParetoSortsAndAccumulatesTheShares) {
    write("p.bar", categories({"12 Scratches", "30 Dents", "7 Stains"}));
    ASSERT_EQ(setup_chart("PARETO", "p.bar", "mlox.cht", 0), 1);
    const ChartRecord r = record_of("mlox.cht");
    namespace P = diagrams::pareto;
    // The size is asserted first because the reads below use the offsets of this layout; a record
    // of another size would make them meaningless.
    ASSERT_EQ(r.size(), P::record_bytes);
    EXPECT_EQ(r.get(P::category_count), 3);
    // Largest value first, each name still with the space that stood between it and its value in
    // the file.
    const char* names[] = {" Dents", " Scratches", " Stains"};
    const float values[] = {30, 12, 7};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(diagrams::name_of(r, P::categories, i), names[i]);
        EXPECT_EQ(r.get(P::category_value, i), values[i]);
        EXPECT_EQ(r.get(P::category_share, i), values[i] / 49.0f);
    }
    EXPECT_EQ(r.get(P::category_total), 49.0f);
    EXPECT_NEAR(r.get(P::cumulative_share, 0), 0.612f, 0.0005f);
    EXPECT_NEAR(r.get(P::cumulative_share, 1), 0.857f, 0.0005f);
    // The sum is formed in the sorted order with float shares, since an exact comparison needs the
    // same rounding at each step. The result need not be exactly 1, which is why the check of the
    // last point's height below is conditional.
    EXPECT_EQ(r.get(P::cumulative_share, 2), 30.0f / 49 + 12.0f / 49 + 7.0f / 49);
    EXPECT_EQ(r.get(P::all_whole), 1);
    EXPECT_EQ(r.get(P::label_decimals), 0);
    EXPECT_EQ(r.get(P::chart_name), "PARETO DIAGRAM");
    EXPECT_EQ(r.get(P::percent_caption), "Cumulative Percentage");
    EXPECT_EQ(r.get(P::key_prompt), "Press Any Key");
    EXPECT_EQ(r.get(P::third_line), "Category");
    EXPECT_EQ(r.get(P::fourth_line), "Count");
    EXPECT_EQ(r.get(diagram_head::raw_data_file), "p.bar");
    EXPECT_EQ(r.get(diagram_head::chart_file), "mlox.cht");
    EXPECT_EQ(r.get(diagram_head::one), 1);

    // The tallest bar reaches its own share of the percentage scale; the last cumulative
    // point lies at 100 % when the shares add up to 1; the bars are one width apart by half.
    const int base = r.get(P::base_y), full = r.get(P::full_height), width = r.get(P::bar_width);
    // Screen y grows downwards, so the base line has the larger y and heights are base minus top.
    EXPECT_EQ(full, base - r.get(P::plot_top));
    // Heights are cut to whole pixels, not rounded. With a full height of 300, the tallest bar
    // gets 300 * 30/49 = 183.67, so 183. The other bars are scaled from that cut height: the 7
    // gets 183 * 7/30 = 42.7, so 42.
    EXPECT_EQ(r.get(P::max_bar_height), static_cast<int>(full * (30.0f / 49)));
    EXPECT_EQ(r.get(P::bar_height, 0), r.get(P::max_bar_height));
    EXPECT_EQ(r.get(P::bar_top, 2), base - static_cast<int>(r.get(P::max_bar_height) * 7.0f / 30.0f));
    if (r.get(P::cumulative_share, 2) == 1.0f) {
        EXPECT_EQ(r.get(P::cumulative_y, 2), r.get(P::plot_top));
    }
    // The axis is divided into half bar widths: one before the first bar, then three for each bar
    // and the gap after it. Three bars need 3 * 3 + 1 = 10 halves, so an axis of 400 gives bars 80
    // wide.
    EXPECT_EQ(width, 2 * r.get(P::axis_width) / 10);
    EXPECT_EQ(r.get(P::bar_depth), width / 4);
    for (int i = 0; i < 3; ++i) {
        // The product is formed before the halving, so an odd width loses at most half a pixel per
        // position. With a width of 80 the bars start 40, 160 and 280 pixels from the left axis.
        EXPECT_EQ(r.get(P::bar_left, i), r.get(P::left_axis_x) + (3 * i + 1) * width / 2);
        EXPECT_EQ(r.get(P::bar_right, i) - r.get(P::bar_left, i), width);
        EXPECT_EQ(r.get(P::bar_bottom, i), base);
    }
}

TEST_F(CategoryDiagram, TiesKeepTheOrderOfTheExchangeSort) {
    struct Case {
        std::vector<std::string> in;
        std::vector<std::string> want;
    };
    // The expected orders are those of a sort that swaps an earlier entry with a later one when
    // the later value is strictly larger. For 5 A, 5 B, 7 C the first swap trades A and C, giving
    // C, B, A, and the equal 5s then stay put. A stable sort would give C, A, B and fail.
    const Case cases[] = {
        {{"5 A", "5 B", "7 C"}, {" C", " B", " A"}},
        {{"5 A", "5 B", "5 C"}, {" A", " B", " C"}},
        {{"1 A", "3 B", "3 C", "2 D"}, {" B", " C", " D", " A"}},
        {{"2 A", "2 B", "9 C", "2 D"}, {" C", " B", " A", " D"}},
    };
    for (const Case& c : cases) {
        write("t.bar", categories(c.in));
        // BAR is left out because it keeps the order of the file, as
        // BarsKeepTheFileOrderAndTheirProportions checks.
        for (const char* type : {"PARETO", "PIE"}) {
            ASSERT_EQ(setup_chart(type, "t.bar", "mlox.cht", 0), 1);
            const ChartRecord r = record_of("mlox.cht");
            for (std::size_t i = 0; i < c.want.size(); ++i)
                EXPECT_EQ(diagrams::name_of(r, diagrams::sorted_record::categories, static_cast<int>(i)), c.want[i])
                    << type << " " << c.in[0] << " ... entry " << i;
        }
    }
}

TEST_F(CategoryDiagram, LabelDecimalsFollowTheValues) {
    struct Case {
        std::vector<std::string> in;
        int decimals, whole;
        const char* max_label;  // the label of the largest value on the axis
    };
    // The value with the most decimals sets the count for the whole axis, even when it is not the
    // largest: 0.125 beside 1 makes the top label "1.000 ". The count stops at 5, as 0.333333
    // shows, and 3.0 counts as a whole number with no decimals of its own.
    const Case cases[] = {
        {{"12 A", "3 B"}, 0, 1, "12 "},
        {{"1.5 A", "2.25 B"}, 2, 0, "2.25 "},
        {{"2.5 A", "3.0 B"}, 1, 0, "3.0 "},
        {{"0.125 A", "1 B"}, 3, 0, "1.000 "},
        {{"0.333333 A", "1 B"}, 5, 0, "1.00000 "},
        {{"0 A", "0.5 B"}, 1, 0, "0.5 "},
    };
    for (const Case& c : cases) {
        write("d.bar", categories(c.in));
        ASSERT_EQ(setup_chart("BAR", "d.bar", "mlox.cht", 0), 1);
        const ChartRecord r = record_of("mlox.cht");
        EXPECT_EQ(r.get(diagrams::bar::label_decimals), c.decimals) << c.in[0];
        EXPECT_EQ(r.get(diagrams::bar::all_whole), c.whole) << c.in[0];
        // The pattern is formatted twice: "%%" turns into "%" and the two "%d" into width and
        // decimals, then the value goes through the result. The space at the end belongs to the
        // label.
        EXPECT_EQ(diagrams::format_number("%%%d.%df ", c.decimals, r.get(diagrams::bar::max_value)), c.max_label);
    }
}

TEST_F(CategoryDiagram, BarsKeepTheFileOrderAndTheirProportions) {
    namespace B = diagrams::bar;
    write("b.bar", categories({"3 Low", "9 High", "1 Least", "0 None"}));
    ASSERT_EQ(setup_chart("BAR", "b.bar", "mlox.cht", 0), 1);
    const ChartRecord r = record_of("mlox.cht");
    ASSERT_EQ(r.size(), B::record_bytes);
    EXPECT_EQ(r.get(B::chart_name), "BAR CHART");
    EXPECT_EQ(diagrams::name_of(r, B::categories, 0), " Low");
    // Unlike the Pareto diagram, the largest value here takes the full height. With 300 pixels,
    // the 3 gets 300 * 3/9 = 100 and the 1 gets 33.
    const int base = r.get(B::base_y), full = r.get(B::full_height);
    EXPECT_EQ(full, base - r.get(B::plot_top));
    EXPECT_EQ(r.get(B::bar_top, 1), r.get(B::plot_top));  // the 9 reaches the top
    EXPECT_EQ(r.get(B::bar_height, 0), static_cast<int>(full * 3.0f / 9.0f));
    EXPECT_EQ(r.get(B::bar_height, 2), static_cast<int>(full * 1.0f / 9.0f));
    EXPECT_EQ(r.get(B::bar_height, 3), 0);  // a zero value stands on the base line
    EXPECT_EQ(r.get(B::bar_top, 3), base);
    // Equal margins either side.
    EXPECT_EQ(r.get(B::right_axis_x) - r.get(B::area_right), r.get(B::area_left) - r.get(B::left_axis_x));

    write("b19.bar", categories(numbered(19)));
    ASSERT_EQ(setup_chart("BAR", "b19.bar", "mlox.cht", 0), 1);
    const ChartRecord r19 = record_of("mlox.cht");
    // The same half-width division as in the Pareto diagram: 19 bars need 3 * 19 + 1 = 58 halves.
    EXPECT_EQ(r19.get(B::bar_width), 2 * r19.get(B::axis_width) / 58);
}

TEST_F(CategoryDiagram, PieAnglesPercentagesAndHub) {
    namespace P = diagrams::pie;
    write("pie.bar", "Sources\nPlant 1\nLeft\nA fourth line of thirty chars\n50 Big\n30 Middle\n20 Small\n");
    ASSERT_EQ(setup_chart("PIE", "pie.bar", "mlox.cht", 0), 1);
    const ChartRecord r = record_of("mlox.cht");
    ASSERT_EQ(r.size(), P::record_bytes);
    // The values add up to 100, so the slices span 180, 108 and 72 degrees. Each starts where the
    // one before it ends and the last closes at 360; the middle angle of the second is (180 + 288)
    // / 2 = 234.
    const int starts[] = {0, 180, 288}, ends[] = {180, 288, 360}, mids[] = {90, 234, 324};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.get(P::start_angle, i), starts[i]);
        EXPECT_EQ(r.get(P::end_angle, i), ends[i]);
        EXPECT_EQ(r.get(P::mid_angle, i), mids[i]);
    }
    // Percentages are rounded with halves going up: 12.5 becomes 13 and 12.4 becomes 12.
    EXPECT_EQ(P::shown_percent(0.5f), 50);
    EXPECT_EQ(P::shown_percent(0.125f), 13);
    EXPECT_EQ(P::shown_percent(0.124f), 12);
    EXPECT_EQ(r.get(P::fourth_line), "A fourth line of thir");  // the first 21 characters
    EXPECT_EQ(r.get(P::total_label), "100");
    EXPECT_EQ(r.get(P::chart_name), "PIE CHART");
    // The hub is as wide as the wider of the two texts in it (8 pixels a character).
    EXPECT_EQ(r.get(P::hub_radius), static_cast<int>(0.55 * 21 * 8));

    // One category holding nearly everything: a slice of one degree at the end.
    write("near.bar", categories({"1 Rare", "10000 Common"}));
    ASSERT_EQ(setup_chart("PIE", "near.bar", "mlox.cht", 0), 1);
    const ChartRecord n = record_of("mlox.cht");
    // The rare category's share is 1/10001, about 0.04 degrees, which would vanish in whole
    // degrees. The large slice gives up a degree so that the small one still has an area.
    EXPECT_EQ(n.get(P::end_angle, 0), 359);
    EXPECT_EQ(n.get(P::start_angle, 1), 359);
    EXPECT_EQ(n.get(P::end_angle, 1), 360);
    EXPECT_EQ(n.get(P::total_label), "10001");

    // A total too long for its field is written shorter, never cut.
    write("huge.bar", categories(std::vector<std::string>(19, "9999999999999999999 A")));
    ASSERT_EQ(setup_chart("PIE", "huge.bar", "mlox.cht", 0), 1);
    // Nineteen values of about 1e19 make about 1.9e20, which needs 21 digits when written out in
    // full.
    EXPECT_EQ(record_of("mlox.cht").get(P::total_label), "1.9e+20");
}

TEST_F(CategoryDiagram, LongNamesOnBothSidesShrinkThePie) {
    namespace P = diagrams::pie;
    const std::string left(28, 'L'), right(28, 'R');
    write("short.bar", categories({"1 A", "1 B"}));
    // The values 2, 1, 1 are already in sorted order, so each name stays with the slice, and so
    // the side, planned for it.
    write("long.bar", categories({"2 " + right, "1 " + left, "1 R"}));
    ASSERT_EQ(setup_chart("PIE", "short.bar", "mlox.cht", 0), 1);
    // Read before the next set-up, which replaces the same chart file.
    const int wide = record_of("mlox.cht").get(P::pie_radius);
    ASSERT_EQ(setup_chart("PIE", "long.bar", "mlox.cht", 0), 1);
    const ChartRecord r = record_of("mlox.cht");
    const int W = r.get(P::area_right) - r.get(P::area_left), radius = r.get(P::pie_radius);
    EXPECT_LT(radius, wide);
    // Slice 0 (0..180) points up: its name counts on the right; slice 1 (180..270) on the
    // left, slice 2 (270..360) on the right.
    EXPECT_LE(0.1 * W + 2 * 29 * 8 + 2 * radius, W + 1);
    // A name takes 29 characters of 8 pixels, its leading space included, so the two sides use
    // 464. A tenth of the width is kept free as well. With W = 639, (639 - 464 - 63.9) / 2 =
    // 55.55, cut to 55.
    EXPECT_EQ(radius, static_cast<int>((W - 2 * 29 * 8 - 0.1 * W) / 2.0));
}

// The slices read back from the page: along a circle inside the rim, the colour at every
// degree belongs to the slice whose angles hold it.
TEST_F(CategoryDiagram, PieSlicesReadBackFromThePage) {
    namespace P = diagrams::pie;
    struct Case {
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {{"50 Big", "30 Middle", "20 Small"}},
        {{"1 Rare", "10000 Common"}},
        {{"5 A", "4 B", "3 C", "3 D", "2 E", "2 F", "1 G", "1 H"}},
    };
    for (const Case& c : cases) {
        std::string text = "Sources\nPlant 1\n\n\n";
        for (const std::string& l : c.lines) text += l + "\n";
        write("pie.bar", text);
        ASSERT_EQ(setup_chart("PIE", "pie.bar", "mlox.cht", 0), 1);
        const ChartRecord r = record_of("mlox.cht");
        console->key(' ');
        ASSERT_EQ(show_chart("PIE", "mlox.cht", 0, 0, "", "", 0), 1);
        platform::Framebuffer page;
        ASSERT_TRUE(platform::read_png(pages().back().string(), page));
        const int k = r.get(P::category_count), R = r.get(P::pie_radius);
        const int cx = r.get(P::centre_x), cy = r.get(P::centre_y);
        const double rho = 0.7 * R;
        // The sampling circle must clear the hub by more than 2 pixels, or the samples would show
        // the hub instead of the slices.
        ASSERT_GT(rho, r.get(P::hub_radius) + 2);
        int checked = 0;
        for (int i = 0; i < k; ++i) {
            // Colours 1 to 7 repeat round the pie. When the count leaves 1 over a multiple of 7,
            // the last slice would get colour 1 next to slice 0, so the cycle is 6 long: with 8
            // slices the last gets 7 % 6 + 1 = 2.
            const int colour = k % 7 == 1 ? i % 6 + 1 : i % 7 + 1;
            const int s = r.get(P::start_angle, i), e = r.get(P::end_angle, i);
            // Away from the edges (where the outline lies) every sample is the slice's colour,
            // or the yellow of its percentage text.
            for (double a = s + 1.5; a <= e - 1.5; a += 0.5) {
                const double t = a * std::acos(-1.0) / 180.0;
                const int x = cx + static_cast<int>(std::lround(rho * std::cos(t)));
                // Angles run counter-clockwise while screen y grows downwards, so the sine is
                // subtracted.
                const int y = cy - static_cast<int>(std::lround(rho * std::sin(t)));
                const int got = page.at(x, y);
                if (got == platform::YELLOW) continue;
                EXPECT_EQ(got, colour) << "slice " << i << " at " << a << " degrees";
                ++checked;
            }
        }
        // Guards against a loop that compared almost nothing. A slice of d degrees (3 or more)
        // offers 2d - 5 samples, so three slices offer 705 before the yellow ones are dropped; a
        // slice of one degree offers none.
        EXPECT_GT(checked, 300);
    }
}

TEST_F(CategoryDiagram, SetUpFailuresLeaveTheOldChartFile) {
    write("ok.bar", categories({"3 A", "4 B"}));
    ASSERT_EQ(setup_chart("PARETO", "ok.bar", "mlox.cht", 0), 1);
    // The bytes of a good Pareto chart, compared after the failures of each type: a failed set-up
    // must not touch the file, even when it was asked for another type of chart.
    const auto before = bytes_of("mlox.cht");
    for (const char* type : {"BAR", "PARETO", "PIE"}) {
        EXPECT_EQ(setup_chart(type, "missing.bar", "mlox.cht", 0), chart_raw_data_unopenable) << type;
        console->key(' ');
        EXPECT_EQ(setup_chart(type, "ok.bar", "nodir/mlox.cht", 0), chart_file_unopenable) << type;
        EXPECT_TRUE(on_screen("ERROR -- chartfd = -1")) << type;
        platform::simulate_full_disk(true);
        EXPECT_EQ(setup_chart(type, "ok.bar", "mlox.cht", 0), chart_file_unreadable) << type;
        // Switched off before the next step, so that the refusal of one.bar can come from its data
        // alone.
        platform::simulate_full_disk(false);
        // A file changed since its check (one category left) is not charted.
        write("one.bar", categories({"3 A"}));
        // The set-up is called without a check before it, so it must itself find that one category
        // is too few.
        EXPECT_EQ(setup_chart(type, "one.bar", "mlox.cht", 0), chart_data_unusable) << type;
        EXPECT_EQ(bytes_of("mlox.cht"), before) << type;
        EXPECT_FALSE(platform::graphics_open());
    }
}

TEST_F(CategoryDiagram, DamagedChartFilesAreRefusedNotDrawn) {
    write("ok.bar", categories({"3 A", "4 B"}));
    struct Case {
        const char* type;
        std::size_t count_at, name_at;
    };
    // The offsets are plain numbers, not the named fields, so a change of a record's layout has to
    // be carried over here by hand.
    for (const Case& c : {Case{"BAR", 42, 964}, Case{"PARETO", 42, 1210}, Case{"PIE", 42, 1040}}) {
        EXPECT_EQ(show_chart(c.type, "none.cht", 0, 0, "", "", 0), chart_file_unopenable) << c.type;
        ASSERT_EQ(setup_chart(c.type, "ok.bar", "mlox.cht", 0), 1);
        const auto good = bytes_of("mlox.cht");
        std::vector<std::vector<std::uint8_t>> bad;
        // Both sides of the range 2 to 19 are covered, with 32767 as the largest 16-bit value.
        // Each count goes into a fresh copy of the good record, so a file has one fault and its
        // refusal can be traced to it.
        for (std::int16_t count : {0, 1, 20, 25, -3, 32767}) {
            auto b = good;
            platform::rec::put_i16(b, c.count_at, count);
            bad.push_back(b);
        }
        auto foreign = good;
        foreign[c.name_at] = 'X';
        bad.push_back(foreign);
        // One byte short, then an empty file: a record must have its full length even if the
        // fields in front are sound.
        bad.push_back(std::vector<std::uint8_t>(good.begin(), good.end() - 1));
        bad.push_back({});
        if (std::string(c.type) == "PIE") {
            auto angle = good;
            // 1000 lies far beyond the 360 degrees at which the last slice ends. The count and
            // length stay right, so the pie has to check its angles as well.
            platform::rec::put_i16(angle, 952, 1000);
            bad.push_back(angle);
        }
        for (const auto& b : bad) {
            // Built from the byte range because a record contains zero bytes, at which a plain C
            // string would end.
            write("bad.cht", std::string(b.begin(), b.end()));
            console->key(' ');
            EXPECT_EQ(show_chart(c.type, "bad.cht", 0, 0, "", "", 0), chart_file_unreadable) << c.type;
            EXPECT_FALSE(platform::graphics_open());
            EXPECT_TRUE(on_screen(std::string("is not a sound ") + c.type + " chart file")) << c.type;
        }
    }
}

}  // namespace
