// The program as a user starts it: build/qvz in a real pseudo-terminal under tmux, in a
// directory that holds only the user's data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "e2e/qvz_session.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

class ProgramE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
        ASSERT_EQ(access(qvz_program().c_str(), X_OK), 0) << "build qvz first: " << qvz_program();
    }

    static TmuxSession start(const std::string& args) { return start_qvz(args); }
    static std::vector<fs::path> pages(const TmuxSession& s) { return captured_pages(s); }
    static void leave(TmuxSession& s) { leave_qvz(s); }
};

TEST_F(ProgramE2E, StartsWithNothingChosenAndLeavesWithEscAndYes) {
    TmuxSession s = start("");
    ASSERT_TRUE(s.wait_for_text("MAIN MENU")) << s.screen().text();
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    Screen screen = s.screen();
    EXPECT_TRUE(screen.contains("Raw Data File       <Not  Selected>")) << screen.text();
    EXPECT_TRUE(screen.contains("Chart Type          <Not  Selected>"));
    EXPECT_TRUE(screen.contains("Valid Chart?     Data,Type Missing"));
    EXPECT_TRUE(screen.contains("Pattern Search            N/A"));
    // "No" keeps the program running, on the same item.
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("Exit Program?")) << s.screen().text();
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_until([](const Screen& sc) { return !sc.contains("Exit Program?"); }));
    EXPECT_TRUE(s.screen().contains("CURRENT STATUS"));
    leave(s);
    // The start-up left its files in the user's directory, and nothing else of the system's.
    EXPECT_TRUE(fs::exists(fs::path(s.work_dir()) / "intface.cfg"));
    EXPECT_EQ(fs::file_size(fs::path(s.work_dir()) / "qvzopt.cfg"), 183u);
    EXPECT_EQ(fs::file_size(fs::path(s.work_dir()) / "qvzprint.cfg"), 176u);
    EXPECT_EQ(fs::file_size(fs::path(s.work_dir()) / "mlox.pat"), 0u);
    EXPECT_FALSE(fs::exists(fs::path(s.work_dir()) / "mlox_scr.ind"));
}

TEST_F(ProgramE2E, ARawDataFileAndChartTypeOnTheCommandLineDrawTheChart) {
    TmuxSession s = start("shaft.dat XBAR_R");
    ASSERT_TRUE(s.wait_for_text("Valid Chart?                  Yes")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("Raw Data File           shaft.dat")) << s.screen().text();
    // The cursor starts on "Display Chart"; Enter draws it.
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_until([&](const Screen&) { return pages(s).size() == 1; })) << s.screen().text();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();

    // The header switch (enhanced print) in the options rebuilds the chart with the header block.
    s.send_text("I");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("CURRENT OPTIONS SETTINGS")) << s.screen().text();
    ASSERT_TRUE(s.screen().contains("Enhanced Print                   OFF")) << s.screen().text();
    s.send_text("J");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Enhanced Print                    ON")) << s.screen().text();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    s.send_text("C");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_until([&](const Screen&) { return pages(s).size() == 2; })) << s.screen().text();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    auto p = pages(s);
    EXPECT_NE(read_file_text(p[0].string()), read_file_text(p[1].string()))
        << "the chart drawn after the option change has the header block";
    leave(s);
}

}  // namespace
