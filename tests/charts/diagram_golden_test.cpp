// Pixel-exact pages of the diagrams, from the sample data. After an intended change of the
// drawing, look at the new pages and regenerate them with:
//     QVZ_UPDATE_GOLDEN=1 build/test_charts --gtest_filter='ChartGolden*'
#include <gtest/gtest.h>

#include <utime.h>

#include "chart_fixture.h"
#include "charts/chart_file.h"

namespace {

// Draws every diagram type listed here from a sample data file and compares the page, pixel by
// pixel, with a stored PNG. Each test hands expect_page a chart type, an image name and a sample;
// expect_page checks the raw data, sets up the chart, shows it and takes the last page the fixture
// reports. The globals active_enhanced_print and active_regression_line alter the drawing, so they
// are set before that call.
const std::string golden_dir = QVZ_TEST_DATA "/charts/golden/";
const std::string samples = QVZ_SOURCE_DIR "/data/samples/";

class ChartGoldenDiagram : public ChartDir {
protected:
    // Sets up the diagram from a sample data file, shows it and compares the page shown.
    void expect_page(const char* type, const std::string& golden, const std::string& raw) {
        // The copy takes the sample's bare name, because the calls below name the file without a
        // directory.
        std::filesystem::copy_file(samples + raw, raw, std::filesystem::copy_options::overwrite_existing);
        std::snprintf(current_status.raw_data_file, sizeof current_status.raw_data_file, "%s", raw.c_str());
        // The copy would otherwise carry the time of the test run. A stamp 40 days before
        // fixed_clock keeps anything drawn from the file's date the same on every run.
        const utimbuf stamp{fixed_clock - 86400 * 40, fixed_clock - 86400 * 40};
        ::utime(raw.c_str(), &stamp);
        // A failed ASSERT leaves only expect_page; the test that called it runs on.
        ASSERT_EQ(check_raw_data(raw.c_str(), type), 1) << type;
        ASSERT_EQ(setup_chart(type, raw.c_str(), "mlox.cht", 0), 1) << type;
        // The key must be queued beforehand, as nothing can press one while show_chart runs.
        console->key(' ');
        ASSERT_EQ(show_chart(type, "mlox.cht", 0, 0, "", "", 0), 1) << type;
        const std::filesystem::path shown = pages().back();
        // Only the presence of the variable counts, so even QVZ_UPDATE_GOLDEN=0 rewrites the
        // image.
        if (std::getenv("QVZ_UPDATE_GOLDEN")) {
            std::filesystem::create_directories(golden_dir);
            std::filesystem::copy_file(shown, golden_dir + golden,
                                       std::filesystem::copy_options::overwrite_existing);
            return;
        }
        platform::Framebuffer want, got;
        ASSERT_TRUE(platform::read_png(golden_dir + golden, want)) << golden << " is missing";
        ASSERT_TRUE(platform::read_png(shown.string(), got));
        // Equal sizes are settled first because the loop below indexes both pixel arrays by the
        // length of one.
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        int differ = 0;
        // Each comparison adds 0 or 1, so a bad page gives one failure with a total instead of one
        // per pixel.
        for (std::size_t i = 0; i < got.pixels.size(); ++i) differ += got.pixels[i] != want.pixels[i];
        EXPECT_EQ(differ, 0) << golden << ": pixels differ; the new page is " << shown
                             << " (see the command at the top of this file)";
        if (differ)
            std::filesystem::copy_file(shown, std::filesystem::temp_directory_path() / ("new-" + golden),
                                       std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_F(ChartGoldenDiagram, Pareto) { expect_page("PARETO", "pareto_plain.png", "division.bar"); }

TEST_F(ChartGoldenDiagram, ParetoWithHeaderBlock) {
    active_enhanced_print = 1;
    expect_page("PARETO", "pareto_header.png", "division.bar");
}

}  // namespace

namespace {
TEST_F(ChartGoldenDiagram, Bar) { expect_page("BAR", "bar_plain.png", "division.bar"); }

TEST_F(ChartGoldenDiagram, BarWithHeaderBlock) {
    active_enhanced_print = 1;
    expect_page("BAR", "bar_header.png", "division.bar");
}
}  // namespace

namespace {
TEST_F(ChartGoldenDiagram, Pie) { expect_page("PIE", "pie_plain.png", "division.bar"); }

TEST_F(ChartGoldenDiagram, PieWithHeaderBlock) {
    active_enhanced_print = 1;
    expect_page("PIE", "pie_header.png", "division.bar");
}
}  // namespace

namespace {
TEST_F(ChartGoldenDiagram, Histogram) { expect_page("HISTOGRAM", "histogram_plain.png", "hist.dat"); }

TEST_F(ChartGoldenDiagram, HistogramWithHeaderBlock) {
    active_enhanced_print = 1;
    expect_page("HISTOGRAM", "histogram_header.png", "hist.dat");
}

TEST_F(ChartGoldenDiagram, FrequencyPolygon) { expect_page("POLYGON", "polygon_plain.png", "hist.dat"); }

TEST_F(ChartGoldenDiagram, FrequencyPolygonWithHeaderBlock) {
    active_enhanced_print = 1;
    expect_page("POLYGON", "polygon_header.png", "hist.dat");
}

TEST_F(ChartGoldenDiagram, Ogive) { expect_page("CDF", "cdf_plain.png", "hist.dat"); }

TEST_F(ChartGoldenDiagram, OgiveWithHeaderBlock) {
    active_enhanced_print = 1;
    expect_page("CDF", "cdf_header.png", "hist.dat");
}
}  // namespace

namespace {
TEST_F(ChartGoldenDiagram, Scatter) { expect_page("SCATTER", "scatter_plain.png", "weight.sct"); }

TEST_F(ChartGoldenDiagram, ScatterWithHeaderBlock) {
    active_enhanced_print = 1;
    expect_page("SCATTER", "scatter_header.png", "weight.sct");
}

TEST_F(ChartGoldenDiagram, ScatterWithRegressionLine) {
    active_regression_line = 1;
    expect_page("SCATTER", "scatter_regression.png", "weight.sct");
    // The setting is a global that outlives the test, and this line is reached even when
    // expect_page fails.
    active_regression_line = 0;
}
}  // namespace
