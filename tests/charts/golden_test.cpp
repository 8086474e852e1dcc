// Pixel-exact pages of the control-chart displays. After an intended change of the drawing, look at
// the new pages and regenerate them with:
//     QVZ_UPDATE_GOLDEN=1 build/test_charts --gtest_filter='ChartGolden*'
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include "chart_fixture.h"
#include "charts/chart_file.h"
#include "settings/config_files.h"
#include "settings/options_record.h"

namespace {

// Compares control-chart pages, and the diagrams once more, pixel by pixel with stored PNG images.
// SetUp brings in the raw data files, and expect_page turns one of them into a chart file, shows
// it and checks the newest page. A test may call expect_page several times: mlox.cht is set up
// anew each time, while the print, regression and option settings carry over from call to call.
// That makes the order of the calls within a test matter.
const std::string golden_dir = QVZ_TEST_DATA "/charts/golden/";

class ChartGolden : public ChartDir {
protected:
    // Sets up the chart from a raw data file, shows it and compares the page shown.
    void expect_page(const std::string& golden, const std::string& raw, int first, int last,
                     const char* mark, const char* message, const char* type = "XBAR_R") {
        // A name longer than the status field is cut by snprintf and cannot run past it.
        std::snprintf(current_status.raw_data_file, sizeof current_status.raw_data_file, "%s", raw.c_str());
        // Fixes the file's date at 40 days before fixed_clock, so that a page which depends on it
        // does not change with the day of the run.
        const utimbuf stamp{fixed_clock - 86400 * 40, fixed_clock - 86400 * 40};
        ::utime(raw.c_str(), &stamp);
        // ASSERT returns from this helper alone, so a test with several pages still tries the
        // later ones after a failure here.
        ASSERT_EQ(setup_chart(type, raw.c_str(), "mlox.cht", 0), 1);
        console->key(' ');
        ASSERT_EQ(show_chart(type, "mlox.cht", first, last, mark, message, 0), 1);
        // The fixture may hold pages of earlier calls in the same test; the last one belongs to
        // this show_chart.
        const std::filesystem::path shown = pages().back();
        // In update mode the page becomes the expected image and the function returns before any
        // comparison, so such a run proves nothing about the drawing.
        if (std::getenv("QVZ_UPDATE_GOLDEN")) {
            std::filesystem::create_directories(golden_dir);
            std::filesystem::copy_file(shown, golden_dir + golden,
                                       std::filesystem::copy_options::overwrite_existing);
            return;
        }
        platform::Framebuffer want, got;
        ASSERT_TRUE(platform::read_png(golden_dir + golden, want)) << golden << " is missing";
        ASSERT_TRUE(platform::read_png(shown.string(), got));
        // Without equal dimensions, the same index would mean different points in the two pages,
        // or lie outside the wanted one.
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        int differ = 0;
        for (std::size_t i = 0; i < got.pixels.size(); ++i) differ += got.pixels[i] != want.pixels[i];
        EXPECT_EQ(differ, 0) << golden << ": pixels differ; the new page is " << shown
                             << " (see the command at the top of this file)";
        // A differing page is kept in the system's temporary directory, for example as
        // new-p_plain.png, to be viewed beside the expected image.
        if (differ) std::filesystem::copy_file(shown, std::filesystem::temp_directory_path() / ("new-" + golden),
                                               std::filesystem::copy_options::overwrite_existing);
    }
    // The base class goes first because the copies below use bare names and land in whatever
    // directory is current after it. The options get their defaults here, but optcfg is not
    // pointed at them until a test calls use_options.
    void SetUp() override {
        ChartDir::SetUp();
        for (const char* name : {"piston.dat", "loan.dat", "fill_weight.dat", "viscosity.dat", "bore_wear.dat"})
            std::filesystem::copy_file(std::string(QVZ_TEST_DATA "/charts/") + name, name);
        for (const char* name : {"solder.dat", "weave.dat", "cartons.dat", "bodies.dat"})
            std::filesystem::copy_file(std::string(QVZ_TEST_DATA "/charts/attribute/") + name, name);
        set_options_defaults(options);
    }
    // GoogleTest destroys the fixture object after each test, and optcfg may point into it.
    // Clearing the pointer here keeps it from dangling into the next test.
    void TearDown() override {
        optcfg = nullptr;
        active_regression_line = 0;
        ChartDir::TearDown();
    }
    // The options of the run chart's pages.
    void use_options(const char* limit_type) {
        // Only the limit type changes; other options keep what the test gave them. Since optcfg
        // holds the address of the member, later assignments to options count without another
        // call.
        std::snprintf(options.control_limit_type, sizeof options.control_limit_type, "%s", limit_type);
        optcfg = &options;
    }
    options_config options{};
};

TEST_F(ChartGolden, HeaderBlockOff) { expect_page("xbar_r_plain.png", "piston.dat", 0, 0, "", ""); }

TEST_F(ChartGolden, HeaderBlockOn) {
    active_enhanced_print = 1;
    expect_page("xbar_r_header.png", "piston.dat", 0, 0, "", "");
}

TEST_F(ChartGolden, HighlightOnTheMeans) {
    // The numbers are the first and last point to mark, and "X" picks the chart they lie on. Pages
    // without a highlight pass 0, 0 and empty texts.
    expect_page("xbar_r_mark_x.png", "piston.dat", 12, 14, "X", "dec_trend");
}

TEST_F(ChartGolden, HighlightOnTheRanges) {
    expect_page("xbar_r_mark_r.png", "piston.dat", 3, 9, "R", "run");
}

TEST_F(ChartGolden, SubgroupSizeOne) {
    // Thirty values in subgroups of one. The test writes this file itself, so it is not among
    // those SetUp copies.
    write("single.dat", raw_data("1", sample_values(30, 25.0, 0.02), "Turned Shaft Diameter"));
    expect_page("xbar_r_single.png", "single.dat", 0, 0, "", "");
}

// The attribute charts: stepped limits of varying sample sizes (P, U), straight limits (PN,
// C), the C chart's lower levels below zero left out.
TEST_F(ChartGolden, PChartOfVaryingSampleSizes) { expect_page("p_plain.png", "solder.dat", 0, 0, "", "", "P"); }

TEST_F(ChartGolden, PChartWithHeaderBlockAndHighlight) {
    active_enhanced_print = 1;
    expect_page("p_header_mark.png", "solder.dat", 16, 25, "P", "shift_up", "P");
}

TEST_F(ChartGolden, UChartOfVaryingUnits) { expect_page("u_plain.png", "weave.dat", 0, 0, "", "", "U"); }

TEST_F(ChartGolden, UChartHighlight) { expect_page("u_mark.png", "weave.dat", 3, 9, "U", "run", "U"); }

TEST_F(ChartGolden, PnChart) { expect_page("pn_plain.png", "cartons.dat", 0, 0, "", "", "PN"); }

TEST_F(ChartGolden, PnChartWithHeaderBlockAndHighlight) {
    active_enhanced_print = 1;
    expect_page("pn_header_mark.png", "cartons.dat", 11, 20, "PN", "inc_trend", "PN");
}

TEST_F(ChartGolden, CChartWithLowerLevelsBelowZero) {
    expect_page("c_plain.png", "bodies.dat", 0, 0, "", "", "C");
}

TEST_F(ChartGolden, CChartHighlight) { expect_page("c_mark.png", "bodies.dat", 12, 15, "C", "freak_point", "C"); }

// ---- X-bar S ---------------------------------------------------------------------------

TEST_F(ChartGolden, XbarSHeaderBlockOffAndOn) {
    // The plain page has to come first: the header setting stays on once set, and nothing between
    // the two calls turns it off.
    expect_page("xbar_s_plain.png", "fill_weight.dat", 0, 0, "", "", "XBAR_S");
    active_enhanced_print = 1;
    expect_page("xbar_s_header.png", "fill_weight.dat", 0, 0, "", "", "XBAR_S");
}

TEST_F(ChartGolden, XbarSHighlightOnEachChart) {
    expect_page("xbar_s_mark_x.png", "fill_weight.dat", 19, 26, "X", "shift_up", "XBAR_S");
    // The pattern file names the second chart "R".
    expect_page("xbar_s_mark_s.png", "piston.dat", 4, 8, "R", "run", "XBAR_S");
}

// ---- individuals and moving range -----------------------------------------------------

TEST_F(ChartGolden, XmrHeaderBlockOffAndOn) {
    expect_page("xmr_plain.png", "viscosity.dat", 0, 0, "", "", "XMR");
    active_enhanced_print = 1;
    // The header page uses a second data set, so the two XMR pages differ in their points as well
    // as in the header.
    expect_page("xmr_header.png", "loan.dat", 0, 0, "", "", "XMR");
}

TEST_F(ChartGolden, XmrHighlightOnEachChart) {
    // First and last are equal here, which marks a single point. One outlying value x23 enters two
    // moving ranges, |x23 - x22| and |x24 - x23|, so the page for the ranges marks the pair 23 to
    // 24.
    expect_page("xmr_mark_x.png", "viscosity.dat", 23, 23, "X", "freak_point", "XMR");
    expect_page("xmr_mark_r.png", "viscosity.dat", 23, 24, "R", "freak_pattern", "XMR");
}

// ---- run chart -------------------------------------------------------------------------

TEST_F(ChartGolden, RunChartWithEachLimitType) {
    // Must stay ahead of the first use_options, since optcfg then points at the options until
    // TearDown.
    expect_page("run_no_options.png", "bore_wear.dat", 0, 0, "", "", "RUN");
    use_options("TABLE");
    expect_page("run_table.png", "bore_wear.dat", 0, 0, "", "", "RUN");
    use_options("SIGMA(N)");
    expect_page("run_sigma_n.png", "bore_wear.dat", 0, 0, "", "", "RUN");
    use_options("SIGMA(N-1)");
    expect_page("run_sigma_n1.png", "bore_wear.dat", 0, 0, "", "", "RUN");
    use_options("User Defined");
    // The three pages before this one are drawn with the default mean and sigma; these values are
    // set for the User Defined page alone.
    options.process_mean = 42.02f;
    options.process_sigma = 0.01f;
    expect_page("run_user.png", "bore_wear.dat", 0, 0, "", "", "RUN");
}

TEST_F(ChartGolden, RunChartToleranceAndRegressionLines) {
    use_options("SIGMA(N-1)");
    options.show_specs = 1;
    options.upper_spec = 42.050f;
    options.lower_spec = 41.990f;
    expect_page("run_tolerances.png", "bore_wear.dat", 0, 0, "", "", "RUN");
    // Turned off again so that the second page shows the regression line without the tolerance
    // lines. The regression setting itself is cleared by TearDown.
    options.show_specs = 0;
    active_regression_line = 1;
    expect_page("run_regression.png", "bore_wear.dat", 0, 0, "", "", "RUN");
}

TEST_F(ChartGolden, RunChartHeaderAndHighlight) {
    use_options("TABLE");
    active_enhanced_print = 1;
    expect_page("run_mark.png", "bore_wear.dat", 30, 48, "X", "inc_trend", "RUN");
}

}  // namespace

