// The pattern summary, a pattern view and the consultation as a user meets them: build/qvz
// in a pseudo-terminal under tmux, chart pages saved as PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "consult/highlight_check.h"
#include "e2e/qvz_session.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// 25 subgroups of five diameters from a steady lathe: the long search finds nothing in them.
const char* const steady_rows[25] = {
    "25.001 25.001 25.002 24.999 25.001", "25.002 25.000 25.003 25.002 25.008", "25.001 24.998 24.999 25.000 25.004",
    "24.999 25.002 25.007 24.990 24.996", "25.001 25.002 25.001 24.998 25.003", "25.001 24.998 25.010 25.001 24.998",
    "25.000 24.999 25.000 24.989 24.998", "25.004 24.995 25.000 25.004 25.003", "25.006 24.993 24.999 24.999 25.002",
    "25.004 24.989 25.004 24.994 25.003", "24.994 25.001 25.005 24.999 25.001", "25.003 25.001 25.000 25.006 25.004",
    "24.999 25.011 24.995 25.004 24.999", "25.001 25.003 25.001 25.003 24.994", "24.994 25.002 24.996 24.996 24.994",
    "25.005 25.003 25.006 24.996 25.000", "24.995 25.003 25.006 24.996 25.006", "25.004 24.999 24.992 25.006 25.000",
    "24.998 25.002 25.002 25.006 24.996", "25.005 25.006 25.006 24.999 24.997", "25.004 25.000 25.000 25.006 24.999",
    "24.991 24.998 24.993 25.003 25.001", "24.998 25.000 25.003 25.000 25.005", "25.000 25.004 25.006 25.006 24.997",
    "25.004 24.992 24.996 24.992 25.004",
};

// The steady data with every value from subgroup `from` on raised by `step`.
std::string shaft_data(const char* title, int from = 26, double step = 0.0) {
    std::string s = std::string(title) + "\nLathe 3\nDiameter (mm)\nSubgroup\n5\n";
    for (int i = 0; i < 25; ++i) {
        std::istringstream in(steady_rows[i]);
        double v;
        while (in >> v) {
            char b[16];
            std::snprintf(b, sizeof b, "%.3f ", i + 1 >= from ? v + step : v);
            s += b;
        }
        s += "\n";
    }
    return s;
}

class ConsultE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
        ASSERT_EQ(access(qvz_program().c_str(), X_OK), 0) << "build qvz first: " << qvz_program();
    }

    static TmuxSession start(const std::string& args,
                             const std::vector<std::pair<std::string, std::string>>& files = {}) {
        return start_qvz(args, files);
    }

    // Main menu item D, then item 1 (short) or 2 (long) of the search submenu.
    static void search(TmuxSession& s, bool long_search) {
        s.send_text("D");
        s.send_keys({"Enter"});
        ASSERT_TRUE(s.wait_for_text("Long Pattern Search")) << s.screen().text();
        if (long_search) s.send_keys({"Down"});
        s.send_keys({"Enter"});
    }

    static std::vector<fs::path> pages(const TmuxSession& s) { return captured_pages(s); }
    static void leave(TmuxSession& s) { leave_qvz(s); }
};

