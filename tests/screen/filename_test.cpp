#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "screen/filename.h"
#include "screen/paragraph.h"
#include "screen/viewer_support.h"

using namespace viewer_test;
namespace fs = std::filesystem;

namespace {

constexpr int input_row = 12, picker_row = 10, picker_column = 35;
constexpr int list_column = picker_column + 10;  // the picker's names (no description box)

class FileName : public ::testing::Test {
protected:
    Scratch scratch;
    platform::HeadlessConsole* con = nullptr;
    void SetUp() override {
        write_text("mlox_scr.pgh",
                   "@\nget_fname help\nPick a file with the arrows.\n@\nget_fname help1\nType a file name.\n");
        ASSERT_EQ(index_paragraphs("mlox_scr.pgh", "mlox_scr.ind"), 0);
        for (const char* n : {"run.gph", "Pareto.GPH", "data.dat", "README", "intface.cfg", "qvz.EXE", "font.chr",
                              "x.Ps", "archive.tar.gz"})
            write_text(n, "1\n");
        fs::create_directories("sub");
        write_text("sub/x.gph", "1\n");
        con = &use_recording_console();
    }
    // Runs the entry on the script; "<open>" when the script ran out with the entry open.
    std::string ask(std::size_t size = 20) {
        std::vector<char> name(size, 'z');
        try {
            get_file_name(name.data(), size, "Enter Raw Data File Name  (<Enter> for Menu)", input_row, picker_row,
                          picker_column);
        } catch (const platform::ScriptExhausted&) {
            return "<open>";
        }
        return name.data();
    }
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (int y = picker_row; y < picker_row + picker_visible; ++y) {
            std::string s = screen_text(list_column, y, 20);
            s.erase(s.find_first_of(" \xBA\xCD"));  // the name ends at a blank or the frame
            if (s.empty()) break;                     // the frame's bottom line
            names.push_back(s);
        }
        return names;
    }
};

}  // namespace

TEST(FileTypeListed, ProgramFilesAreLeftOutInAnyCase) {
    struct Case {
        const char* name;
        int listed;
    };
    const Case cases[] = {{"run.gph", 1}, {"README", 1},      {"mlox_scr.pgh", 0}, {"MLOX_SCR.IND", 0},
                          {"qvz.exe", 0}, {"egavga.BGI", 0},  {"x.com", 0},        {"trip.chr", 0},
                          {"new_vers.sys", 0}, {"intface.cfg", 0}, {"out.ps", 0}, {"a.obj", 0},
                          {"a.psx", 1},   {"backup.cfg.old", 1}, {"a.b.cfg", 1},
                          {"mlox.pat", 0}, {"mlox.cht", 0}, {"other.pat", 1}, {"mlox.pat.bak", 1}};
    for (const Case& c : cases) EXPECT_EQ(file_type_listed(c.name), c.listed) << c.name;
}

TEST_F(FileName, AnswersTypedAndPicked) {
    using namespace platform::scan;
    struct Case {
        const char* typed;       // the line typed, Enter included
        std::vector<int> picker;  // keys in the picker (negative: extended)
        const char* result;
    };
    const Case cases[] = {
        {"notes.txt\r", {}, "notes.txt"},  // no check that the file exists
        {"p q.pat\r", {}, "p q.pat"},      // a blank is part of the name, never its end
        {"  two words \r", {}, "  two words "},
        {"   \r", {'\r'}, "Pareto.GPH"},  // only blanks: no name, the picker
        {"run?.gph\r", {}, "run?.gph"},  // "?" alone is no pattern
        {"\r", {'\r'}, "Pareto.GPH"},    // sorted by character code
        {"\r", {-down, '\r'}, "README"},
        {"*.gph\r", {-down, '\r'}, "run.gph"},
        {"*.GPH\r", {-end, '\r'}, "run.gph"},
        {"\r", {27}, ""},
        {"sub/*.*\r", {'\r'}, "sub/x.gph"},
        {"nomatch*\r", {}, ""},
    };
    for (const Case& c : cases) {
        con = &use_recording_console();
        con->keys(c.typed);
        for (int k : c.picker) k < 0 ? (void)con->ext(-k) : (void)con->key(k);
        EXPECT_EQ(ask(), c.result) << c.typed;
        EXPECT_TRUE(con->script_empty()) << c.typed;
    }
}

