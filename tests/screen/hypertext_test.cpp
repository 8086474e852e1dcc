#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "screen/hypertext.h"
#include "screen/paragraph.h"
#include "screen/viewer_support.h"

using namespace viewer_test;
using platform::scan::ctrl_home;
namespace fs = std::filesystem;

namespace {

// Three nested paragraphs, a text link, a command link and a 60-line paragraph.
std::string fixture_paragraphs() {
    std::string s =
        "@ viewer test paragraphs\n"
        "TOP\n"
        "first line with #mmore;CHILD#m here\n"
        "second line\n"
        "third #tnotes.txt#t line\n"
        "@\n"
        "CHILD\n"
        "child line one #mdeeper;GRAND#m\n"
        "child line two\n"
        "@\n"
        "GRAND\n"
        "grand #mback;TOP#m\n"
        "@\n"
        "RUN\n"
        "do #srun it;touch ran.txt#s now\n"
        "@\n"
        "LONG\n";
    for (int i = 0; i < 60; ++i) {
        s += "long line " + std::to_string(i);
        if (i == 5 || i == 30) s += " #mlink" + std::to_string(i) + ";CHILD#m";
        s += "\n";
    }
    return s;
}

class Viewer : public ::testing::Test {
protected:
    Scratch scratch;
    platform::HeadlessConsole* con = nullptr;
    void SetUp() override {
        write_text("help.pgh", fixture_paragraphs());
        write_text("notes.txt", "a note\nsecond note\n");
        ASSERT_EQ(index_paragraphs("help.pgh", "help.ind"), 0);
        con = &use_recording_console();
    }
    void TearDown() override { EXPECT_TRUE(scratch.temp_files().empty()) << "a temporary file was left behind"; }
    // Opens the window on a paragraph and runs the script; when the script runs out first,
    // the window is still on the screen for the test to read (-1).
    int open(const char* name, int size = 18) {
        try {
            return hypertext_window(-1, -1, "help.ind", name, size, 0);
        } catch (const platform::ScriptExhausted&) {
            return -1;
        }
    }
};

}  // namespace

TEST(ParseLink, FieldsAndDefaults) {
    struct Case {
        const char* content;
        const char* display;
        const char* name;
        const char* file;
    };
    const Case cases[] = {
        {"More", "More", "More", "here.ind"},
        {"More;MORE_HELP", "More", "MORE_HELP", "here.ind"},
        {"More;MORE_HELP;mlox_lsn.pgh", "More", "MORE_HELP", "mlox_lsn.ind"},
        {"More;;mlox_man.pgh", "More", "More", "mlox_man.ind"},
        {"run.gph", "run.gph", "run.gph", "here.ind"},
        {"", "", "", "here.ind"},
    };
    for (const Case& c : cases) {
        char display[hypertext_name_bytes], name[hypertext_name_bytes], file[hypertext_name_bytes];
        parse_link(c.content, "here.ind", display, name, file);
        EXPECT_STREQ(display, c.display) << c.content;
        EXPECT_STREQ(name, c.name) << c.content;
        EXPECT_STREQ(file, c.file) << c.content;
    }
}

