// The pattern summary, a pattern view and the consultation as a user meets them: build/qvz
// in a pseudo-terminal under tmux, chart pages saved as PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "consult/highlight_check.h"
#include "e2e/tmux_session.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

std::string program() {
    const char* dir = std::getenv("QVZ_BINARY_DIR");
#ifdef QVZ_BINARY_DIR
    if (!dir) dir = QVZ_BINARY_DIR;
#endif
    return std::string(dir ? dir : ".") + "/qvz";
}

std::string sample(const char* name) { return std::string(QVZ_SOURCE_DIR) + "/data/samples/" + name; }

class ConsultE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
        ASSERT_EQ(access(program().c_str(), X_OK), 0) << "build qvz first: " << program();
    }

    // qvz in a fresh directory holding the sample shaft data and, when given, a pattern file
    // "mine.pat" with these lines (printf format, "\n" between lines).
    static TmuxSession start(const std::string& args, const std::string& patterns = "") {
        TmuxSession::Options o;
        o.env = {{"QVZ_GRAPHICS", "png"}, {"QVZ_CAPTURE_DIR", "cap"}};
        std::string cmd = "mkdir -p cap && cp " + shell_quote(sample("shaft.dat")) + " . && ";
        if (!patterns.empty()) cmd += "printf " + shell_quote(patterns) + " > mine.pat && ";
        cmd += "exec " + shell_quote(program()) + " " + args;
        return TmuxSession({"sh", "-c", cmd}, o);
    }

    static std::vector<fs::path> pages(const TmuxSession& s) {
        std::vector<fs::path> v;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fs::path(s.work_dir()) / "cap", ec)) v.push_back(e.path());
        std::sort(v.begin(), v.end());
        return v;
    }

    static void leave(TmuxSession& s) {
        s.send_keys({"Escape"});
        ASSERT_TRUE(s.wait_for_text("Exit Program?")) << s.screen().text();
        s.send_keys({"Down", "Enter"});
        auto status = s.wait_for_exit();
        ASSERT_TRUE(status.has_value()) << s.screen().text();
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(s.terminal_leftovers(), "");
    }
};

TEST_F(ConsultE2E, SummaryOnePatternViewedOneLessonAndTheWrapUp) {
    TmuxSession s = start("shaft.dat XBAR_R mine.pat",
                          "R    3    5 run 1.000\\nX   10   12 shift_up 1.000\\nX   20   25 dec_trend 1.000\\n");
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

}  // namespace
