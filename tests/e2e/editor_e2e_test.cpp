// The file manager and the editor as a user meets them: build/qvz in a pseudo-terminal
// under tmux, a value of the raw data file changed in the editor, and the chart drawn anew.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/qvz_session.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

class EditorE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
        ASSERT_EQ(access(qvz_program().c_str(), X_OK), 0) << "build qvz first: " << qvz_program();
    }
    static void choose(TmuxSession& s, const char* key) {
        s.send_text(key);
        s.send_keys({"Enter"});
    }
};

TEST_F(EditorE2E, AValueEditedAndSavedIsCheckedAgainAndDrawn) {
    TmuxSession s = start_qvz("shaft.dat XBAR_R");
    ASSERT_TRUE(s.wait_for_text("Valid Chart?                  Yes")) << s.screen().text();
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_until([&](const Screen&) { return captured_pages(s).size() == 1; })) << s.screen().text();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();

    choose(s, "J");
    ASSERT_TRUE(s.wait_for_text("Edit Raw Data File")) << s.screen().text();
    choose(s, "1");
    ASSERT_TRUE(s.wait_for_text("QVZ Version 1.1 Editor")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("Turned Shaft Diameter")) << s.screen().text();
    // The first value of the first subgroup (row 6) overwritten with an outlier.
    s.send_keys({"Down", "Down", "Down", "Down", "Down", "IC"});
    ASSERT_TRUE(s.wait_for_text("Ins:OFF")) << s.screen().text();
    s.send_text("25.090");
    ASSERT_TRUE(s.wait_for_text("Row: 6   Col: 7")) << s.screen().text();
    s.send_keys({"F2"});
    ASSERT_TRUE(s.wait_for_text("Return to Main Menu")) << s.screen().text();
    choose(s, "R");
    ASSERT_TRUE(s.wait_for_text("Valid Chart?                  Yes")) << s.screen().text();

    std::ifstream in(fs::path(s.work_dir()) / "shaft.dat");
    std::string line;
    for (int i = 0; i < 6; ++i) std::getline(in, line);
    EXPECT_EQ(line, "25.090 25.002 24.999 24.999 24.996");

    choose(s, "C");
    ASSERT_TRUE(s.wait_until([&](const Screen&) { return captured_pages(s).size() == 2; })) << s.screen().text();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    auto pages = captured_pages(s);
    EXPECT_NE(read_file_text(pages[0].string()), read_file_text(pages[1].string()))
        << "the chart drawn after the edit shows the new value";
    leave_qvz(s);
}

TEST_F(EditorE2E, CopyRenameViewAndDeleteWithTheUsersAnswers) {
    TmuxSession s = start_qvz("", {{"notes.txt", "Gauge R&R done 12 May\n"}, {"old.txt", "keep\n"}});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    choose(s, "J");
    ASSERT_TRUE(s.wait_for_text("Copy a File")) << s.screen().text();
    const fs::path dir = s.work_dir();

    // Copy onto an existing file, answered "no": nothing happens.
    choose(s, "4");
    ASSERT_TRUE(s.wait_for_text("Enter Filename to Copy FROM")) << s.screen().text();
    s.send_text("notes.txt");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Enter Filename to Copy \"notes.txt\" TO")) << s.screen().text();
    s.send_text("old.txt");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Overwrite \"old.txt\"?")) << s.screen().text();
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_until([](const Screen& sc) { return !sc.contains("Overwrite"); }));
    EXPECT_EQ(read_file_text((dir / "old.txt").string()), "keep\n");

    // Rename to a new name.
    choose(s, "5");
    ASSERT_TRUE(s.wait_for_text("Enter Filename to RENAME")) << s.screen().text();
    s.send_text("notes.txt");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Enter New Filename For \"notes.txt\"")) << s.screen().text();
    s.send_text("gauge-notes.txt");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Re-named As")) << s.screen().text();
    s.send_keys({"Enter"});
    EXPECT_FALSE(fs::exists(dir / "notes.txt"));
    EXPECT_EQ(read_file_text((dir / "gauge-notes.txt").string()), "Gauge R&R done 12 May\n");

    // View it.
    choose(s, "3");
    ASSERT_TRUE(s.wait_for_text("Enter Filename to View")) << s.screen().text();
    s.send_text("gauge-notes.txt");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Gauge R&R done 12 May")) << s.screen().text();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("Delete a File")) << s.screen().text();

    // Delete it, answered "yes".
    choose(s, "6");
    ASSERT_TRUE(s.wait_for_text("Enter Filename to Delete")) << s.screen().text();
    s.send_text("gauge-notes.txt");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Delete \"gauge-notes.txt\"?")) << s.screen().text();
    s.send_keys({"Down", "Enter"});
    ASSERT_TRUE(s.wait_for_text("Deleted.")) << s.screen().text();
    s.send_keys({"Enter"});
    EXPECT_FALSE(fs::exists(dir / "gauge-notes.txt"));

    choose(s, "R");
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    leave_qvz(s);
}

}  // namespace