TEST(ProcessHypertext, MarkupBecomesDisplayTextAndLinks) {
    struct Link {
        char type;
        int start, end;
        const char* target;
    };
    struct Case {
        std::string raw, shown;
        std::vector<Link> links;
    };
    const std::string long_text(70, 'x');
    const Case cases[] = {
        {"plain text", "plain text", {}},
        {"word #mMore;MORE#m word", "word More word", {{'m', 5, 8, "MORE"}}},
        {"                           (A) #trun.gph#t", "                           (A) run.gph", {{'t', 31, 37, "run.gph"}}},
        {"#sList;ls -l#s and #tnotes.txt#t", "List and notes.txt", {{'s', 0, 3, "ls -l"}, {'t', 9, 17, "notes.txt"}}},
        {"mixed #mA;X#t marks", "mixed A marks", {{'m', 6, 6, "X"}}},
        {"kept #mno closing mark", "kept ", {}},
        {"#m#m empty", " empty", {{'m', 0, -1, ""}}},
        // Cut to 72 columns: a link past the cut goes, one across it ends at the cut.
        {long_text + " #mab#m #mcd#m", long_text + " a", {{'m', 71, 71, "ab"}}},
    };
    for (const Case& c : cases) {
        auto rows = make_rows({c.raw});
        const rows_source in_memory(reinterpret_cast<const text_row*>(rows.data()));
        auto page = std::make_unique<hypertext_page>();
        std::string error, notice;
        ASSERT_EQ(load_hypertext(*page, rows[0].data(), "@1", error, notice), 1) << c.raw;
        EXPECT_EQ(error, "");
        EXPECT_EQ(std::string(hypertext_line(*page, 0)), c.shown) << c.raw;
        ASSERT_EQ(page->link_count, static_cast<int>(c.links.size())) << c.raw;
        for (std::size_t i = 0; i < c.links.size(); ++i) {
            const hypertext_link& l = page->links[i];
            EXPECT_EQ(l.type, c.links[i].type) << c.raw;
            EXPECT_EQ(l.start_col, c.links[i].start) << c.raw;
            EXPECT_EQ(l.end_col, c.links[i].end) << c.raw;
            EXPECT_STREQ(l.target_name, c.links[i].target) << c.raw;
        }
        EXPECT_EQ(page->links[page->link_count].line, -1) << "the table ends with line -1";
        EXPECT_EQ(page->first_link[0], c.links.empty() ? -1 : 0);
    }
}

TEST(ProcessHypertext, LimitsShowWhatFitsAndSayWhatWasLeftOut) {
    Scratch scratch;
    {
        std::vector<std::string> lines;
        for (int i = 0; i < 950; ++i) lines.push_back("#mL" + std::to_string(i) + "#m");
        auto rows = make_rows(lines);
        const rows_source in_memory(reinterpret_cast<const text_row*>(rows.data()));
        auto page = std::make_unique<hypertext_page>();
        std::string error, notice;
        ASSERT_EQ(load_hypertext(*page, rows[0].data(), "@950", error, notice), 1);
        EXPECT_EQ(page->line_count, hypertext_max_lines);
        EXPECT_EQ(page->link_count, hypertext_max_links);
        EXPECT_STREQ(hypertext_line(*page, 899), "L899") << "links past the table stay as plain text";
        EXPECT_NE(notice.find("first 900 lines"), std::string::npos) << notice;
        EXPECT_NE(notice.find("first 80 links"), std::string::npos) << notice;
        EXPECT_EQ(notice.find("cut"), std::string::npos) << notice;
    }
    EXPECT_TRUE(scratch.temp_files().empty()) << "the long-text file goes with its page";
}

TEST(ProcessHypertext, BadSources) {
    Scratch scratch;
    use_recording_console();
    write_text("binary.dat", std::string("MZ\0\0\x90\x01", 6));
    write_text("empty.txt", "");
    write_text("wide.txt", std::string(500, 'w') + "\n" + std::string(500, 'v') + "\n");
    write_text("short.ind", "not an index");
    std::filesystem::create_directory("adir");
    struct Case {
        const char* source;
        const char* name;
        int result;
        const char* message;  // part of the error, "" for none
    };
    const Case cases[] = {
        {"absent.ind", "TOP", 0, "Cannot open index file absent.ind in process_hypertext()"},
        {"short.ind", "TOP", 0, "read() ERROR in process_hypertext()"},
        {"absent.txt", "", 0, "Could not open file \"absent.txt\" in process_hypertext()"},
        {"adir", "", 0, "Could not open file \"adir\""},
        {"binary.dat", "", 0, "\"binary.dat\" is not a text file"},
        {"empty.txt", "", 0, ""},
        {"wide.txt", "", 1, ""},
    };
    for (const Case& c : cases) {
        auto page = std::make_unique<hypertext_page>();
        std::string error, notice;
        EXPECT_EQ(load_hypertext(*page, c.source, c.name, error, notice), c.result) << c.source;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.source << ": " << error;
        if (*c.message == '\0') {
            EXPECT_EQ(error, "") << c.source;
        }
    }
    auto page = std::make_unique<hypertext_page>();
    std::string error, notice;
    ASSERT_EQ(load_hypertext(*page, "wide.txt", "", error, notice), 1);
    EXPECT_EQ(page->line_count, 2) << "a 500-character line is one line";
    EXPECT_EQ(std::string(hypertext_line(*page, 1)), std::string(72, 'v'));
    EXPECT_NE(notice.find("cut"), std::string::npos);
}

