// The editor's text without a screen: key scripts run on a buffer, the rows, cursor and
// beeps read back; loading and saving by the editor's rules, and what inspect_text reports.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "editor/text_buffer.h"

namespace {

using editor::Effect;
using editor::LoadChange;
using editor::TextBuffer;

// Drives the editor's text buffer through its public calls alone. Key scripts written as strings
// are turned into those calls by run, which adds up the beeps and line-limit messages that come
// back in each Effect. The table cases load a text, run a script and compare trimmed rows, cursor
// and beep count; the tests after them take up limits, saving, loading and clicks. Each test owns
// its buffer, and a second run on the same buffer goes on from the cursor and insert mode the
// first one left.
struct Outcome {
    int beeps = 0;
    int limit_messages = 0;
};

// Runs a script: plain characters are typed; <Name> is a key.
Outcome run(TextBuffer& b, std::string_view script) {
    Outcome r;
    while (!script.empty()) {
        Effect e;
        if (script.front() == '<') {
            // Every '<' in a script needs its '>', and so a '<' cannot itself be typed. For
            // "<Up>x" close is 3, the name is the two characters from 1 on, and "x" is left for
            // the next round.
            std::size_t close = script.find('>');
            std::string_view k = script.substr(1, close - 1);
            // The name is taken off the script before it is looked up, so an unknown key fails the
            // test but does not hold up the loop. k stays valid, because only the view's start
            // moves, not the characters.
            script.remove_prefix(close + 1);
            if (k == "Enter") e = b.enter();
            else if (k == "BS") e = b.backspace();
            else if (k == "Del") e = b.delete_char();
            else if (k == "Ins") e = b.toggle_insert();
            else if (k == "F3") e = b.delete_row();
            else if (k == "Up") e = b.up();
            else if (k == "Down") e = b.down();
            else if (k == "Left") e = b.left();
            else if (k == "Right") e = b.right();
            else if (k == "Home") e = b.home();
            else if (k == "End") e = b.end();
            else if (k == "PgUp") e = b.page_up();
            else if (k == "PgDn") e = b.page_down();
            else ADD_FAILURE() << "unknown key " << k;
        } else {
            e = b.type(script.front());
            script.remove_prefix(1);
        }
        r.beeps += e.beep ? 1 : 0;
        r.limit_messages += e.line_limit ? 1 : 0;
    }
    return r;
}

// A row comes back at its full width, 70 by default, however short its text; it has to be cut at
// trimmed_length before it can equal "abc".
std::string trimmed(const TextBuffer& b, int i) { return b.row(i).substr(0, static_cast<std::size_t>(b.trimmed_length(i))); }

// The strings are held by value because some cases build theirs from temporaries such as full_row
// + "\n".
struct ScriptCase {
    const char* name;
    std::string loaded;  // the file's text
    std::string script;
    std::vector<std::string> rows;  // the first rows afterwards, trimmed
    // Line and column count from 0; beeps is the total over the whole script.
    int line, column, beeps;
};
// GoogleTest finds this by the argument's type and prints the case's name in a failure instead of
// the struct's raw bytes.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class EditingScript : public testing::TestWithParam<ScriptCase> {};

TEST_P(EditingScript, LeavesTheRowsCursorAndBeeps) {
    const ScriptCase& c = GetParam();
    TextBuffer b;
    b.load(c.loaded);
    Outcome r = run(b, c.script);
    // Only the rows listed are compared. An empty string at the end of the list, as in the F3
    // case, checks that the row left behind by the move is blank.
    for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(trimmed(b, static_cast<int>(i)), c.rows[i]) << "row " << i;
    EXPECT_EQ(b.line(), c.line);
    EXPECT_EQ(b.column(), c.column);
    EXPECT_EQ(r.beeps, c.beeps);
}

// full_row takes up the whole default width, so nothing more can be inserted; row69 leaves just
// the last column, 69, free.
const std::string full_row(70, 'x');
const std::string row69(69, 'y');

INSTANTIATE_TEST_SUITE_P(
    Keys, EditingScript,
    testing::Values(
        ScriptCase{"EnterInTheMiddleSplitsTheRow", "abcdef\nnext\n", "<Right><Right><Right><Enter>", {"abc", "def", "next"}, 1, 0, 0},
        ScriptCase{"EnterInOverwriteModeOnlyMovesDown", "abcdef\nnext\n", "<Ins><Right><Enter>", {"abcdef", "next"}, 1, 0, 0},
        ScriptCase{"InsertShiftsTheRestRight", "abc\n", "<Right>XY", {"aXYbc"}, 0, 3, 0},
        ScriptCase{"OverwriteReplaces", "abc\n", "<Ins>XY", {"XYc"}, 0, 2, 0},
        ScriptCase{"InsertIntoAFullRowBeeps", full_row + "\n", "Q", {full_row}, 0, 0, 1},
        ScriptCase{"InsertAtTheLastColumnStays", row69 + "\n", "<End>Z", {row69 + "Z"}, 0, 69, 0},
        ScriptCase{"OverwriteAtTheLastColumnStays", full_row + "\n", "<Ins><End>AB", {std::string(69, 'x') + "B"}, 0, 69, 0},
        ScriptCase{"BackspaceClosesUp", "abcd\n", "<Right><Right><BS>", {"acd"}, 0, 1, 0},
        ScriptCase{"BackspaceAtColumnZeroBeeps", "abcd\n", "<BS>", {"abcd"}, 0, 0, 1},
        ScriptCase{"DeleteTakesTheCharacterUnderTheCursor", "abcd\n", "<Right><Del>", {"acd"}, 0, 1, 0},
        ScriptCase{"F3DeletesTheRowAndTheRestMovesUp", "one\ntwo\nthree\n", "<Down><Right><F3>", {"one", "three", ""}, 1, 0, 0},
        ScriptCase{"EndGoesPastTheText", "abcd\n", "<End>", {"abcd"}, 0, 4, 0},
        ScriptCase{"EndOfAFullRowIsTheLastColumn", full_row + "\n", "<End>", {full_row}, 0, 69, 0},
        ScriptCase{"LeftAndUpAtTheStartBeep", "a\n", "<Left><Up>", {"a"}, 0, 0, 2},
        ScriptCase{"PgUpOnTheFirstLineBeeps", "a\n", "<PgUp>", {"a"}, 0, 0, 1},
        ScriptCase{"PgDnMovesAPageLessOne", "a\n", "<PgDn>", {"a"}, 13, 0, 0},
        ScriptCase{"PgUpNearTheTopGoesToLineZero", "a\n", "<Down><Down><Down><PgUp>", {"a"}, 0, 0, 0}),
    [](const testing::TestParamInfo<ScriptCase>& i) { return std::string(i.param.name); });

// The buffer is empty, so the cursor may move beyond the text: 69 steps reach column 69 and only
// the 70th has nowhere to go.
TEST(EditingLimits, RightBeepsOnlyBeyondTheLastColumn) {
    TextBuffer b;
    std::string script;
    for (int i = 0; i < 70; ++i) script += "<Right>";
    Outcome r = run(b, script);
    EXPECT_EQ(b.column(), 69);
    EXPECT_EQ(r.beeps, 1);
}

TEST(EditingLimits, PgDnStopsAtTheLastPageAndThenBeeps) {
    TextBuffer b;
    std::string script;
    for (int i = 0; i < 40; ++i) script += "<PgDn>";
    Outcome r = run(b, script);
    EXPECT_EQ(b.line(), 399);
    EXPECT_EQ(b.top(), 400 - 14);
    EXPECT_GT(r.beeps, 0);
    // A new Outcome starts at no beeps, so those of the downward run are not counted here. Line
    // and window go up together: 399 to 386 and 386 to 373.
    Outcome up = run(b, "<PgUp>");
    EXPECT_EQ(up.beeps, 0);
    EXPECT_EQ(b.line(), 399 - 13);
    EXPECT_EQ(b.top(), 400 - 14 - 13);
}

TEST(EditingLimits, DownScrollsTheWindowByOneAtItsEdge) {
    TextBuffer b;
    std::string script;
    for (int i = 0; i < 14; ++i) script += "<Down>";
    run(b, script);
    EXPECT_EQ(b.line(), 14);
    EXPECT_EQ(b.top(), 1);
}

TEST(EditingLimits, EnterWithEveryRowInUseShowsTheLimitAndChangesNothing) {
    std::string text;
    // 400 lines fill every row, so splitting "row 1" would push "row 400" out. The refusal must
    // come before anything is moved, hence the checks of both ends, the cursor and changed.
    for (int i = 1; i <= 400; ++i) text += "row " + std::to_string(i) + "\n";
    TextBuffer b;
    b.load(text);
    Outcome r = run(b, "<Right><Enter>");
    EXPECT_EQ(r.limit_messages, 1);
    EXPECT_EQ(trimmed(b, 0), "row 1");
    EXPECT_EQ(trimmed(b, 399), "row 400");
    EXPECT_FALSE(b.changed());
    EXPECT_EQ(b.line(), 0);
}

TEST(EditingLimits, EnterOnTheLastRowIsRefused) {
    // With 3 rows, two steps down reach the last one. Left puts the cursor between a and b, where
    // a split would need a fourth row, so "ab" must stay whole.
    TextBuffer b(3, 70, 2);
    Outcome r = run(b, "<Down><Down>ab<Left><Enter>");
    EXPECT_EQ(r.limit_messages, 1);
    EXPECT_EQ(trimmed(b, 2), "ab");
}

TEST(Saving, TrailingBlankRowsAreNotWrittenButBlankRowsBetweenAre) {
    TextBuffer b;
    b.load("first\n\nthird\n\n\n");
    EXPECT_EQ(b.lines_to_write(), 3);
    EXPECT_EQ(b.saved_text(), "first\n\nthird\n");
    // With "third" gone the blank row above it is a trailing one, and it is dropped from the saved
    // text as well.
    run(b, "<Down><Down><F3>");
    EXPECT_EQ(b.saved_text(), "first\n");
    run(b, "<Up><Up><F3>");
    EXPECT_EQ(b.saved_text(), "");
}

TEST(Saving, RowsAreCutAtTheirTrimmedLengthAndLineEndsKept) {
    TextBuffer b;
    b.load("a   \r\nb\r\n");
    EXPECT_EQ(b.saved_text(), "a\r\nb\r\n");
    // A second load on the same buffer must forget the CR LF ends of the first. The last line gets
    // a line end although the file had none.
    b.load("a\nb");
    EXPECT_EQ(b.saved_text(), "a\nb\n");
}

TEST(Saving, ChangedOnlyAfterAnEdit) {
    TextBuffer b;
    b.load("abc\n");
    // Cursor keys and the mode switch are not edits. The second <Ins> brings insert mode back for
    // the "x" below.
    run(b, "<Right><Down><Up><End><Home><PgDn><PgUp><Ins><Ins>");
    EXPECT_FALSE(b.changed());
    run(b, "x");
    EXPECT_TRUE(b.changed());
}

TEST(Loading, TabsAndControlCharactersShowAsHashAndAreReported) {
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and c is one.
    const std::string text = "a\tb\x01" "c\x7f\n";
    TextBuffer b;
    b.load(text);
    EXPECT_EQ(trimmed(b, 0), "a#b#c#");
    auto changes = editor::inspect_text(text);
    // The tab, 0x01 and 0x7f are counted together in one entry. Each becomes a single '#', so the
    // columns after it do not shift.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, LoadChange::Kind::replaced);
    EXPECT_EQ(changes[0].count, 3);
    EXPECT_EQ(b.saved_text(), "a#b#c#\n");
}

TEST(Loading, ALongLineIsSplitIntoPiecesOf120AndEachCutAt70) {
    std::string line;
    // The letters repeat every 26, so a piece begun at the wrong place shows: character 120 is
    // 'q', while character 70 would be 's'.
    for (int i = 0; i < 150; ++i) line.push_back(static_cast<char>('a' + i % 26));
    TextBuffer b;
    b.load(line + "\nnext\n");
    EXPECT_EQ(trimmed(b, 0), line.substr(0, 70));
    EXPECT_EQ(trimmed(b, 1), line.substr(120, 30));
    EXPECT_EQ(trimmed(b, 2), "next");
    auto changes = editor::inspect_text(line + "\nnext\n");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].kind, LoadChange::Kind::split);
    EXPECT_EQ(changes[1].kind, LoadChange::Kind::cut);
    EXPECT_EQ(changes[1].count, 50);  // 120 - 70 of the first piece; the second fits
    // Reported lines count from 1, unlike the buffer's rows.
    EXPECT_EQ(changes[1].first_line, 1);
}