TEST_F(FileName, PickerListsTheDirectorySortedWithoutTheProgramsFiles) {
    con->key('\r');
    EXPECT_EQ(ask(), "<open>");
    EXPECT_EQ(listed(), (std::vector<std::string>{"Pareto.GPH", "README", "archive.tar.gz", "data.dat", "run.gph"}));
}

TEST_F(FileName, InputLineAndItsButtons) {
    EXPECT_EQ(ask(), "<open>");
    EXPECT_EQ(screen_text(7, input_row + 3, 4), "Help");
    EXPECT_EQ(screen_text(76, input_row + 3, 4), "Menu");
    EXPECT_EQ(platform::screen().at(5, input_row + 3).ch, 254);
    EXPECT_EQ(platform::attr_at(5, input_row + 3) & 0x0F, 10);
    EXPECT_EQ(platform::screen().cursor, platform::CursorShape::solid);
    EXPECT_EQ(platform::wherex(), 7);
    EXPECT_EQ(platform::wherey(), input_row + 2);
}

TEST_F(FileName, MouseButtons) {
    // Right click cancels; "Menu" opens the picker; "Help" shows the help and keeps asking.
    con->click(1, 30, input_row + 1);
    EXPECT_EQ(ask(), "");
    con = &use_recording_console();
    con->click(0, 73, input_row + 2).key('\r');
    EXPECT_EQ(ask(), "Pareto.GPH");
    con = &use_recording_console();
    con->click(0, 4, input_row + 2).key(27).keys("after.dat\r");
    EXPECT_EQ(ask(), "after.dat");
    EXPECT_TRUE(con->shown("Type a file name."));
    // A right click in the picker leaves it without a name.
    con = &use_recording_console();
    con->key('\r').click(1, 5, 5);
    EXPECT_EQ(ask(), "");
}

TEST_F(FileName, TooLongAnswerIsRefusedAndAskedAgain) {
    con->keys("longname.txt\r").key(' ').keys("ok\r");
    EXPECT_EQ(ask(8), "ok");
    EXPECT_TRUE(con->shown("File name too long: at most 7 characters"));
    // A picked name that does not fit is refused the same way.
    con = &use_recording_console();
    con->keys("*.tar.gz\r").key('\r').key(' ').keys("ok\r");
    EXPECT_EQ(ask(8), "ok");
    EXPECT_TRUE(con->shown("File name too long"));
}

TEST_F(FileName, UnreadableDirectoryAndMoreNamesThanThePickerHolds) {
    con->keys("missing/*.*\r").key(' ');
    EXPECT_EQ(ask(), "");
    EXPECT_TRUE(con->shown("Could not read directory \"missing/\" in menu_files()"));

    fs::create_directories("many");
    for (int i = 0; i < 400; ++i) {
        char n[32];
        std::snprintf(n, sizeof n, "many/f%03d.txt", i);
        write_text(n, "");
    }
    con = &use_recording_console();
    con->keys("many/*.*\r").key(' ').ext(platform::scan::end).key('\r');
    EXPECT_EQ(ask(40), "many/f397.txt");
    EXPECT_TRUE(con->shown("400 files match: only the first 398 are listed"));
}

TEST_F(FileName, NameWiderThanTheScreenIsShownShortenedAndTakenWhole) {
    const std::string long_name = std::string(60, 'L') + ".dat";
    write_text(long_name, "1\n");
    // The long name sorts first; End then Home brings the bar back to it.
    con->keys("*.dat\r").ext(platform::scan::end).ext(platform::scan::home).key('\r');
    EXPECT_EQ(ask(80), long_name) << "the whole name is the answer";
    const int room = 80 - 1 - list_column;
    EXPECT_EQ(screen_text(list_column, picker_row, room), std::string(room - 3, 'L') + "...");
    EXPECT_EQ(platform::screen().at(list_column + room + 1, picker_row).ch, 0xBA) << "the frame is on the screen";
    EXPECT_EQ(screen_text(list_column, picker_row + 1, 8), "data.dat") << "the next row is the next name";
}