// Only rows a rows_source names are read as rows: a paragraph or link named "@n" in a file
// is an ordinary name (it once made the viewer read the index file's name as n rows).
TEST(ProcessHypertext, AnAtNameFromAFileIsAParagraphName) {
    Scratch scratch;
    write_text("at.pgh", "@\n@ 9\nthe paragraph called at nine\n@\nTOP\n#mNine;@ 9#m\n");
    ASSERT_EQ(index_paragraphs("at.pgh", "at.ind"), 0);
    auto page = std::make_unique<hypertext_page>();
    std::string error, notice;
    ASSERT_EQ(load_hypertext(*page, "at.ind", "@ 9", error, notice), 1) << error;
    EXPECT_EQ(page->line_count, 1);
    EXPECT_STREQ(hypertext_line(*page, 0), "the paragraph called at nine");
    EXPECT_EQ(load_hypertext(*page, "at.ind", "@2", error, notice), 0) << "a missing paragraph";

    // The same name through a link of the viewer.
    platform::HeadlessConsole& con = use_recording_console();
    con.key(13).key(27).key(27);
    hypertext_window(-1, -1, "at.ind", "TOP", 18, 0);
    EXPECT_TRUE(con.shown("the paragraph called at nine"));
}

TEST_F(Viewer, MissingParagraphOpensNothingSilently) {
    auto before = whole_screen();
    EXPECT_EQ(open("NO_SUCH_PARAGRAPH"), 0);
    EXPECT_EQ(whole_screen(), before);
    EXPECT_EQ(con->screens.size(), 0u) << "nothing was shown, no key was asked for";
}

TEST_F(Viewer, LongTextKeepsFiftyLinesInItsCache) {
    auto page = std::make_unique<hypertext_page>();
    ASSERT_EQ(process_hypertext(*page, "help.ind", "LONG"), 1);
    EXPECT_EQ(page->long_text, 1);
    EXPECT_EQ(scratch.temp_files().size(), 1u);
    EXPECT_EQ(page->last_cached, 49);
    EXPECT_STREQ(hypertext_line(*page, 59), "long line 59");
    EXPECT_EQ(page->first_cached, 10) << "the cache ends at the last line";
    EXPECT_EQ(page->last_cached, 59);
    EXPECT_STREQ(hypertext_line(*page, 30), "long line 30 link30");
    EXPECT_STREQ(hypertext_line(*page, 2), "long line 2");
    EXPECT_EQ(page->first_cached, 0);
}

TEST_F(Viewer, WindowFrameColoursAndLinks) {
    EXPECT_EQ(open("TOP"), -1);
    // Three lines, 25 wide, centred: text at column 27 rows 12-14, frame columns 25-53.
    EXPECT_EQ(screen_text(27, 12, 25), "first line with more here");
    EXPECT_EQ(screen_text(27, 14, 20), "third notes.txt line");
    EXPECT_EQ(platform::screen().at(25, 11).ch, 201);
    EXPECT_EQ(platform::screen().at(53, 15).ch, 188);
    EXPECT_EQ(platform::attr_at(25, 11), 0x71) << "level 1 frame: blue on light grey";
    EXPECT_EQ(platform::attr_at(27, 12), 0x74) << "text: red on light grey";
    EXPECT_EQ(platform::attr_at(43, 12), 0x1A) << "current menu link: light green on the next level's blue";
    EXPECT_EQ(platform::attr_at(33, 14), 0x79) << "text link: light blue";
    EXPECT_EQ(screen_text(70, 25, 9), "Level : 1");
    EXPECT_EQ(platform::attr_at(70, 25), 0x7E);
    EXPECT_EQ(screen_text(25, 15, 29).find("Scroll"), std::string::npos) << "a short text has no scroll labels";
}

