// Files that are not what they seem, and names as a user types or picks them: the program
// started in a real terminal in a directory where the work files are links or named pipes,
// or where the data files have blanks and letters beyond ASCII in their names.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "e2e/qvz_session.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

class FilesE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
        ASSERT_EQ(access(qvz_program().c_str(), X_OK), 0) << "build qvz first: " << qvz_program();
    }

    // qvz with the arguments in a fresh directory holding shaft.dat, after the shell commands.
    static TmuxSession start(const std::string& prepare, const std::string& args) {
        TmuxSession::Options o;
        o.env = {{"QVZ_GRAPHICS", "png"}, {"QVZ_CAPTURE_DIR", "cap"}};
        const std::string cmd = "cp " + shell_quote(sample_file("shaft.dat")) + " . && " + prepare +
                                " && exec " + shell_quote(qvz_program()) + " " + args;
        return TmuxSession({"sh", "-c", cmd}, o);
    }

    // Dismisses message boxes with a key until the main menu stands alone; what was seen on
    // the way is kept in seen.
    static bool reach_main_menu(TmuxSession& s, std::string& seen) {
        for (int i = 0; i < 8; ++i) {
            if (!s.wait_until([](const Screen& sc) {
                    return sc.contains("CURRENT STATUS") || sc.contains("ERROR") || sc.contains("Press");
                }))
                return false;
            const Screen sc = s.screen();
            seen += sc.text();
            if (sc.contains("CURRENT STATUS") && !sc.contains("ERROR")) return true;
            s.send_keys({"Space"});
            s.wait_until([&](const Screen& now) { return now.text() != sc.text(); });
        }
        return false;
    }

    static std::string file_text(const TmuxSession& s, const std::string& name) {
        return read_file_text(s.work_dir() + "/" + name);
    }
};

// A link in place of a work file is refused with its reason: the file it leads to keeps its
// bytes, and nothing is created where a dangling link points.
TEST_F(FilesE2E, WorkFilesThatAreLinksAreNeitherWrittenThroughNorFollowedToNewFiles) {
    TmuxSession s = start(
        "mkdir keep && printf precious > keep/precious.txt && ln -s keep/precious.txt mlox.pat && "
        "ln -s keep/made-by-link mlox.cht",
        "shaft.dat XBAR_R");
    std::string seen;
    ASSERT_TRUE(reach_main_menu(s, seen)) << s.screen().text();
    EXPECT_NE(seen.find("Could not empty the pattern file \"mlox.pat\""), std::string::npos) << seen;
    EXPECT_NE(seen.find("it is a symbolic"), std::string::npos) << seen;
    EXPECT_NE(seen.find("ERROR -- chartfd = -1"), std::string::npos) << seen;
    EXPECT_FALSE(s.screen().contains("Valid Chart?                  Yes")) << "no chart was made: " << s.screen().text();
    leave_qvz(s);
    EXPECT_EQ(file_text(s, "keep/precious.txt"), "precious");
    EXPECT_FALSE(fs::exists(s.work_dir() + "/keep/made-by-link"));
    EXPECT_TRUE(fs::is_symlink(s.work_dir() + "/mlox.pat"));
}

// Named pipes in place of the work files hold nothing up: the program starts, says why it
// cannot use them, and answers the keyboard.
TEST_F(FilesE2E, WorkFilesThatAreNamedPipesNeverHangTheProgram) {
    TmuxSession s = start("mkfifo mlox.pat mlox.cht", "");
    std::string seen;
    ASSERT_TRUE(reach_main_menu(s, seen)) << s.screen().text();
    // Choosing the raw data file and the chart type sets the chart up: the pipe is refused.
    s.send_text("A");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Enter Raw Data File Name")) << s.screen().text();
    s.send_text("shaft.dat");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Raw Data File           shaft.dat")) << s.screen().text();
    s.send_text("B");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Control Chart")) << s.screen().text();
    s.send_text("A");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("X-bar & R Chart")) << s.screen().text();
    s.send_text("C");
    s.send_keys({"Enter"});
    ASSERT_TRUE(reach_main_menu(s, seen)) << s.screen().text();
    EXPECT_NE(seen.find("Could not empty the pattern file \"mlox.pat\": it is not a"), std::string::npos) << seen;
    EXPECT_NE(seen.find("regular file (a named pipe"), std::string::npos) << seen;
    EXPECT_NE(seen.find("ERROR -- chartfd = -1"), std::string::npos) << seen;
    leave_qvz(s);
    EXPECT_EQ(fs::status(s.work_dir() + "/mlox.pat").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::status(s.work_dir() + "/mlox.cht").type(), fs::file_type::fifo);
}