// A picked name is the file's own name, blanks and all: a name that ends in a blank is not
// cut to another (missing, or some other file's) name.
TEST_F(FileName, PickedNameKeepsItsBlanks) {
    fs::create_directories("blanks");
    for (const char* n : {"blanks/my data.txt", "blanks/sample ", "blanks/sample"}) write_text(n, "1\n");
    struct Case {
        int downs;
        const char* chosen;
    };
    for (const Case& c : {Case{0, "blanks/my data.txt"}, Case{1, "blanks/sample"}, Case{2, "blanks/sample "}}) {
        con = &use_recording_console();
        con->keys("blanks/*\r");
        for (int i = 0; i < c.downs; ++i) con->ext(platform::scan::down);
        con->key('\r');
        EXPECT_EQ(ask(40), c.chosen) << c.downs;
    }
}

// Names on disk are UTF-8, the screen and the keys CP437: a typed name is opened by its UTF-8
// form, the picker shows what the screen can show of each name and answers its real name,
// and the 19-byte limit counts the UTF-8 bytes.
TEST_F(FileName, NamesAreUtf8OnDiskAndCp437OnTheScreen) {
    fs::create_directories("u");
    for (const char* n : {"u/d\xC3\xA4t\xC3\xA4.dat", "u/\xE6\x97\xA5\xE6\x9C\xAC.dat"}) write_text(n, "1\n");
    struct Case {
        const char* typed;  // CP437, as the keys arrive
        int downs;          // in the picker, -1: none opened
        const char* result;
        const char* shown;  // the picker's first rows, CP437
    };
    const Case cases[] = {
        {"\x81.pat\r", -1, "\xC3\xBC.pat", ""},                       // "ü.pat"
        {"u/*.dat\r", 0, "u/d\xC3\xA4t\xC3\xA4.dat", "d\x84t\x84.dat"},  // "dätä.dat" shown as CP437
        {"u/*.dat\r", 1, "u/\xE6\x97\xA5\xE6\x9C\xAC.dat", "??.dat"},    // "日本.dat": no CP437 form
        {"u/d?t?.*\r", 0, "u/d\xC3\xA4t\xC3\xA4.dat", ""},         // "?" is one letter, not one byte
    };
    for (const Case& c : cases) {
        con = &use_recording_console();
        con->keys(c.typed);
        if (c.downs >= 0) {
            for (int i = 0; i < c.downs; ++i) con->ext(platform::scan::down);
            con->key('\r');
        }
        EXPECT_EQ(ask(), c.result) << c.typed;
        if (*c.shown) {
            EXPECT_TRUE(con->shown(c.shown)) << c.typed;
        }
    }
    // 19 bytes: 18 letters and "ü" take 20 and are refused, never cut.
    con = &use_recording_console();
    con->keys(std::string(18, 'a') + "\x81\r").key(' ').keys("ok\r");
    EXPECT_EQ(ask(), "ok");
    EXPECT_TRUE(con->shown("File name too long: at most 19 bytes"));
    con = &use_recording_console();
    con->keys(std::string(17, 'a') + "\x81\r");
    EXPECT_EQ(ask(), std::string(17, 'a') + "\xC3\xBC");
    // A character the screen cannot hold ("日" of "日本.dat") is refused with the name, never
    // dropped from it: ".dat" is not what was typed.
    con = &use_recording_console();
    con->ext(platform::scan::untypable).ext(platform::scan::untypable).keys(".dat\r").key(' ').keys("ok\r");
    const int bells = con->bells;
    EXPECT_EQ(ask(), "ok");
    EXPECT_TRUE(con->shown("A character of that name cannot be typed here"));
    EXPECT_EQ(con->bells, bells + 2);
}