TEST_F(Viewer, ScrollingKeysOnALongParagraph) {
    struct Case {
        std::vector<int> keys;
        int top;  // first line shown
    };
    using namespace platform::scan;
    const Case cases[] = {
        {{pgdn}, 17}, {{pgdn, pgdn}, 34}, {{pgdn, pgdn, pgdn}, 42}, {{pgdn, pgdn, pgdn, pgdn}, 42},
        {{end}, 42},  {{end, pgup}, 25},  {{down, down}, 2},         {{up}, 0},
        {{end, down}, 42}, {{end, home}, 0},
    };
    for (const Case& c : cases) {
        con = &use_recording_console();
        for (int k : c.keys) con->ext(k);
        EXPECT_EQ(open("LONG"), -1);
        // 60 lines, window 18: text rows 4-21 from column 20, width 40.
        std::string top = "long line " + std::to_string(c.top);
        EXPECT_EQ(screen_text(20, 4, static_cast<int>(top.size()) + 1), top + " ") << "after " << c.keys.size() << " keys";
    }
    EXPECT_EQ(screen_text(20, 22, 9), "Home  End");
    EXPECT_EQ(screen_text(35, 22, 7), "Scroll:");
    EXPECT_EQ(platform::screen().at(43, 22).ch, 24);
    EXPECT_EQ(platform::attr_at(43, 22), 0x7A);
}

TEST_F(Viewer, TabStaysOnAVisibleLinkWhenTheNextIsBelowTheWindow) {
    con->key('\t');
    EXPECT_EQ(open("LONG"), -1);
    EXPECT_EQ(platform::attr_at(20 + 13, 9), 0x1A) << "link5 on line 5 stays current";
    con = &use_recording_console();
    con->ext(platform::scan::end).ext(platform::scan::shift_tab).ext(platform::scan::pgup);
    EXPECT_EQ(open("LONG"), -1);
    // End makes the last link (line 30) current; Shift-Tab to link5 is refused, as neither
    // is visible; PgUp shows line 30 on row 9 with its link still current.
    EXPECT_EQ(screen_text(20, 9, 19), "long line 30 link30");
    EXPECT_EQ(platform::attr_at(20 + 13, 9), 0x1A);
}

TEST_F(Viewer, NestedWindowsAndTheirWaysBack) {
    auto entry = whole_screen();
    // Enter opens CHILD below the link (its text at column 45, row 14), in level 2 colours.
    con->key('\r');
    EXPECT_EQ(open("TOP"), -1);
    EXPECT_EQ(screen_text(45, 14, 21), "child line one deeper");
    EXPECT_EQ(platform::attr_at(45, 14), 0x1E);
    EXPECT_EQ(screen_text(70, 25, 9), "Level : 2");
    EXPECT_EQ(scratch.temp_files().size(), 0u);

    // Esc from the child comes back to the first window as it was.
    con = &use_recording_console();
    EXPECT_EQ(open("TOP"), -1);
    auto first = whole_screen();
    con = &use_recording_console();
    platform::puttext(1, 1, 80, 25, entry.data());
    con->key('\r').key(27);
    EXPECT_EQ(open("TOP"), -1);
    EXPECT_EQ(whole_screen(), first);

    // Ctrl-Home from the third level: back to the first window, intact.
    con = &use_recording_console();
    platform::puttext(1, 1, 80, 25, entry.data());
    con->key('\r').key('\r').ext(ctrl_home);
    EXPECT_EQ(open("TOP"), -1);
    EXPECT_TRUE(con->shown("grand back"));
    EXPECT_EQ(whole_screen(), first);

    // F2 from the third level closes every window and gives back the screen before them.
    con = &use_recording_console();
    platform::puttext(1, 1, 80, 25, entry.data());
    con->key('\r').key('\r').ext(platform::scan::f2);
    EXPECT_EQ(open("TOP"), 2);
    EXPECT_EQ(whole_screen(), entry);

    // Ctrl-Home in the first window does nothing; Esc closes it.
    con = &use_recording_console();
    con->ext(ctrl_home).key(27);
    EXPECT_EQ(open("TOP"), 0);
    EXPECT_EQ(whole_screen(), entry);
}

TEST_F(Viewer, TextLinkShowsTheFileWithItsNameOnTheFrame) {
    con->key('\t').key('\r');
    EXPECT_EQ(open("TOP"), -1);
    // The link "notes.txt" at column 33 of row 14: the file's window opens below it.
    EXPECT_EQ(screen_text(35, 17, 11), "second note");
    EXPECT_EQ(screen_text(35, 15, 11), " notes.txt ");
}

