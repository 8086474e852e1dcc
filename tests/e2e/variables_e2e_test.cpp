// The X-bar S, individuals and run charts as a user meets them: the sample data named on the
// command line, the chart drawn, searched, a pattern viewed on its own chart and its lesson
// read; the run chart rebuilt by the option menu with limit lines, tolerance lines and
// the trend line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "charts/chart_record.h"
#include "charts/control/run.h"
#include "charts/control/xbar_s.h"
#include "charts/control/xmr.h"
#include "e2e/qvz_session.h"
#include "platform/files.h"
#include "platform/graphics.h"

using namespace e2e;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

ChartRecord chart_in(const TmuxSession& s) {
    ChartRecord r(0);
    platform::read_file(s.work_dir() + "/mlox.cht", r.buffer());
    return r;
}

// Whether yellow pixels lie near each point of one chart (y relative to origin_y).
std::vector<bool> yellow_near(const platform::Framebuffer& page, const ChartRecord& r, const i16_field& xs,
                              const i16_field& ys, int count, int origin_y) {
    std::vector<bool> v;
    for (int j = 0; j < count; ++j) {
        const int px = r.get(xs, j), py = origin_y + r.get(ys, j);
        bool yellow = false;
        for (int y = py - 5; y <= py + 5; ++y)
            for (int x = px - 5; x <= px + 5; ++x)
                if (page.contains(x, y) && page.at(x, y) == platform::YELLOW) yellow = true;
        v.push_back(yellow);
    }
    return v;
}

std::vector<bool> only(int count, int first, int last) {
    std::vector<bool> v(static_cast<std::size_t>(count), false);
    for (int j = first; j >= 1 && j <= last && j <= count; ++j) v[static_cast<std::size_t>(j - 1)] = true;
    return v;
}

class VariablesE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
        ASSERT_EQ(access(qvz_program().c_str(), X_OK), 0) << "build qvz first: " << qvz_program();
    }
    static std::vector<fs::path> pages(const TmuxSession& s) { return captured_pages(s); }
    static platform::Framebuffer page(const TmuxSession& s, std::size_t i) {
        platform::Framebuffer p;
        EXPECT_TRUE(platform::read_png(pages(s).at(i).string(), p));
        return p;
    }
    // Main menu item D, then the short or the long search; waits for the summary.
    static void search(TmuxSession& s, bool long_search) {
        s.send_text("D");
        s.send_keys({"Enter"});
        ASSERT_TRUE(s.wait_for_text("Long Pattern Search")) << s.screen().text();
        if (long_search) s.send_keys({"Down"});
        s.send_keys({"Enter"});
        ASSERT_TRUE(s.wait_for_text("chart patterns have been identified", 30s)) << s.screen().text();
    }
    // Leaves the summary: a box takes any key, the viewer of a long summary Esc.
    static void leave_summary(TmuxSession& s) {
        s.send_keys({s.screen().contains("Scroll") ? "Escape" : "Space"});
        ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    }
    // The view menu's item of the pattern written on the given line of the pattern file.
    static void view_line(TmuxSession& s, int line) {
        s.send_text("E");
        s.send_keys({"Enter"});
        ASSERT_TRUE(s.wait_for_text("View Patterns Menu")) << s.screen().text();
        std::vector<std::string> downs(static_cast<std::size_t>(line + 1), "Down");
        s.send_keys(downs);
        s.send_keys({"Enter"});
    }
    // The first line of the pattern file with the chart and name that covers point `at` (any
    // point when 0), and its points; -1 if none.
    static int find_line(const std::string& file, const std::string& chart, const std::string& name, int& first,
                         int& last, int at = 0) {
        std::istringstream in(file);
        std::string c, n, score;
        int a, b, line = 0;
        while (in >> c >> a >> b >> n >> score) {
            if (c == chart && n == name && (at == 0 || (a <= at && at <= b))) {
                first = a;
                last = b;
                return line;
            }
            ++line;
        }
        return -1;
    }
};

TEST_F(VariablesE2E, IndividualsChartFreakBatchIsFoundViewedAndExplained) {
    TmuxSession s = start_qvz("xmr.gph XMR", {{"xmr.gph", sample_text("xmr.gph")}});
    ASSERT_TRUE(s.wait_for_text("Valid Chart?                  Yes")) << s.screen().text();
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_until([&](const Screen&) { return pages(s).size() == 1; })) << s.screen().text();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();

    search(s, true);
    EXPECT_TRUE(s.screen().contains("X_Chart       freak_point     23 to 23")) << s.screen().text();
    leave_summary(s);
    EXPECT_TRUE(s.screen().contains("Complete (Long)")) << s.screen().text();
    const std::string written = read_file_text(s.work_dir() + "/mlox.pat");
    int first = 0, last = 0;
    const int line = find_line(written, "X", "freak_point", first, last);
    ASSERT_GE(line, 0) << written;
    EXPECT_EQ(first, 23);
    EXPECT_NE(written.find("\nX "), std::string::npos) << "the moving ranges' patterns come first";

    // The freak batch viewed: ringed on the individuals chart only.
    view_line(s, line);
    ASSERT_TRUE(s.wait_until([&](const Screen&) { return pages(s).size() == 2; })) << s.screen().text();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("View Patterns Menu")) << s.screen().text();
    const ChartRecord r = chart_in(s);
    const int top = r.get(xmr::title_bottom), bottom = r.get(xmr::area_bottom);
    const platform::Framebuffer p = page(s, 1);
    EXPECT_EQ(yellow_near(p, r, xmr::point_x, xmr::point_y, 40, top), only(40, 23, 23));
    EXPECT_EQ(yellow_near(p, r, xmr::range_x, xmr::range_y, 40, bottom - (bottom - top) / 2), only(40, 0, 0));
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();

    // Its lesson in the consultation.
    s.send_text("F");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Consultation Menu")) << s.screen().text();
    std::vector<std::string> downs(static_cast<std::size_t>(line + 1), "Down");
    s.send_keys(downs);
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("FREAK POINT  -  X chart")) << s.screen().text();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("Consultation Menu")) << s.screen().text();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    leave_qvz(s);
}