// A raw data file name that leads to no readable file is said with its reason, whether it
// is typed or given on the command line: a named pipe and a directory are refused without
// waiting on them; a name of nothing stays the panel's "Data Missing".
TEST_F(FilesE2E, RawDataThatIsNoReadableFileIsRefusedWithTheReason) {
    TmuxSession s = start("mkfifo pipe.dat && mkdir dir.dat", "pipe.dat XBAR_R");
    std::string seen;
    ASSERT_TRUE(reach_main_menu(s, seen)) << s.screen().text();
    EXPECT_NE(seen.find("\"pipe.dat\" cannot be read as raw data: it is not a"), std::string::npos) << seen;
    EXPECT_NE(seen.find("named pipe"), std::string::npos) << seen;
    EXPECT_TRUE(s.screen().contains("Data Missing")) << s.screen().text();
    auto name_raw_data = [&](const char* name) {
        s.send_text("A");
        s.send_keys({"Enter"});
        EXPECT_TRUE(s.wait_for_text("Enter Raw Data File Name")) << s.screen().text();
        s.send_text(name);
        s.send_keys({"Enter"});
    };
    name_raw_data("dir.dat");
    seen.clear();
    ASSERT_TRUE(reach_main_menu(s, seen)) << s.screen().text();
    EXPECT_NE(seen.find("\"dir.dat\" cannot be read as raw data"), std::string::npos) << seen;
    name_raw_data("none.dat");
    seen.clear();
    ASSERT_TRUE(reach_main_menu(s, seen)) << s.screen().text();
    EXPECT_EQ(seen.find("cannot be read as raw data"), std::string::npos) << seen;
    EXPECT_TRUE(s.screen().contains("Data Missing")) << s.screen().text();
    name_raw_data("shaft.dat");
    ASSERT_TRUE(s.wait_for_text("Valid Chart?                  Yes")) << s.screen().text();
    leave_qvz(s);
}

// Names with blanks and letters beyond ASCII: picked from the list, typed, and saved under
// the name as typed (UTF-8 on disk).
TEST_F(FilesE2E, NamesWithBlanksAndLettersBeyondAsciiArePickedTypedAndSavedWhole) {
    TmuxSession s = start("cp shaft.dat 'd\xC3\xA4t\xC3\xA4.dat' && cp shaft.dat '\xE6\x97\xA5\xE6\x9C\xAC.dat'", "");
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    // A: the picker lists both names as the screen can show them; "日本.dat" sorts last.
    s.send_text("A");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Enter Raw Data File Name")) << s.screen().text();
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("d\u00e4t\u00e4.dat")) << s.screen().text();
    ASSERT_TRUE(s.wait_for_text("??.dat")) << s.screen().text();
    s.send_keys({"End", "Enter"});
    ASSERT_TRUE(s.wait_for_text("Raw Data File              ??.dat")) << s.screen().text();
    // Again, typed: "dätä.dat" as the keys give it.
    s.send_text("A");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Enter Raw Data File Name")) << s.screen().text();
    s.send_text("d\u00e4t\u00e4.dat");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Raw Data File            d\u00e4t\u00e4.dat")) << s.screen().text();
    leave_qvz(s);
}

TEST_F(FilesE2E, PatternsAreSavedUnderTheTypedNameWholeAndInUtf8) {
    TmuxSession s = start("cp shaft.dat 'd\xC3\xA4t\xC3\xA4.dat'", "'d\xC3\xA4t\xC3\xA4.dat' XBAR_R");
    ASSERT_TRUE(s.wait_for_text("Valid Chart?                  Yes")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("Raw Data File            d\u00e4t\u00e4.dat")) << s.screen().text();
    s.send_text("D");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Long Pattern Search")) << s.screen().text();
    s.send_keys({"Enter"});
    std::string seen;
    ASSERT_TRUE(s.wait_for_text("Press Any Key")) << s.screen().text();
    ASSERT_TRUE(reach_main_menu(s, seen)) << s.screen().text();
    // Search menu, "Save Pattern File", the name typed and Enter.
    auto save_patterns_as = [&](const char* name) {
        s.send_text("D");
        s.send_keys({"Enter"});
        EXPECT_TRUE(s.wait_for_text("Long Pattern Search")) << s.screen().text();
        s.send_text("4");
        s.send_keys({"Enter"});
        EXPECT_TRUE(s.wait_for_text("Enter The Pattern Filename To Save To")) << s.screen().text();
        s.send_text(name);
        s.send_keys({"Enter"});
    };
    for (const char* name : {"p q.pat", "\u00fc.pat"}) {
        save_patterns_as(name);
        ASSERT_TRUE(reach_main_menu(s, seen)) << s.screen().text();
    }
    // Not onto the raw data file the patterns were found in.
    const std::string data = file_text(s, "d\xC3\xA4t\xC3\xA4.dat");
    save_patterns_as("d\u00e4t\u00e4.dat");
    ASSERT_TRUE(s.wait_for_text("is the raw data file of the chart")) << s.screen().text();
    s.send_keys({"Space"});
    ASSERT_TRUE(reach_main_menu(s, seen)) << s.screen().text();
    EXPECT_EQ(file_text(s, "d\xC3\xA4t\xC3\xA4.dat"), data) << "the raw data are kept";
    leave_qvz(s);
    const std::string patterns = file_text(s, "mlox.pat");
    EXPECT_EQ(file_text(s, "p q.pat"), patterns);
    EXPECT_EQ(file_text(s, "\xC3\xBC.pat"), patterns) << "saved under the UTF-8 name";
    EXPECT_FALSE(fs::exists(s.work_dir() + "/p"));
    EXPECT_FALSE(fs::exists(s.work_dir() + "/\x81.pat"));
}

}  // namespace