TEST_F(ConsultE2E, SummaryOnePatternViewedOneLessonAndTheWrapUp) {
    TmuxSession s = start("shaft.dat XBAR_R mine.pat",
                          {{"mine.pat", "R    3    5 run 1.000\nX   10   12 shift_up 1.000\nX   20   25 dec_trend 1.000\n"}});
    // The pattern file named on the command line is summarised at once.
    ASSERT_TRUE(s.wait_for_text("The following 3 chart patterns have been identified")) << s.screen().text();
    Screen summary = s.screen();
    EXPECT_TRUE(summary.contains("Pattern Search Summary")) << summary.text();
    EXPECT_TRUE(summary.contains("X_Chart          shift_up     10 to 12")) << summary.text();
    EXPECT_TRUE(summary.contains("Press Any Key"));
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("# Patterns                      3")) << s.screen().text();

    // E: the view menu; its third item draws the chart with points 10 to 12 of X marked.
    s.send_text("E");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("View Patterns Menu")) << s.screen().text();
    ASSERT_TRUE(s.wait_for_text(" 3        shift_up 10 to 12 in  X Chart")) << s.screen().text();
    s.send_keys({"Down", "Down", "Enter"});
    ASSERT_TRUE(s.wait_until([&](const Screen&) { return pages(s).size() == 1; })) << s.screen().text();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("View Patterns Menu")) << s.screen().text();
    {
        platform::Framebuffer page;
        ASSERT_TRUE(platform::read_png(pages(s)[0].string(), page));
        const ChartRecord r = consult_test::read_chart(s.work_dir() + "/mlox.cht");
        EXPECT_EQ(consult_test::yellow_points(page, r, 'X'), consult_test::marked_range(25, 10, 12));
        EXPECT_EQ(consult_test::yellow_points(page, r, 'R'), consult_test::marked_range(25, 0, -1));
    }
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();

    // F: the consultation; the lesson of the X shift up in the viewer.
    s.send_text("F");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Consultation Menu")) << s.screen().text();
    ASSERT_TRUE(s.wait_for_text(" 1  Consult on all patterns")) << s.screen().text();
    s.send_keys({"Down", "Down", "Enter"});
    ASSERT_TRUE(s.wait_for_text("SHIFT UP  -  X chart")) << s.screen().text();
    EXPECT_TRUE(s.screen().row_text(1).find("shift_up 10 to 12 in  X Chart") != std::string::npos)
        << s.screen().row_text(1);
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_until([](const Screen& sc) { return !sc.contains("SHIFT UP  -  X chart"); }));
    ASSERT_TRUE(s.wait_for_text("Consultation Menu")) << s.screen().text();

    // The return item leads through the wrap-up screens back to the main menu.
    s.send_keys({"End", "Enter"});
    ASSERT_TRUE(s.wait_for_text("CONSULTATION COMPLETE")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("Consultation Wrap-Up Screens"));
    for (const char* next : {"INVESTIGATING A PATTERN  (1 of 3)", "INVESTIGATING A PATTERN  (2 of 3)",
                             "INVESTIGATING A PATTERN  (3 of 3)", "The consultation on this chart is over."}) {
        s.send_keys({"Space"});
        ASSERT_TRUE(s.wait_for_text(next)) << s.screen().text();
    }
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("MAIN MENU")) << s.screen().text();
    leave(s);
}

TEST_F(ConsultE2E, APatternFileNamedButMissingIsReportedAndTheProgramGoesOn) {
    TmuxSession s = start("shaft.dat XBAR_R lost.pat");
    ASSERT_TRUE(s.wait_for_text("ERROR!  Could not open patterns file \"lost.pat\"")) << s.screen().text();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("Pattern Search      <Not Completed>")) << s.screen().text();
    leave(s);
}