TEST_F(VariablesE2E, XbarSPatternOfTheDeviationsIsShownOnTheSChart) {
    // The fill weights with a spread that doubles from subgroup 10 to 16.
    std::string data = "Fill Weight\nFiller 2\nNet weight (g)\nSubgroup\n6\n";
    for (int j = 1; j <= 30; ++j) {
        for (int i = 0; i < 6; ++i) {
            const double spread = j >= 10 && j <= 16 ? 1.6 : 0.5;
            char b[32];
            std::snprintf(b, sizeof b, "%.2f ", 500.0 + spread * (((i * 7 + j * 3) % 11) - 5) / 5.0);
            data += b;
        }
        data += "\n";
    }
    TmuxSession s = start_qvz("fill.dat XBAR_S", {{"fill.dat", data}});
    ASSERT_TRUE(s.wait_for_text("Valid Chart?                  Yes")) << s.screen().text();
    search(s, false);
    leave_summary(s);
    EXPECT_TRUE(s.screen().contains("Complete (Short)")) << s.screen().text();
    const std::string written = read_file_text(s.work_dir() + "/mlox.pat");
    int first = 0, last = 0;
    const int line = find_line(written, "R", "run", first, last, 12);
    ASSERT_GE(line, 0) << written;
    view_line(s, line);
    ASSERT_TRUE(s.wait_until([&](const Screen&) { return pages(s).size() == 1; })) << s.screen().text();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("View Patterns Menu")) << s.screen().text();
    const ChartRecord r = chart_in(s);
    const int top = r.get(xbar_s::title_bottom), bottom = r.get(xbar_s::area_bottom);
    const platform::Framebuffer p = page(s, 0);
    EXPECT_EQ(yellow_near(p, r, xbar_s::deviation_x, xbar_s::deviation_y, 30, bottom - (bottom - top) / 2),
              only(30, first, last))
        << written;
    EXPECT_EQ(yellow_near(p, r, xbar_s::mean_x, xbar_s::mean_y, 30, top), only(30, 0, 0)) << written;
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    leave_qvz(s);
}

TEST_F(VariablesE2E, RunChartFollowsTheOptionMenu) {
    TmuxSession s = start_qvz("run.gph RUN", {{"run.gph", sample_text("run.gph")}});
    ASSERT_TRUE(s.wait_for_text("Valid Chart?                  Yes")) << s.screen().text();
    const float table_sigma = chart_in(s).get(run_chart::sigma);

    // Options: SIGMA(N), the tolerance limits shown, the regression line on.
    s.send_text("I");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("CURRENT OPTIONS SETTINGS")) << s.screen().text();
    s.send_text("A");
    s.send_keys({"Enter"});
    s.send_text("B");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Control Limit Type          SIGMA(N)")) << s.screen().text();
    s.send_text("D");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Enter The Process Upper Specification Limit")) << s.screen().text();
    s.send_text("42.06");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Enter The Process Lower Specification Limit")) << s.screen().text();
    s.send_text("41.99");
    s.send_keys({"Enter"});
    s.send_text("C");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("(USL = 42.06")) << s.screen().text();
    s.send_text("K");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Regression Line                   ON")) << s.screen().text();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();

    // Rebuilt on leaving the options: sigma with divisor N is a little smaller.
    const ChartRecord r = chart_in(s);
    EXPECT_LT(r.get(run_chart::sigma), table_sigma);
    EXPECT_NEAR(r.get(run_chart::sigma), table_sigma * std::sqrt(59.0 / 60.0), 1e-6);
    s.send_text("C");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_until([&](const Screen&) { return pages(s).size() == 1; })) << s.screen().text();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    const platform::Framebuffer p = page(s, 0);
    auto on_row = [&](int y, int colour) {
        int n = 0;
        for (int x = r.get(run_chart::x_origin) + 8; x < 600; ++x) n += p.at(x, y) == colour;
        return n;
    };
    EXPECT_GT(on_row(r.get(run_chart::limit_y, 4), platform::RED), 100) << "dotted upper limit";
    EXPECT_GT(on_row(r.get(run_chart::upper_spec_y), platform::WHITE), 300) << "upper tolerance line";
    EXPECT_GT(on_row(r.get(run_chart::lower_spec_y), platform::WHITE), 300) << "lower tolerance line";
    int yellow = 0;
    for (std::uint8_t px : p.pixels) yellow += px == platform::YELLOW;
    EXPECT_GT(yellow, 200) << "the trend line and its equation";
    leave_qvz(s);
}

}  // namespace
