// The editing window on the headless console: its frame and status line, keys and clicks
// reaching the text, saving (and a save that fails), leaving without saving, and the
// question before a file the editor cannot hold as it stands is opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "editor/editor.h"
#include "platform/console.h"
#include "platform/files.h"
#include "screen/mouse.h"
#include "support/test_kit.h"

namespace {

using platform::extended_key;
namespace scan = platform::scan;
using test_kit::read_bytes;
using test_kit::Scratch;
using platform::use_headless_console;
using test_kit::write_text;

std::string file_text(const std::string& name) {
    auto bytes = read_bytes(name);
    return std::string(bytes.begin(), bytes.end());
}

// Answers an ask_yes_no question whose cursor starts on "no" (Down then Enter is "yes").
void answer_yes_from_no(platform::HeadlessConsole& c) { c.ext(scan::down).key(13); }

TEST(EditorWindow, DrawsItsFrameTitleModeAndStatus) {
    Scratch dir;
    write_text("bore.dat", "Bore diameter\n");
    auto& c = use_headless_console();
    editor::TextBuffer b;
    c.keys("12").ext(scan::f2);
    EXPECT_EQ(editor::qvz_edit("bore.dat", b), 1);
    ASSERT_FALSE(c.screens.empty());
    // The screen as the window showed it after the two characters.
    bool found = false;
    for (const std::string& s : c.screens) {
        auto row = [&](int y) { return s.substr(static_cast<std::size_t>((y - 1) * 81), 80); };
        if (row(6).substr(4, 15) != "12Bore diameter") continue;
        found = true;
        EXPECT_EQ(row(3).substr(2, 1), "\xC9");
        EXPECT_EQ(row(3).substr(75, 1), "\xBB");
        EXPECT_EQ(row(3).substr(4, 8), "bore.dat");
        EXPECT_EQ(row(3).substr(66, 7), "Ins: ON");
        EXPECT_NE(row(4).find("QVZ Version 1.1 Editor"), std::string::npos);
        EXPECT_EQ(row(5).substr(59, 16), "Row: 1   Col: 3 ");
        EXPECT_EQ(row(21).substr(8, 8), "Help(F1)");
        EXPECT_EQ(row(20).substr(71, 4), "PgUp");
        EXPECT_EQ(row(22).substr(71, 4), "PgDn");
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(file_text("bore.dat"), "12Bore diameter\n");
}

TEST(EditorWindow, EscAndYesLeavesTheFileAsItWas) {
    Scratch dir;
    write_text("a.dat", "keep me\n");
    auto& c = use_headless_console();
    editor::TextBuffer b;
    c.keys("xyz").key(27);
    answer_yes_from_no(c);
    EXPECT_EQ(editor::qvz_edit("a.dat", b), 0);
    EXPECT_EQ(file_text("a.dat"), "keep me\n");
}

TEST(EditorWindow, ClicksOnTheButtonsActAsTheirKeys) {
    Scratch dir;
    write_text("a.dat", "one\ntwo\n");
    auto& c = use_headless_console();
    editor::TextBuffer b;
    // A click on row 2 of the text, column 4 (the text starts at screen column 5, row 6),
    // then "!" typed there, then a click on the F2 button (columns 20-22 of row 21).
    mouse_init();
    c.pause().click(0, 4 + 3 - 1, 6).pause().key('!').pause().click(0, 20, 20);
    EXPECT_EQ(editor::qvz_edit("a.dat", b), 1);
    EXPECT_EQ(file_text("a.dat"), "one\ntw!o\n");
}

TEST(EditorWindow, AMissingFileIsCreatedWhenTheUserAgrees) {
    Scratch dir;
    auto& c = use_headless_console();
    editor::TextBuffer b;
    c.key(13);  // "Create File" defaults to yes
    c.keys("Title").key(13).keys("5").ext(scan::f2);
    EXPECT_EQ(editor::qvz_edit("new.dat", b), 1);
    EXPECT_TRUE(c.shown("Create File \"new.dat\"?"));
    EXPECT_EQ(file_text("new.dat"), "Title\n5\n");
}

TEST(EditorWindow, AFileWithTabsIsOpenedOnlyAfterTheUserWasToldAndAgreed) {
    Scratch dir;
    write_text("t.dat", "a\tb\n");
    {
        auto& c = use_headless_console();
        editor::TextBuffer b;
        c.key(13);  // the default is no
        EXPECT_EQ(editor::qvz_edit("t.dat", b), 0);
        EXPECT_TRUE(c.shown("line 1: 1 tab or control character shown and saved as \"#\""));
        EXPECT_EQ(file_text("t.dat"), "a\tb\n");
    }
    auto& c = use_headless_console();
    editor::TextBuffer b;
    answer_yes_from_no(c);
    c.ext(scan::f2);
    EXPECT_EQ(editor::qvz_edit("t.dat", b), 1);
    EXPECT_EQ(file_text("t.dat"), "a#b\n");
}

TEST(EditorWindow, AFailedSaveIsReportedAndKeepsBothTheFileAndTheText) {
    Scratch dir;
    write_text("a.dat", "old\n");
    auto& c = use_headless_console();
    editor::TextBuffer b;
    platform::simulate_full_disk(true);
    c.keys("new ").ext(scan::f2);
    c.key(13);     // the message box
    c.ext(scan::up).key(13);  // "Save under another name?" defaults to yes: answer no
    c.key(27);  // back in the editor: leave
    answer_yes_from_no(c);
    EXPECT_EQ(editor::qvz_edit("a.dat", b), 0);
    platform::simulate_full_disk(false);
    EXPECT_TRUE(c.shown("Could not save \"a.dat\""));
    EXPECT_EQ(file_text("a.dat"), "old\n");
    EXPECT_EQ(b.row(0).substr(0, 7), "new old");
}

TEST(EditorWindow, CtrlCIsIgnoredWhileEditing) {
    Scratch dir;
    write_text("a.dat", "x\n");
    auto& c = use_headless_console();
    editor::TextBuffer b;
    c.key(3).keys("y").ext(scan::f2);
    EXPECT_EQ(editor::qvz_edit("a.dat", b), 1);
    EXPECT_EQ(file_text("a.dat"), "yx\n");
    EXPECT_EQ(platform::break_mode(), platform::BreakMode::exit_program);
}

// Files the editor cannot or should not open as they stand: each is said, and nothing on
// disk changes when the user declines.
struct BadFileCase {
    const char* name;
    void (*make)(const std::string& path);
    const char* shown;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class EditorBadFile : public testing::TestWithParam<BadFileCase> {};

TEST_P(EditorBadFile, IsSaidAndLeftAsItWas) {
    const BadFileCase& c = GetParam();
    Scratch dir;
    c.make("f.dat");
    const bool is_file = std::filesystem::is_regular_file("f.dat");
    const auto before = is_file ? std::filesystem::file_size("f.dat") : 0;
    auto& con = use_headless_console();
    editor::TextBuffer b;
    con.key(13);  // the message box, or "no" to the question
    EXPECT_EQ(editor::qvz_edit("f.dat", b), 0);
    EXPECT_TRUE(con.shown(c.shown)) << c.shown;
    if (is_file) {
        EXPECT_EQ(std::filesystem::file_size("f.dat"), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, EditorBadFile,
    testing::Values(
        BadFileCase{"Directory", [](const std::string& p) { std::filesystem::create_directory(p); },
                    "it is not a regular file"},
        BadFileCase{"HundredMegabytes",
                    [](const std::string& p) {
                        write_text(p, "x");
                        std::filesystem::resize_file(p, 100u << 20);
                    },
                    "too large for the editor"},
        BadFileCase{"TenThousandLines",
                    [](const std::string& p) {
                        std::string t;
                        for (int i = 1; i <= 10000; ++i) t += std::to_string(i) + "\n";
                        write_text(p, t);
                    },
                    "lines 401 to 10000 (9600 lines) past the editor's limit left out"},
        BadFileCase{"OneMegabyteLine", [](const std::string& p) { write_text(p, std::string(1u << 20, '7') + "\n"); },
                    "line 1: its last 1000576 characters past the editor's limit left out"},
        BadFileCase{"Binary",
                    [](const std::string& p) {
                        std::string t;
                        for (int i = 0; i < 4096; ++i) t.push_back(static_cast<char>(i * 37));
                        write_text(p, t);
                    },
                    "shown and saved as \"#\""}),
    [](const testing::TestParamInfo<BadFileCase>& i) { return std::string(i.param.name); });

}  // namespace
