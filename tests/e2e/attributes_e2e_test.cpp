// The P chart as a user meets it: the solder-joint sample named on the command line, drawn
// with its stepped limits, searched at length, the shift from day 16 viewed on its own points
// and its lesson read.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "charts/control/attribute_chart.h"
#include "consult/highlight_check.h"
#include "e2e/qvz_session.h"
#include "platform/files.h"
#include "platform/graphics.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The index (0-based) of the first pattern in the file named `name` on chart `chart` whose
// points hold `at`; its points through first and last. -1 when there is none.
int pattern_over(const std::string& patterns, const char* chart, const char* name, int at, int& first, int& last) {
    std::istringstream in(patterns);
    int index = 0;
    for (std::string row; std::getline(in, row); ++index) {
        char c[16], n[32];
        int a = 0, b = 0;
        if (std::sscanf(row.c_str(), "%15s %d %d %31s", c, &a, &b, n) == 4 && std::string(c) == chart &&
            std::string(n) == name && a <= at && at <= b) {
            first = a;
            last = b;
            return index;
        }
    }
    return -1;
}

}  // namespace

TEST(AttributesE2E, SolderShiftIsFoundViewedOnItsPointsAndExplained) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
    ASSERT_EQ(access(qvz_program().c_str(), X_OK), 0) << "build qvz first: " << qvz_program();
    std::ifstream sample(sample_file("ptest.gph"), std::ios::binary);
    std::stringstream text;
    text << sample.rdbuf();
    TmuxSession s = start_qvz("ptest.gph P", {{"ptest.gph", text.str()}});
    ASSERT_TRUE(s.wait_for_text("Valid Chart?                  Yes")) << s.screen().text();
    s.send_keys({"Enter"});  // C, the chart
    ASSERT_TRUE(s.wait_until([&](const Screen&) { return captured_pages(s).size() == 1; })) << s.screen().text();
    EXPECT_NE(captured_pages(s)[0].filename().string().find("P_CHART"), std::string::npos) << captured_pages(s)[0];
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();

    // D, the long search.
    s.send_text("D");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Long Pattern Search")) << s.screen().text();
    s.send_keys({"Down", "Enter"});
    ASSERT_TRUE(s.wait_for_text("chart patterns have been identified", 30s)) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("P_Chart")) << s.screen().text();
    s.send_keys({s.screen().contains("Scroll") ? "Escape" : "Space"});
    ASSERT_TRUE(s.wait_for_text("Complete (Long)")) << s.screen().text();
    const std::string patterns = read_file_text(s.work_dir() + "/mlox.pat");
    int first = 0, last = 0;
    const int k = pattern_over(patterns, "P", "shift_up", 16, first, last);
    ASSERT_GE(k, 0) << patterns;

    // E, that pattern's item: the rings lie on its points and nowhere else.
    const std::vector<std::string> to_item(static_cast<std::size_t>(k + 1), "Down");
    s.send_text("E");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("View Patterns Menu")) << s.screen().text();
    s.send_keys(to_item);
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_until([&](const Screen&) { return captured_pages(s).size() == 2; })) << s.screen().text();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("View Patterns Menu")) << s.screen().text();
    ChartRecord r(0);
    platform::read_file(s.work_dir() + "/mlox.cht", r.buffer());
    platform::Framebuffer page;
    ASSERT_TRUE(platform::read_png(captured_pages(s)[1].string(), page));
    EXPECT_EQ(consult_test::yellow_points(page, r, control::p_fields, control::p_fields.chart1, 0),
              consult_test::marked_range(r.get(control::p_record::sample_count), first, last))
        << first << " to " << last;
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();

    // F, its lesson.
    s.send_text("F");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Consultation Menu")) << s.screen().text();
    s.send_keys(to_item);
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("SHIFT UP  -  P chart (fraction defective)")) << s.screen().text();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("Consultation Menu")) << s.screen().text();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    leave_qvz(s);
}