namespace {

// The diagrams drawn from the sample data sets, with the header block off and on (and the
// scatter diagram's regression line).
TEST_F(ChartGolden, Diagrams) {
    struct Case {
        const char* type;
        const char* sample;
        const char* golden;
        std::int16_t header, regression;
    };
    // These image names are shared with the tests in diagram_golden_test.cpp, which read the same
    // directory. A changed image therefore has to satisfy both sets of tests.
    const Case cases[] = {
        {"BAR", "division.bar", "bar_plain.png", 0, 0},
        {"BAR", "division.bar", "bar_header.png", 1, 0},
        {"PARETO", "division.bar", "pareto_plain.png", 0, 0},
        {"PARETO", "division.bar", "pareto_header.png", 1, 0},
        {"PIE", "division.bar", "pie_plain.png", 0, 0},
        {"PIE", "division.bar", "pie_header.png", 1, 0},
        {"HISTOGRAM", "hist.dat", "histogram_plain.png", 0, 0},
        {"HISTOGRAM", "hist.dat", "histogram_header.png", 1, 0},
        {"POLYGON", "hist.dat", "polygon_plain.png", 0, 0},
        {"POLYGON", "hist.dat", "polygon_header.png", 1, 0},
        {"CDF", "hist.dat", "cdf_plain.png", 0, 0},
        {"CDF", "hist.dat", "cdf_header.png", 1, 0},
        {"SCATTER", "weight.sct", "scatter_plain.png", 0, 0},
        {"SCATTER", "weight.sct", "scatter_header.png", 1, 0},
        {"SCATTER", "weight.sct", "scatter_regression.png", 0, 1},
    };
    for (const Case& c : cases) {
        // Adds the image name to any failure in this round, including those from inside
        // expect_page.
        SCOPED_TRACE(c.golden);
        std::filesystem::copy_file(std::string(QVZ_SOURCE_DIR "/data/samples/") + c.sample, c.sample,
                                   std::filesystem::copy_options::overwrite_existing);
        // This class's expect_page does not check the raw data, so it is done here. Unlike a
        // failure inside expect_page, one at this line ends the whole test.
        ASSERT_EQ(check_raw_data(c.sample, c.type), 1);
        // Both settings are assigned in every round, so a 1 from one row cannot leak into the
        // next.
        active_enhanced_print = c.header;
        active_regression_line = c.regression;
        expect_page(c.golden, c.sample, 0, 0, "", "", c.type);
    }
}

}  // namespace
