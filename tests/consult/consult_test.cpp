// The pattern summary, the pattern views and the consultation, driven by keys on the test
// console over the system's own paragraph files and a real X-bar R chart.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "charts/chart_file.h"
#include "consult/consult.h"
#include "consult/highlight_check.h"
#include "charts/control/attribute_chart.h"
#include "search/search.h"
#include "platform/graphics.h"
#include "screen/paragraph.h"
#include "screen/primitives.h"
#include "support/test_kit.h"
#include "shell/startup.h"
#include "screen/screen_state.h"
#include "shell/status.h"

namespace fs = std::filesystem;
using test_kit::write_text;

namespace {

// Plain characters are sent with key(). Codes such as key_end are sent with ext(), as the second
// half of an extended key, so the two sets of numbers do not mix.
constexpr int esc = 27, enter = '\r';
constexpr int key_end = 79;

// Points count from 1 and both ends belong to the pattern.
struct pattern {
    const char* chart;
    int first, last;
    const char* name;
};

// A pattern file as the search writes it.
std::string pattern_text(const std::vector<pattern>& patterns) {
    std::string s;
    for (const pattern& p : patterns) {
        char line[120];
        // For R, 3, 12, run the line is "R    3   12 run 1.000": five fields, the last a score,
        // which is the same for every pattern here.
        std::snprintf(line, sizeof line, "%s %4d %4d %s %5.3f\n", p.chart, p.first, p.last, p.name, 1.0);
        s += line;
    }
    return s;
}

// Makes n overlapping runs of seven points. The i-th starts at point i, so its range identifies it
// in a listing: the thirteenth is "13 to 19".
std::vector<pattern> runs(int n) {
    std::vector<pattern> v;
    for (int i = 0; i < n; ++i) v.push_back({"X", i + 1, i + 7, "run"});
    return v;
}

// Sets up the global state that the consultation works on and takes it down again. The status
// record, the banner and the consultation screen are globals shared by the tests, so each test has
// to start from known values.
class Consult : public test_kit::ScratchTest {
protected:
    Consult() : ScratchTest({.system_data = true, .capture_pages = true}) {}
    void SetUp() override {
        ScratchTest::SetUp();
        system_up();
        // The lessons and messages are looked up through these index files, so they are built
        // before any test asks for a paragraph. A negative result is a failure.
        for (const auto& f : paragraph_files) ASSERT_GE(index_paragraphs(f.paragraph_file, f.index_file), 0);
        current_status = status_record{};
        std::strcpy(current_status.chart_type, "XBAR_R");
        std::strcpy(current_status.chart_file, "mlox.cht");
        banner_on = 1;
        // A known banner text lets the tests check that a screen which puts up its own banner
        // restores the caller's.
        std::snprintf(banner_text, sizeof banner_text, "QVZ Version 1.1    :    MAIN MENU");
        init_show_consult_pats();
    }
    void TearDown() override {
        delete consult_screen;
        // The pointer is cleared because it outlives the fixture: a later TearDown would otherwise
        // delete the same object twice if no new one had been made.
        consult_screen = nullptr;
        ScratchTest::TearDown();
    }

    // Writes the patterns to a file and reads them back through the summary, which also fills
    // tables_. The menus called later in a test work from those tables, so this must come first.
    // The summary waits for keys, which have to be queued before the call.
    std::int16_t summary(const std::vector<pattern>& patterns) {
        write_text("mine.pat", pattern_text(patterns));
        return summary_of("mine.pat");
    }
    std::int16_t summary_of(const char* file) {
        // Starts at -1, so that a count which was not set can't pass for an empty pattern file.
        std::int16_t count = -1;
        show_pattern_summary(file, tables_, &count);
        return count;
    }
    // The sample X-bar R chart: 25 subgroups of five shaft diameters.
    void make_chart() {
        fs::copy_file(std::string(QVZ_SOURCE_DIR) + "/data/samples/shaft.dat", "shaft.dat");
        // A failed assertion ends this helper only; the calling test continues.
        ASSERT_EQ(setup_chart("XBAR_R", "shaft.dat", "mlox.cht", 0), 1);
    }
    std::vector<fs::path> pages() { return scratch().pages(); }
    std::string banner_row() const { return platform::row_text(1); }

