// Pixel-exact pages of the X-bar R display. After an intended change of the drawing, look at
// the new pages and regenerate them with:
//     QVZ_UPDATE_GOLDEN=1 build/test_charts --gtest_filter='ChartGolden*'
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include "chart_fixture.h"
#include "charts/chart_file.h"

namespace {

const std::string golden_dir = QVZ_TEST_DATA "/charts/golden/";

class ChartGolden : public ChartDir {
protected:
    // Sets up the chart from a raw data file, shows it and compares the page shown.
    void expect_page(const std::string& golden, const std::string& raw, int first, int last,
                     const char* mark, const char* message) {
        std::snprintf(current_status.raw_data_file, sizeof current_status.raw_data_file, "%s", raw.c_str());
        const utimbuf stamp{fixed_clock - 86400 * 40, fixed_clock - 86400 * 40};
        ::utime(raw.c_str(), &stamp);
        ASSERT_EQ(setup_chart("XBAR_R", raw.c_str(), "mlox.cht", 0), 1);
        console->key(' ');
        ASSERT_EQ(show_chart("XBAR_R", "mlox.cht", first, last, mark, message, 0), 1);
        const std::filesystem::path shown = pages().back();
        if (std::getenv("QVZ_UPDATE_GOLDEN")) {
            std::filesystem::create_directories(golden_dir);
            std::filesystem::copy_file(shown, golden_dir + golden,
                                       std::filesystem::copy_options::overwrite_existing);
            return;
        }
        platform::Framebuffer want, got;
        ASSERT_TRUE(platform::read_png(golden_dir + golden, want)) << golden << " is missing";
        ASSERT_TRUE(platform::read_png(shown.string(), got));
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        int differ = 0;
        for (std::size_t i = 0; i < got.pixels.size(); ++i) differ += got.pixels[i] != want.pixels[i];
        EXPECT_EQ(differ, 0) << golden << ": pixels differ; the new page is " << shown
                             << " (see the command at the top of this file)";
        if (differ) std::filesystem::copy_file(shown, std::filesystem::temp_directory_path() / ("new-" + golden),
                                               std::filesystem::copy_options::overwrite_existing);
    }
    void SetUp() override {
        ChartDir::SetUp();
        std::filesystem::copy_file(QVZ_TEST_DATA "/charts/piston.dat", "piston.dat");
    }
};

TEST_F(ChartGolden, HeaderBlockOff) { expect_page("xbar_r_plain.png", "piston.dat", 0, 0, "", ""); }

TEST_F(ChartGolden, HeaderBlockOn) {
    active_enhanced_print = 1;
    expect_page("xbar_r_header.png", "piston.dat", 0, 0, "", "");
}

TEST_F(ChartGolden, HighlightOnTheMeans) {
    expect_page("xbar_r_mark_x.png", "piston.dat", 12, 14, "X", "dec_trend");
}

TEST_F(ChartGolden, HighlightOnTheRanges) {
    expect_page("xbar_r_mark_r.png", "piston.dat", 3, 9, "R", "run");
}

TEST_F(ChartGolden, SubgroupSizeOne) {
    write("single.dat", raw_data("1", sample_values(30, 25.0, 0.02), "Turned Shaft Diameter"));
    expect_page("xbar_r_single.png", "single.dat", 0, 0, "", "");
}

}  // namespace