TEST(Loading, LinesPastTheLimitAreReportedAsLeftOut) {
    std::string text;
    // Ten lines more than the 400 rows hold, each with its own number as text.
    for (int i = 1; i <= 410; ++i) text += std::to_string(i) + "\n";
    auto changes = editor::inspect_text(text);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, LoadChange::Kind::left_out);
    EXPECT_EQ(changes[0].first_line, 401);
    EXPECT_EQ(changes[0].last_line, 410);
    EXPECT_EQ(changes[0].count, 10);
    EXPECT_EQ(editor::describe(changes[0]), "lines 401 to 410 (10 lines) past the editor's limit left out");
}

TEST(Loading, AFileThatFitsReportsNothingAndSavesAsItWas) {
    const std::string text = "Bore diameter\nline 2\n\n10.01 10.02\n";
    EXPECT_TRUE(editor::inspect_text(text).empty());
    TextBuffer b;
    b.load(text);
    EXPECT_EQ(b.saved_text(), text);
}

TEST(Loading, ABinaryFileIsReadSafely) {
    std::string bin;
    // 7919 is odd, so any 256 bytes in a row take all 256 values, among them NUL, CR, LF and those
    // above 127.
    for (int i = 0; i < 5000; ++i) bin.push_back(static_cast<char>((i * 7919) & 0xFF));
    TextBuffer b;
    b.load(bin);
    EXPECT_FALSE(editor::inspect_text(bin).empty());
    for (int i = 0; i < b.line_limit(); ++i) EXPECT_EQ(b.row(i).size(), 70u);
}

TEST(Clicks, MoveTheCursorAndTheColumnPastTheTextIsTheLast) {
    TextBuffer b;
    b.load("abc\ndef\n");
    b.click(1, 2);
    EXPECT_EQ(b.line(), 1);
    EXPECT_EQ(b.column(), 2);
    b.click(0, 70);
    EXPECT_EQ(b.column(), 69);
}

}  // namespace