TEST_F(ConsultE2E, ALongSearchOfAPlantedShiftIsSummarisedAndViewed) {
    // The level steps up by 0.005 mm from subgroup 13 on.
    TmuxSession s = start("planted.dat XBAR_R", {{"planted.dat", shaft_data("Lathe 3 after a reset", 13, 0.005)}});
    ASSERT_TRUE(s.wait_for_text("Valid Chart?                  Yes")) << s.screen().text();
    search(s, true);
    ASSERT_TRUE(s.wait_for_text("chart patterns have been identified", 30s)) << s.screen().text();
    const std::string written = read_file_text(s.work_dir() + "/mlox.pat");
    EXPECT_NE(written.find("X    1   12 run"), std::string::npos) << written;
    // The window scoring reports the step as a shift up spanning subgroups 12 and 13; its
    // exact ends depend on the trained networks.
    const auto shift_at = written.find(" shift_up ");
    ASSERT_NE(shift_at, std::string::npos) << written;
    const auto shift_line = written.rfind('\n', shift_at) + 1;
    int shift_first = 0, shift_last = 0;
    ASSERT_EQ(std::sscanf(written.c_str() + shift_line, "X %d %d", &shift_first, &shift_last), 2) << written;
    EXPECT_LE(shift_first, 12) << written;
    EXPECT_GE(shift_last, 13) << written;
    const Screen summary = s.screen();
    EXPECT_TRUE(summary.contains("X_Chart               run      1 to 12")) << summary.text();
    char shift_row[64];
    std::snprintf(shift_row, sizeof shift_row, "X_Chart          shift_up %6d to %d", shift_first, shift_last);
    EXPECT_TRUE(summary.contains(shift_row)) << shift_row << "\n" << summary.text();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("Pattern Search    Complete (Long)")) << s.screen().text();

    // The run viewed on the chart: its item follows item 1 in file order.
    const auto run_at = written.find("X    1   12 run");
    ASSERT_NE(run_at, std::string::npos);
    const auto lines_before = std::count(written.begin(), written.begin() + static_cast<long>(run_at), '\n');
    s.send_text("E");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("View Patterns Menu")) << s.screen().text();
    ASSERT_TRUE(s.wait_for_text("run  1 to 12 in  X Chart")) << s.screen().text();
    std::vector<std::string> downs(static_cast<std::size_t>(lines_before + 1), "Down");
    s.send_keys(downs);
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_until([&](const Screen&) { return pages(s).size() == 1; })) << s.screen().text();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("View Patterns Menu")) << s.screen().text();
    platform::Framebuffer page;
    ASSERT_TRUE(platform::read_png(pages(s)[0].string(), page));
    const ChartRecord r = consult_test::read_chart(s.work_dir() + "/mlox.cht");
    EXPECT_EQ(consult_test::yellow_points(page, r, 'X'), consult_test::marked_range(25, 1, 12));
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    leave(s);
}

TEST_F(ConsultE2E, AfterALongSearchThatFoundNothingConsultationExplainsIt) {
    TmuxSession s = start("steady.dat XBAR_R", {{"steady.dat", shaft_data("Steady lathe")}});
    ASSERT_TRUE(s.wait_for_text("Valid Chart?                  Yes")) << s.screen().text();
    search(s, true);
    ASSERT_TRUE(s.wait_for_text("NO OUT-OF-CONTROL PATTERNS FOUND", 30s)) << s.screen().text();
    EXPECT_EQ(read_file_text(s.work_dir() + "/mlox.pat"), "");
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("# Patterns                      0")) << s.screen().text();
    // E says there is nothing to view; F explains what an empty long search means.
    s.send_text("E");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("NO OUT-OF-CONTROL PATTERNS FOUND")) << s.screen().text();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_until([](const Screen& sc) { return !sc.contains("NO OUT-OF-CONTROL PATTERNS FOUND"); }));
    s.send_text("F");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("NO OUT-OF-CONTROL PATTERN  (LONG SEARCH)")) << s.screen().text();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_until([](const Screen& sc) { return !sc.contains("(LONG SEARCH)"); }));
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    leave(s);
}

TEST_F(ConsultE2E, ARetrievedPatternFileIsSummarisedAtOnce) {
    TmuxSession s = start("shaft.dat XBAR_R", {{"kept.pat", "X    4    4 freak_point 1.000\n"}});
    ASSERT_TRUE(s.wait_for_text("Valid Chart?                  Yes")) << s.screen().text();
    s.send_text("D");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Retrieve Pattern File")) << s.screen().text();
    s.send_keys({"Down", "Down", "Enter"});
    ASSERT_TRUE(s.wait_for_text("Enter The Pattern Filename To Retrieve From")) << s.screen().text();
    s.send_text("kept.pat");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("The following 1 chart patterns have been identified")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("X_Chart       freak_point      4 to  4")) << s.screen().text();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("Pattern Search           kept.pat")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("# Patterns                      1")) << s.screen().text();
    leave(s);
}

}  // namespace
