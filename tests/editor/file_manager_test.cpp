// The file manager on the test console over the system's own menu texts: the change flag it
// returns, and copy, rename and delete as the user answers their questions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/file_manager.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "screen/paragraph.h"
#include "screen/primitives.h"
#include "support/test_kit.h"

namespace fs = std::filesystem;
namespace scan = platform::scan;

namespace {

class FileManager : public test_kit::ScratchTest {
protected:
    FileManager() : ScratchTest({.system_data = true, .loads_settings = true}) {}
    void SetUp() override {
        ScratchTest::SetUp();
        ASSERT_GE(index_paragraphs("mlox_scr.pgh", "mlox_scr.ind"), 0);
        con_->on_present = [this](const platform::TextScreen& s) {
            std::string text;
            for (const platform::Cell& c : s.cells) text.push_back(static_cast<char>(c.ch));
            screens_.push_back(text);
        };
        write("a.dat", "Bore diameter\n25.01\n");
        write("b.dat", "other\n");
    }
    static void write(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool shown(const std::string& text) const {
        for (const std::string& s : screens_)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
    // Runs the file manager over raw; the script ends with R (back to the main menu).
    int run(const char* raw, bool raw_ok) {
        con_->key('R').key(13);
        int changed = -1;
        Call_QVZ_editor(&changed, raw, raw_ok);
        EXPECT_TRUE(con_->script_empty());
        return changed;
    }
    std::vector<std::string> screens_;
};

TEST_F(FileManager, WithoutARawDataFileTheFirstItemCannotBeChosen) {
    con_->key(27);
    int changed = -1;
    EXPECT_EQ(Call_QVZ_editor(&changed, "", false), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(shown("\xFE. Edit Raw Data File"));
}

TEST_F(FileManager, TheChangeFlagIsSetBySavingTheRawDataFileOnly) {
    con_->key('1').key(13).key('9').key(27).ext(scan::down).key(13);  // typed, then Esc and "yes"
    EXPECT_EQ(run("a.dat", true), 0);
    EXPECT_EQ(read("a.dat"), "Bore diameter\n25.01\n");

    con_->key('1').key(13).key('9').ext(scan::f2);
    EXPECT_EQ(run("a.dat", true), 1);
    EXPECT_EQ(read("a.dat"), "9Bore diameter\n25.01\n");

    // Item 2 on the raw data file's name sets the flag even without a save.
    con_->key('2').key(13).line("a.dat").key(27).ext(scan::down).key(13);
    EXPECT_EQ(run("a.dat", true), 1);
    // Item 2 on another file leaves it alone.
    con_->key('2').key(13).line("b.dat").ext(scan::f2);
    EXPECT_EQ(run("a.dat", true), 0);
}

TEST_F(FileManager, CopyOntoAnExistingFileAsksAndNoDoesNothing) {
    con_->key('4').key(13).line("a.dat").line("b.dat").key(13);  // "Overwrite" defaults to no
    run("", false);
    EXPECT_TRUE(shown("Overwrite \"b.dat\"?"));
    EXPECT_EQ(read("b.dat"), "other\n");

    con_->key('4').key(13).line("a.dat").line("b.dat").ext(scan::down).key(13).key(13);
    run("", false);
    EXPECT_TRUE(shown("\"a.dat\" Copied to \"b.dat\"."));
    EXPECT_EQ(read("b.dat"), read("a.dat"));
}

TEST_F(FileManager, AFileIsNeverCopiedOntoItself) {
    ASSERT_EQ(::link("a.dat", "hard.dat"), 0);
    ASSERT_EQ(::symlink("a.dat", "soft.dat"), 0);
    for (const char* other : {"a.dat", "hard.dat", "soft.dat"}) {
        screens_.clear();
        con_->key('4').key(13).line("a.dat").line(other).key(13);
        run("", false);
        EXPECT_TRUE(shown("are the same file")) << other;
        EXPECT_EQ(read("a.dat"), "Bore diameter\n25.01\n") << other;
    }
}

TEST_F(FileManager, RenameLeavesOnlyTheNewName) {
    con_->key('5').key(13).line("a.dat").line("c.dat").key(13);
    run("", false);
    EXPECT_TRUE(shown("\"a.dat\" Re-named As \"c.dat\"."));
    EXPECT_FALSE(fs::exists("a.dat"));
    EXPECT_EQ(read("c.dat"), "Bore diameter\n25.01\n");
}

TEST_F(FileManager, ACopyThatFailsSaysWhyAndLeavesBothFiles) {
    platform::simulate_full_disk(true);
    con_->key('4').key(13).line("a.dat").line("b.dat").ext(scan::down).key(13).key(13);
    run("", false);
    platform::simulate_full_disk(false);
    EXPECT_TRUE(shown("could not be copied to \"b.dat\""));
    EXPECT_EQ(read("a.dat"), "Bore diameter\n25.01\n");
    EXPECT_EQ(read("b.dat"), "other\n");
}

TEST_F(FileManager, DeleteAsksFirstAndMissingFilesAreSaid) {
    con_->key('6').key(13).line("b.dat").key(13);  // "Delete" defaults to no
    run("", false);
    EXPECT_TRUE(fs::exists("b.dat"));
    con_->key('6').key(13).line("b.dat").ext(scan::down).key(13).key(13);
    run("", false);
    EXPECT_TRUE(shown("File \"b.dat\" Deleted."));
    EXPECT_FALSE(fs::exists("b.dat"));
    for (char item : {'3', '4', '5', '6'}) {
        screens_.clear();
        con_->key(item).key(13).line("nothere.dat").key(13);
        run("", false);
        EXPECT_TRUE(shown("File \"nothere.dat\" does not exist!")) << item;
    }
    // A named pipe or a directory exists, but is no file to view, copy or rename.
    ASSERT_EQ(std::system("mkfifo pipe.dat"), 0);
    fs::create_directory("adir");
    for (char item : {'3', '4', '5'}) {
        for (const char* name : {"pipe.dat", "adir"}) {
            screens_.clear();
            con_->key(item).key(13).line(name).key(13);
            run("", false);
            EXPECT_TRUE(shown("\"" + std::string(name) + "\" cannot be used: it is ")) << item << " " << name;
        }
    }
}

}  // namespace

namespace {

// The layouts of the file manager's menu, the editing window and its help box, compared
// cell for cell (characters and colours) with tests/data/screens/.
class EditorGolden : public test_kit::ScratchTest {
protected:
    EditorGolden() : ScratchTest({.system_data = true, .loads_settings = true}) {}
    void SetUp() override {
        ScratchTest::SetUp();
        ASSERT_GE(index_paragraphs("mlox_scr.pgh", "mlox_scr.ind"), 0);
        std::ofstream("bore.dat") << "Bore diameter  -  Line 2\nFinal inspection\nmm\nSubgroup\n5\n"
                                     "25.002 24.998 25.001 25.000 24.997\n";
    }
};

TEST_F(EditorGolden, FileManagerEditorAndHelp) {
    con_->key('1').key(13);
    con_->ext(scan::down).ext(scan::down).ext(scan::down).ext(scan::down).ext(scan::down).ext(scan::end).keys(" 25.003");
    con_->ext(scan::insert).ext(scan::f1).key(' ').ext(scan::f2);
    con_->key('R').key(13);
    int changed = 0;
    Call_QVZ_editor(&changed, "bore.dat", true);
    EXPECT_EQ(changed, 1);
    test_kit::expect_screen("file_manager", *con_, "Return to Main Menu");
    test_kit::expect_screen("editor_window", *con_, "Ins:OFF");
    test_kit::expect_screen("editor_help", *con_, "QVZ EDITOR");
}

}  // namespace