TEST_F(Viewer, TextLinkToAMissingFileSaysSoAndStays) {
    write_text("miss.pgh", "@\nM\nsee #tgone.txt#t\n");
    ASSERT_EQ(index_paragraphs("miss.pgh", "miss.ind"), 0);
    con->key('\r').key(' ');
    int r = -1;
    try {
        r = hypertext_window(-1, -1, "miss.ind", "M", 18, 0);
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(con->shown("Could not open file \"gone.txt\""));
    EXPECT_EQ(screen_text(70, 25, 9), "Level : 1");
}

TEST_F(Viewer, CommandLinkRunsItsCommand) {
    con->key('\r').key(27);
    EXPECT_EQ(open("RUN"), 0);
    EXPECT_TRUE(fs::exists("ran.txt"));
    EXPECT_EQ(con->commands, 1) << "the terminal left program mode for the command";
}

TEST_F(Viewer, KeyHelpOnF1) {
    con->ext(platform::scan::f1).key(' ');
    EXPECT_EQ(open("TOP"), -1);
    EXPECT_TRUE(con->shown("SCROLLING FUNCTIONS          HYPERTEXT FUNCTIONS"));
    EXPECT_TRUE(con->shown("Press Any Key"));
    EXPECT_EQ(screen_text(27, 12, 25), "first line with more here") << "the window is back after the help";
}

TEST_F(Viewer, MouseHotSpots) {
    // A click on a link that is not current makes it current; a second click follows it.
    con->click(0, 32, 13);
    EXPECT_EQ(open("TOP"), -1);
    EXPECT_EQ(platform::attr_at(33, 14), 0x19);
    EXPECT_EQ(platform::attr_at(43, 12), 0x7A);
    con = &use_recording_console();
    con->click(0, 32, 13).click(0, 32, 13);
    EXPECT_EQ(open("TOP"), -1);
    EXPECT_EQ(screen_text(35, 17, 11), "second note");

    // The bottom frame's labels on the 60-line text (text at column 20, bottom frame row 22).
    struct Case {
        int col;  // 1-based
        int top;
    };
    const Case cases[] = {{20 + 40 - 5, 17}, {20 + 40 - 14, 1}, {20 + 7, 42}};
    for (const Case& c : cases) {
        con = &use_recording_console();
        con->click(0, c.col - 1, 21);
        EXPECT_EQ(open("LONG"), -1);
        std::string top = "long line " + std::to_string(c.top) + " ";
        EXPECT_EQ(screen_text(20, 4, static_cast<int>(top.size())), top) << "click at column " << c.col;
    }

    // Row 25: the Esc marker and the right button close the window; F2's marker gives 2.
    for (auto [button, col, result] : {std::tuple{0, 1, 0}, {1, 40, 0}, {0, 39, 2}}) {
        con = &use_recording_console();
        con->click(button, col, 24);
        EXPECT_EQ(open("TOP"), result);
    }
}

TEST_F(Viewer, RowsInMemoryAndTheirLinks) {
    auto rows = make_rows({"sample data :", "(A) #tnotes.txt#t", ""});
    con->key('\r').key(27).key(27);
    show_rows_in_viewer(-1, -1, reinterpret_cast<text_row*>(rows.data()), 3, 18);
    EXPECT_TRUE(con->shown("(A) notes.txt"));
    EXPECT_TRUE(con->shown("second note"));
}

TEST_F(Viewer, NoTemporaryFileSurvivesAnyWayOut) {
    using namespace platform::scan;
    // Every script ends with the window still open; the throw unwinds through the windows.
    const std::vector<std::vector<int>> scripts = {
        {-pgdn, '\t', '\r'},                // LONG: into CHILD from a long text
        {-pgdn, '\t', '\r', '\r', -f1},     // help shown at the third level
        {'\r', '\r', 27},                   // back from the third level to the second
        {'\r', -ctrl_home, '\r'},           // again after Ctrl-Home
    };
    for (const auto& script : scripts) {
        con = &use_recording_console();
        for (int k : script) k < 0 ? (void)con->ext(-k) : (void)con->key(k);
        EXPECT_EQ(open("LONG"), -1);
        EXPECT_TRUE(scratch.temp_files().empty());
    }
    // Ctrl-C ends the program from the third level.
    con = &use_recording_console();
    con->key('\r').key('\r').key(3);
    EXPECT_THROW(hypertext_window(-1, -1, "help.ind", "LONG", 18, 0), platform::ProgramExit);
}