    pattern_tables tables_{};
};

// ---- the summary -------------------------------------------------------------------------

TEST_F(Consult, SummaryFillsTheTablesFromThePatternFile) {
    con_->key(' ');
    ASSERT_EQ(summary({{"R", 3, 12, "run"}, {"X", 20, 24, "shift_up"}}), 2);
    // Row 0 is the heading and row 1 is blank, so pattern i is in summary row i + 2, while the
    // label, name and range tables start at i.
    EXPECT_STREQ(tables_.summary[0], "The following 2 chart patterns have been identified : ");
    EXPECT_STREQ(tables_.summary[1], "");
    EXPECT_STREQ(tables_.summary[2], "       R_Chart               run      3 to 12");
    EXPECT_STREQ(tables_.summary[3], "       X_Chart          shift_up     20 to 24");
    EXPECT_STREQ(tables_.label[1], "X shift_up");
    EXPECT_STREQ(tables_.chart_name[0], "R");
    EXPECT_STREQ(tables_.pattern_name[1], "shift_up");
    EXPECT_EQ(tables_.first[1], 20);
    EXPECT_EQ(tables_.last[0], 12);
    EXPECT_TRUE(con_->shown("Pattern Search Summary"));
    EXPECT_STREQ(banner_text, "QVZ Version 1.1    :    MAIN MENU") << "the caller's banner comes back";
}

// Pins the change from box to viewer. Two heading rows and twelve patterns make fourteen rows,
// which still fit the box; one pattern more needs scrolling. An empty script afterwards proves
// that just the queued keys were used.
TEST_F(Consult, TwelvePatternsGoInATextBoxThirteenInTheViewer) {
    // Twelve: a box that one key closes, all fourteen rows on one screen.
    con_->key(' ');
    ASSERT_EQ(summary(runs(12)), 12);
    EXPECT_TRUE(con_->script_empty());
    EXPECT_TRUE(con_->shown("Press Any Key"));
    const std::string box = con_->screens.back();
    EXPECT_NE(box.find("The following 12 chart patterns"), std::string::npos) << box;
    EXPECT_NE(box.find("12 to 18"), std::string::npos) << box;

    // Thirteen: a scrolling window; the last row is below it until the text is scrolled.
    con_->screens.clear();
    // The viewer needs End to reach the last row and Esc to close, where the box took any one key.
    con_->ext(key_end).key(esc);
    ASSERT_EQ(summary(runs(13)), 13);
    EXPECT_TRUE(con_->script_empty());
    ASSERT_GE(con_->screens.size(), 2u);
    const std::string first = con_->screens.front();
    EXPECT_NE(first.find("The following 13 chart patterns"), std::string::npos) << first;
    // The first screen is looked at alone, since shown() searches all the screens and would also
    // find the row after scrolling.
    EXPECT_EQ(first.find("13 to 19"), std::string::npos) << first;
    EXPECT_TRUE(con_->shown("13 to 19"));
}

TEST_F(Consult, AnEmptyFileShowsTheInControlParagraph) {
    con_->key(' ');
    EXPECT_EQ(summary({}), 0);
    EXPECT_TRUE(con_->shown("NO OUT-OF-CONTROL PATTERNS FOUND"));
    EXPECT_TRUE(con_->script_empty());
}

// Three patterns are loaded first, so that the tables have something in them which the failed
// reading must clear.
TEST_F(Consult, AMissingFileIsReportedAndGivesNoPatterns) {
    con_->key(' ');
    ASSERT_EQ(summary(runs(3)), 3);
    con_->key(' ');
    EXPECT_EQ(summary_of("gone.pat"), 0);
    EXPECT_TRUE(con_->shown("ERROR!  Could not open patterns file \"gone.pat\""));
    EXPECT_STREQ(tables_.label[0], "") << "nothing of the previous file is left in the tables";
    EXPECT_STREQ(banner_text, "QVZ Version 1.1    :    MAIN MENU");
}

TEST_F(Consult, LinesThatAreNotPatternsAreReportedAndLeftOut) {
    const std::string text = std::string("X    1    7 run 1.000\n") +
                             "\n"                                    // blank: skipped
                             "X    3 run 1.000\n"                    // 3: four fields
                             "X   a1    7 run 1.000\n"               // 4: not a number
                             "X    9    4 run 1.000\n"               // 5: ends before it starts
                             "X    0    4 run 1.000\n"               // 6: no point 0
                             "X    5    6 freak_point 1.000 1\n"     // 7: six fields
                             + std::string("X \x01\x02\0\xff 7 run 1.000\n", 19)  // 8: binary
                             + "X    8    8 freak_point high\n"      // 9: score not a number
                             + std::string(5000, 'Q') + "\n"         // 10: far too long
                             + "R    2    9 run -0.250";              // last line, no line end
    write_text("mix.pat", text);
    // One key closes the message about the bad lines, the other the summary.
    con_->key(' ').key(' ');
    ASSERT_EQ(summary_of("mix.pat"), 2);
    EXPECT_TRUE(con_->shown("8 bad lines in \"mix.pat\" (first: line 3) left out"));
    EXPECT_STREQ(tables_.label[0], "X run");
    EXPECT_STREQ(tables_.label[1], "R run");
    // The last line counts although it has no line end, and its negative score is accepted.
    EXPECT_EQ(tables_.first[1], 2);

    con_->key(' ').key(' ');
    // A single bad line gets a message of its own, with its number and no count.
    write_text("one.pat", "X    1    7 run 1.000\nX  -1   7 run 1.000\n");
    ASSERT_EQ(summary_of("one.pat"), 1);
    EXPECT_TRUE(con_->shown("Line 2 of \"one.pat\" is not a pattern; left out"));
}

// The tables take 58 patterns. Of 61, the last three are only counted: index 57 holds the run from
// 58, and 61 - 58 = 3 goes into patterns_not_kept, which the text then reports.
TEST_F(Consult, BeyondFiftyEightPatternsTheSummarySaysHowManyMore) {
    con_->ext(key_end).key(esc);
    ASSERT_EQ(summary(runs(61)), 58);
    EXPECT_STREQ(tables_.label[57], "X run");
    EXPECT_EQ(tables_.first[57], 58);
    EXPECT_EQ(tables_.patterns_not_kept, 3);
    EXPECT_TRUE(con_->shown("The following 58 chart patterns have been identified"));
    EXPECT_TRUE(con_->shown("The file holds 3 more patterns; only the first 58 are listed and used."));
}

// ---- the views ---------------------------------------------------------------------------

TEST_F(Consult, ViewingAllPatternsDrawsTheChartOncePerPatternInFileOrder) {
    make_chart();
    con_->key(' ');
    const std::vector<pattern> found = {{"R", 3, 5, "run"}, {"X", 10, 12, "shift_up"}, {"X", 20, 25, "dec_trend"}};
    ASSERT_EQ(summary(found), 3);
    // Item 1, a key for each of the three charts, then Esc.
    con_->key(enter).key(' ').key(' ').key(' ').key(esc);
    // With three patterns the menu has five items: all patterns, one for each pattern, and the
    // return. Pattern i, counted from 0, is therefore item i + 2, and the shift up at index 1 is
    // item 3.
    view_patterns_menu("XBAR_R", "mlox.cht", 3, tables_);
    EXPECT_TRUE(con_->script_empty());
    EXPECT_TRUE(con_->shown("View Patterns Menu"));
    EXPECT_TRUE(con_->shown(" 1 View Graphic of all patterns"));
    EXPECT_TRUE(con_->shown(" 3        shift_up 10 to 12 in  X Chart"));
    EXPECT_TRUE(con_->shown(" 5 Return to QVZ Main Menu"));
    const auto p = pages();
    ASSERT_EQ(p.size(), 3u);
    // The record supplies the places of the points on the page. It is the same for the three
    // pages, since they show one chart with different marks.
    const ChartRecord r = consult_test::read_chart("mlox.cht");
    for (std::size_t i = 0; i < found.size(); ++i) {
        platform::Framebuffer page;
        ASSERT_TRUE(platform::read_png(p[i].string(), page));
        // The chart without the pattern is checked too: a highlight on the wrong chart would
        // otherwise go unnoticed. The range 0 to -1 is empty.
        const char on = found[i].chart[0], off = on == 'X' ? 'R' : 'X';
        EXPECT_EQ(consult_test::yellow_points(page, r, on), consult_test::marked_range(25, found[i].first, found[i].last))
            << "page " << i;
        EXPECT_EQ(consult_test::yellow_points(page, r, off), consult_test::marked_range(25, 0, -1)) << "page " << i;
    }
    EXPECT_STREQ(banner_text, "QVZ Version 1.1    :    MAIN MENU");
}

TEST_F(Consult, PatternsThatDoNotLieOnTheChartAreReportedNotDrawn) {
    make_chart();
    con_->key(' ');
    // Two of the three can't be drawn: 20 to 30 ends past the 25 subgroups, and an X-bar R chart
    // has no chart P. The third is sound and shows that viewing all patterns goes on after a bad
    // one.
    ASSERT_EQ(summary({{"X", 20, 30, "run"}, {"P", 2, 4, "run"}, {"X", 1, 2, "freak_pattern"}}), 3);
    // Item 1: two messages and one chart; then each bad item alone; then the return item.
    con_->key(enter).key(' ').key(' ').key(' ');
    con_->ext(80).key(enter).key(' ');
    con_->ext(80).key(enter).key(' ');
    con_->ext(key_end).key(enter);
    view_patterns_menu("XBAR_R", "mlox.cht", 3, tables_);
    EXPECT_TRUE(con_->script_empty());
    EXPECT_TRUE(con_->shown("run 20 to 30: the chart has only 25 points"));
    EXPECT_TRUE(con_->shown("Chart type XBAR_R has no \"P\" chart; the run is not drawn"));
    // Only the sound pattern leaves a page; the two reported ones must not draw even a bare chart.
    ASSERT_EQ(pages().size(), 1u);
    platform::Framebuffer page;
    ASSERT_TRUE(platform::read_png(pages()[0].string(), page));
    EXPECT_EQ(consult_test::yellow_points(page, consult_test::read_chart("mlox.cht"), 'X'),
              consult_test::marked_range(25, 1, 2));
}

TEST_F(Consult, AMissingChartFileIsReportedAndTheMenuStays) {
    con_->key(' ');
    ASSERT_EQ(summary(runs(2)), 2);
    // No chart was made in this test. One step down picks the first pattern, a key closes the
    // error, and the last Esc is used up only if the menu is still open after it.
    con_->ext(80).key(enter).key(' ').key(esc);
    view_patterns_menu("XBAR_R", "mlox.cht", 2, tables_);
    EXPECT_TRUE(con_->script_empty());
    EXPECT_TRUE(con_->shown("ERROR!  Could not open chart file \"mlox.cht\""));
    EXPECT_TRUE(pages().empty());
}

// ---- the consultation ----------------------------------------------------------------------

TEST_F(Consult, ALessonIsTheParagraphOfChartAndPatternNameAndEscSkipsTheWrapUp) {
    con_->key(' ');
    ASSERT_EQ(summary({{"R", 3, 9, "run"}, {"X", 20, 24, "shift_up"}}), 2);
    // The status is filled in by hand, in place of the search that would have set it.
    current_status.pattern_count = 2;
    current_status.search_state = search_state::long_done;
    // Item 3 (the X shift up), Esc out of the lesson, Esc out of the menu.
    con_->ext(80).ext(80).key(enter).key(esc).key(esc);
    consult_patterns("XBAR_R", "mlox.cht", 2, tables_, current_status.search_state);
    EXPECT_TRUE(con_->script_empty());
    EXPECT_TRUE(con_->shown("Consultation Menu"));
    EXPECT_TRUE(con_->shown(" 1  Consult on all patterns"));
    // The heading identifies the lesson by pattern and chart together, as a run or a shift can
    // occur on either chart.
    EXPECT_TRUE(con_->shown("SHIFT UP  -  X chart"));
    EXPECT_TRUE(con_->shown(" 3        shift_up 20 to 24 in  X Chart")) << "the item is the lesson's banner";
    EXPECT_FALSE(con_->shown("CONSULTATION COMPLETE"));
    EXPECT_FALSE(con_->shown("Wrap-Up"));
    EXPECT_STREQ(banner_text, "QVZ Version 1.1    :    MAIN MENU");
}

TEST_F(Consult, AllPatternsGoOnAfterEscAndEndAfterF2OrCtrlHome) {
    con_->key(' ');
    ASSERT_EQ(summary({{"X", 1, 7, "run"}, {"X", 20, 24, "shift_up"}, {"R", 3, 9, "stratification"}}), 3);
    current_status.pattern_count = 3;
    current_status.search_state = search_state::long_done;
    constexpr int f2 = 60, ctrl_home = 119;
    struct Case {
        // A negative number marks an extended key: -60 is sent as ext(60), a positive number as a
        // plain character. One field can so hold both kinds.
        int second_key;  // leaves the second lesson
        bool third_shown;
    };
    for (const Case c : {Case{esc, true}, Case{-f2, false}, Case{-ctrl_home, false}}) {
        // Without this the third lesson of the first case would still be found in the two cases
        // that must not show it.
        con_->screens.clear();
        // Item 1, Esc out of the first lesson, the key under test out of the second, then
        // Esc out of the third when it comes, and out of the menu.
        con_->key(enter).key(esc);
        if (c.second_key > 0) con_->key(c.second_key);
        else con_->ext(-c.second_key);
        // The keys must fit exactly. If the third lesson comes it needs its own Esc; if it
        // doesn't, one Esc too many would be left in the script and fail the check.
        if (c.third_shown) con_->key(esc);
        con_->key(esc);
        consult_patterns("XBAR_R", "mlox.cht", 3, tables_, current_status.search_state);
        EXPECT_TRUE(con_->script_empty()) << c.second_key;
        EXPECT_TRUE(con_->shown("RUN  -  X chart")) << c.second_key;
        EXPECT_TRUE(con_->shown("SHIFT UP  -  X chart")) << c.second_key;
        EXPECT_EQ(con_->shown("STRATIFICATION  -  R chart"), c.third_shown) << c.second_key;
    }
}

TEST_F(Consult, HelpAndAMissingLessonReturnToTheMenu) {
    con_->key(' ');
    // No lesson has this name. The summary and the menu list the pattern nevertheless, as they
    // take the name from the file.
    ASSERT_EQ(summary({{"X", 1, 3, "mystery"}}), 1);
    current_status.pattern_count = 1;
    current_status.search_state = search_state::retrieved;
    // F1 shows the menu's help; the pattern without a lesson opens nothing; Esc leaves.
    con_->ext(59).key(esc).ext(80).key(enter).key(esc);
    consult_patterns("XBAR_R", "mlox.cht", 1, tables_, current_status.search_state);
    EXPECT_TRUE(con_->script_empty());
    EXPECT_TRUE(con_->shown("CONSULTATION - HELP"));
    EXPECT_TRUE(con_->shown(" 2         mystery  1 to  3 in  X Chart"));
    EXPECT_FALSE(con_->shown("CONSULTATION COMPLETE"));

    // The help of the other menu is checked on fresh screens.
    con_->screens.clear();
    con_->ext(59).key(esc).key(esc);
    view_patterns_menu("XBAR_R", "mlox.cht", 1, tables_);
    EXPECT_TRUE(con_->script_empty());
    EXPECT_TRUE(con_->shown("VIEW PATTERNS - HELP"));
}

TEST_F(Consult, TheReturnItemLeadsThroughTheWrapUpScreensInOrder) {
    con_->key(' ');
    ASSERT_EQ(summary(runs(1)), 1);
    current_status.pattern_count = 1;
    current_status.search_state = search_state::short_done;
    // Item 1 shows the one lesson; then the return item and a key for each of five screens.
    con_->key(enter).key(esc).ext(key_end).key(enter);
    for (int i = 0; i < 5; ++i) con_->key(' ');
    consult_patterns("XBAR_R", "mlox.cht", 1, tables_, current_status.search_state);
    EXPECT_TRUE(con_->script_empty());
    const char* const expected[] = {"RUN", "Consultation Wrap-Up Screens", "CONSULTATION COMPLETE",
                                    "INVESTIGATING A PATTERN  (1 of 3)", "INVESTIGATING A PATTERN  (2 of 3)",
                                    "INVESTIGATING A PATTERN  (3 of 3)", "The consultation on this chart is over."};
    // The place only moves forward, so a text that appears too early is not accepted later. It
    // stays on the screen where a text was found, which lets the next text be on the same screen:
    // the six wrap-up texts are spread over five screens. A missing text leaves the place at the
    // end, and the texts after it fail as well.
    std::size_t at = 0;
    for (const char* text : expected) {
        while (at < con_->screens.size() && con_->screens[at].find(text) == std::string::npos) ++at;
        EXPECT_LT(at, con_->screens.size()) << "\"" << text << "\" not shown in order";
    }
    EXPECT_STREQ(banner_text, "QVZ Version 1.1    :    MAIN MENU");
}

TEST_F(Consult, WithoutPatternsTheExplanationFollowsTheKindOfSearch) {
    struct Case {
        int state;
        const char* shown;  // null: nothing is shown
    };
    // State 2, the long search, has its own text, and 1, 3 and 4 share the general one. In states
    // 0 and 5 the consultation returns without a screen.
    const Case cases[] = {{1, "NO PATTERN FOUND  -  PROCESS MAY BE IN CONTROL"},
                          {2, "NO OUT-OF-CONTROL PATTERN  (LONG SEARCH)"},
                          {3, "NO PATTERN FOUND  -  PROCESS MAY BE IN CONTROL"},
                          {4, "NO PATTERN FOUND  -  PROCESS MAY BE IN CONTROL"},
                          {0, nullptr},
                          {5, nullptr}};
    for (const Case& c : cases) {
        con_->screens.clear();
        current_status.search_state = static_cast<search_state::kind>(c.state);
        current_status.pattern_count = 0;
        // A key is queued only when a screen will take it; an unused one would fail the script
        // check.
        if (c.shown) con_->key(esc);
        consult_patterns("XBAR_R", "mlox.cht", 0, tables_, current_status.search_state);
        EXPECT_TRUE(con_->script_empty()) << c.state;
        if (c.shown) EXPECT_TRUE(con_->shown(c.shown)) << c.state;
        else EXPECT_TRUE(con_->screens.empty()) << c.state;
    }
}

// ---- a planted shift on each attribute chart ------------------------------------------------

namespace {

// Thirty samples of a process that moves up after the fifteenth, three sigmas of its own.
std::string planted_shift(const std::string& type) {
    // A fixed scatter of at most 2 either way, so the data are the same in every run. The first
    // fifteen add up to 0 and the last fifteen to 1, so the scatter hardly adds to the planted
    // step.
    const int wobble[30] = {1, -1, 0, 2, -2, 1, 0, -1, 1, -1, 2, 0, -2, 1, -1,
                            0, 1, -1, 2, -2, 0, 1, -1, 1, 0, -1, 2, -2, 1, 0};
    std::string s = "Shift Test  -  " + type + "\nPlanted shift after sample 15\nValue\nSample\n";
    // PN data have one sample size for all samples, given once after the four header lines. P and
    // U give the size on each line instead.
    if (type == "PN") s += "200\n";
    for (int i = 0; i < 30; ++i) {
        // Index 15 is the sixteenth sample, the first after the move.
        const bool after = i >= 15;
        char line[64];
        if (type == "P") {
            const int n = 160 + 20 * (i % 3);  // 160, 180, 200 items
            // The cast drops the fraction before the scatter is added. Sample 1 has 160 items:
            // 12.8 becomes 12, plus 1 is 13. Sample 16, also of 160, has 25.6, so 25 plus 0.
            const int d = static_cast<int>(n * (after ? 0.16 : 0.08)) + wobble[i];
            std::snprintf(line, sizeof line, "%d %d\n", n, d);
        } else if (type == "U") {
            const double units = 2.0 + 0.5 * (i % 4);  // 2.0 to 3.5 units
            // Sample 1 has 2.0 units and 8 + 1 = 9 defects; sample 16 has 3.5 units, and 31.5 is
            // cut to 31.
            const int d = static_cast<int>(units * (after ? 9.0 : 4.0)) + wobble[i];
            std::snprintf(line, sizeof line, "%.1f %d\n", units, d);
        } else {
            std::snprintf(line, sizeof line, "%d\n", (after ? 26 : 16) + wobble[i]);  // PN of 200, C
        }
        s += line;
    }
    return s;
}

}  // namespace

// Runs the whole chain for the four attribute chart types: check, set-up, long search, summary,
// and the view of the pattern found. Each step reads the file the one before has written, so the
// assertions stop at the first step that fails.
TEST_F(Consult, APlantedShiftIsFoundByTheLongSearchAndShownOnItsPoints) {
    fs::copy_file(std::string(QVZ_SOURCE_DIR) + "/data/qvz.cfg", "qvz.cfg");
    for (const std::string type : {"P", "U", "PN", "C"}) {
        write_text("shift.dat", planted_shift(type));
        ASSERT_EQ(check_raw_data("shift.dat", type.c_str()), 1) << type;
        ASSERT_EQ(setup_chart(type.c_str(), "shift.dat", "mlox.cht", 0), 1) << type;
        ASSERT_EQ(search_patterns(type.c_str(), "mlox.cht", "found.pat", "qvz.cfg", search_length::long_search),
                  search_done)
            << type;
        con_->key(esc);  // closes the summary, in its box or in the viewer
        const int count = summary_of("found.pat");
        ASSERT_GT(count, 0) << type;
        // The shift up that begins where the process moved.
        int k = -1;
        // Takes the first shift up that covers sample 16; the test of k < 0 keeps later ones from
        // replacing it. A shift from 16 to 22 counts, one that ends at 15 does not.
        for (int i = 0; i < count; ++i)
            if (std::strcmp(tables_.pattern_name[i], "shift_up") == 0 && tables_.first[i] <= 16 &&
                tables_.last[i] >= 16 && k < 0)
                k = i;
        ASSERT_GE(k, 0) << type << ": no shift up over sample 16 among " << count << " patterns";
        // An attribute chart has a single chart, and its mark in the pattern file is the type's
        // own name.
        EXPECT_STREQ(tables_.chart_name[k], type.c_str());
        // Its item in the view menu: the first item views all patterns.
        for (const auto& p : pages()) fs::remove(p);
        // Pattern k is item k + 2, which is k + 1 steps down from the first item: for k = 0 one
        // step, to item 2.
        for (int i = 0; i <= k; ++i) con_->ext(80);
        con_->key(enter).key(' ').key(esc);
        view_patterns_menu(type.c_str(), "mlox.cht", count, tables_);
        EXPECT_TRUE(con_->script_empty()) << type;
        const auto shown = pages();
        ASSERT_EQ(shown.size(), 1u) << type;
        platform::Framebuffer page;
        ASSERT_TRUE(platform::read_png(shown[0].string(), page));
        const ChartRecord r = consult_test::read_chart("mlox.cht");
        // P and U share one record layout, PN and C the other. The points must be read with the
        // layout of the type, or they would be looked for in the wrong places.
        const control_chart_fields& f = type == "P" || type == "U" ? control::p_fields : control::pn_fields;
        // The attribute charts draw on the whole page.
        EXPECT_EQ(consult_test::yellow_points(page, r, f, f.chart1, 0),
                  consult_test::marked_range(30, tables_.first[k], tables_.last[k]))
            << type << " " << tables_.first[k] << " to " << tables_.last[k];
    }
}

// The sample data of the P chart: the wave solder line's bridged joints rise from day 16.
TEST_F(Consult, TheSolderSampleShowsItsShiftToTheLongSearch) {
    fs::copy_file(std::string(QVZ_SOURCE_DIR) + "/data/qvz.cfg", "qvz.cfg");
    fs::copy_file(std::string(QVZ_SOURCE_DIR) + "/data/samples/ptest.gph", "ptest.gph");
    ASSERT_EQ(setup_chart("P", "ptest.gph", "mlox.cht", 0), 1);
    ASSERT_EQ(search_patterns("P", "mlox.cht", "found.pat", "qvz.cfg", search_length::long_search), search_done);
    con_->key(esc);
    const int count = summary_of("found.pat");
    // One shift up over day 16 is enough; other patterns in the file do not matter. With no
    // patterns at all the loop does not run and the expectation fails with a count of 0.
    bool shift = false;
    for (int i = 0; i < count; ++i)
        shift = shift || (std::strcmp(tables_.pattern_name[i], "shift_up") == 0 && tables_.first[i] <= 16 &&
                          tables_.last[i] >= 16);
    EXPECT_TRUE(shift) << count << " patterns";
}

}  // namespace
