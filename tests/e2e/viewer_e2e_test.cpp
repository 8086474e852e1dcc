// The hypertext viewer and the file picker end to end: the viewer driver in a real
// pseudo-terminal under tmux.
#include <gtest/gtest.h>

#include <csignal>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

std::string viewerdriver() {
    const char* dir = std::getenv("QVZ_BINARY_DIR");
#ifdef QVZ_BINARY_DIR
    if (!dir) dir = QVZ_BINARY_DIR;
#endif
    return std::string(dir ? dir : ".") + "/qvz_viewerdriver";
}

class ViewerE2E : public ::testing::Test {
protected:
    std::string tmpdir;
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
        ASSERT_EQ(access(viewerdriver().c_str(), X_OK), 0) << "build qvz_viewerdriver first";
        std::string tmpl = (fs::temp_directory_path() / "qvz-viewer-e2e-XXXXXX").string();
        tmpdir = ::mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        if (!tmpdir.empty()) fs::remove_all(tmpdir, ec);
    }
    TmuxSession start(const char* mode) {
        TmuxSession::Options o;
        o.env = {{"TMPDIR", tmpdir}};
        return TmuxSession({viewerdriver(), mode}, o);
    }
    bool temp_dir_empty() const { return fs::is_empty(tmpdir); }
};

// Text rows of the screen from row top to row bottom.
std::string rows(const Screen& s, int top, int bottom) {
    std::string t;
    for (int y = top; y <= bottom; ++y) t += s.row_text(y) + "\n";
    return t;
}

}  // namespace

// TOP (two lines) is centred with its text at column 19, row 12, the link "the child" at
// column 41. CHILD (60 lines) cannot open beside the link and is centred: text at column
// 20, rows 4-21. Its link to GRAND is on its line 30; after PgDn (lines 18-35 shown) it is
// on row 16 at column 39, and GRAND opens below it at column 41, row 18.
TEST_F(ViewerE2E, NestedWindowsScrolledAndClosedFromTheThirdLevel) {
    TmuxSession s = start("viewer");
    ASSERT_TRUE(s.wait_for_text("The first window: see the child for more.")) << s.screen().text();
    Screen first = s.screen();
    EXPECT_EQ(first.find("The first window"), (std::optional<std::pair<int, int>>{{19, 12}}));
    EXPECT_EQ(first.at(41, 12).fg, 10) << "menu link in light green";
    EXPECT_EQ(first.at(41, 12).bg, 1) << "the current link on the next level's background";
    EXPECT_EQ(first.at(19, 12).bg, 7);
    EXPECT_TRUE(first.row_text(25).find("Level : 1") != std::string::npos);

    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("child line 1 ")) << s.screen().text();
    Screen child = s.screen();
    EXPECT_EQ(child.find("child line 1 "), (std::optional<std::pair<int, int>>{{20, 4}}));
    EXPECT_EQ(child.at(20, 4).bg, 1) << "second level: blue background";
    EXPECT_EQ(child.at(20, 4).fg, 14);
    EXPECT_TRUE(child.contains("Scroll:"));
    EXPECT_TRUE(child.row_text(25).find("Level : 2") != std::string::npos);

    s.send_keys({"PageDown"});
    ASSERT_TRUE(s.wait_until([](const Screen& sc) { return sc.row_text(4).find("child line 18") != std::string::npos; }))
        << s.screen().text();
    Screen scrolled = s.screen();
    EXPECT_EQ(scrolled.find("the grandchild"), (std::optional<std::pair<int, int>>{{39, 16}}));
    s.send_keys({"Down"});
    ASSERT_TRUE(s.wait_until([](const Screen& sc) { return sc.row_text(4).find("child line 19") != std::string::npos; }));
    s.send_keys({"Up", "Enter"});
    ASSERT_TRUE(s.wait_for_text("The third window.")) << s.screen().text();
    Screen third = s.screen();
    EXPECT_EQ(third.find("The third window."), (std::optional<std::pair<int, int>>{{41, 18}}));
    EXPECT_EQ(third.at(41, 18).bg, 7);
    EXPECT_EQ(third.at(41, 18).fg, 1) << "third level: blue on light grey";
    EXPECT_TRUE(third.row_text(25).find("Level : 3") != std::string::npos);
    EXPECT_FALSE(temp_dir_empty()) << "the long text and the saved pages wait in temporary files";

    s.send_keys({"C-Home"});
    ASSERT_TRUE(s.wait_until([](const Screen& sc) { return !sc.contains("child line"); })) << s.screen().text();
    EXPECT_EQ(rows(s.screen(), 1, 25), rows(first, 1, 25)) << "the first window as it was";
    EXPECT_EQ(s.screen().at(41, 12).fg, 10);

    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("viewer result 0")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("behind the windows"));
    EXPECT_FALSE(s.screen().contains("The first window"));
    s.send_keys({"Enter"});
    EXPECT_EQ(s.wait_for_exit(), 10);
    EXPECT_TRUE(temp_dir_empty()) << "no temporary file is left behind";
}

TEST_F(ViewerE2E, MouseFollowsALinkAndTheRightButtonGoesBack) {
    TmuxSession s = start("viewer");
    ASSERT_TRUE(s.wait_for_text("The first window")) << s.screen().text();
    s.click(42, 12);  // the current link: followed
    ASSERT_TRUE(s.wait_for_text("child line 1 ")) << s.screen().text();
    s.click(56, 22);  // the PgDn label on the bottom frame (columns 55-58)
    ASSERT_TRUE(s.wait_until([](const Screen& sc) { return sc.row_text(4).find("child line 18") != std::string::npos; }))
        << s.screen().text();
    s.click(40, 25);  // the F2 marker closes every window
    ASSERT_TRUE(s.wait_for_text("viewer result 2")) << s.screen().text();
    s.send_keys({"Enter"});
    EXPECT_EQ(s.wait_for_exit(), 12);
    EXPECT_TRUE(temp_dir_empty());
}

// The picker at column 35, row 10: its names at column 45 from row 10.
TEST_F(ViewerE2E, FilePickerOnARealDirectory) {
    TmuxSession s = start("picker");
    ASSERT_TRUE(s.wait_for_text("Enter Raw Data File Name")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("Help"));
    EXPECT_TRUE(s.screen().contains("Menu"));
    for (const char* n : {"run.gph", "Pareto.GPH", "data.dat", "README", "notes.PGH", "notes.ind", "qvz.cfg",
                          "tool.EXE", "x.Ps"})
        std::ofstream(fs::path(s.work_dir()) / n) << "1\n";
    fs::create_directory(fs::path(s.work_dir()) / "adir.gph");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Pareto.GPH")) << s.screen().text();
    Screen sc = s.screen();
    EXPECT_EQ(sc.find("Pareto.GPH"), (std::optional<std::pair<int, int>>{{45, 10}}));
    EXPECT_EQ(sc.find("README"), (std::optional<std::pair<int, int>>{{45, 11}}));
    EXPECT_EQ(sc.find("data.dat"), (std::optional<std::pair<int, int>>{{45, 12}}));
    EXPECT_EQ(sc.find("run.gph"), (std::optional<std::pair<int, int>>{{45, 13}}));
    for (const char* gone : {"notes", "qvz.cfg", "intface", "tool", "x.Ps", "adir"})
        EXPECT_FALSE(sc.contains(gone)) << gone << "\n" << sc.text();
    s.send_keys({"Down", "Down", "Enter"});
    ASSERT_TRUE(s.wait_for_text("answer: data.dat|")) << s.screen().text();
    s.send_keys({"Enter"});
    EXPECT_EQ(s.wait_for_exit(), 0);
}

TEST_F(ViewerE2E, PickerByPatternAndCancelByRightButton) {
    TmuxSession s = start("picker");
    ASSERT_TRUE(s.wait_for_text("Enter Raw Data File Name")) << s.screen().text();
    for (const char* n : {"run.gph", "Pareto.GPH", "data.dat"}) std::ofstream(fs::path(s.work_dir()) / n) << "1\n";
    s.send_text("*.gph");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("run.gph")) << s.screen().text();
    EXPECT_FALSE(s.screen().contains("data.dat"));
    s.click(10, 20, 2);  // the right button leaves the picker without a name
    ASSERT_TRUE(s.wait_for_text("answer: |")) << s.screen().text();
    s.send_keys({"Enter"});
    EXPECT_EQ(s.wait_for_exit(), 0);
}

// Ctrl-C ends the program at once, a signal ends it too: inside a nested window over a
// long text (its lines and the parent page in temporary files), nothing is left behind.
TEST_F(ViewerE2E, EndedInsideANestedWindowLeavesNoTemporaryFile) {
    for (bool by_signal : {false, true}) {
        SCOPED_TRACE(by_signal ? "SIGTERM" : "Ctrl-C");
        TmuxSession s = start("viewer");
        ASSERT_TRUE(s.wait_for_text("The first window")) << s.screen().text();
        s.send_keys({"Enter"});
        ASSERT_TRUE(s.wait_for_text("child line 1 ")) << s.screen().text();
        EXPECT_EQ(std::distance(fs::directory_iterator(tmpdir), fs::directory_iterator{}), 2)
            << "the first window's page and the child's long text";
        if (by_signal) s.signal_program(SIGTERM);
        else s.send_keys({"C-c"});
        EXPECT_TRUE(s.wait_for_exit().has_value());
        EXPECT_TRUE(temp_dir_empty());
    }
}
